// GlScene: what the GL tests share — the golden folder and tolerance, and a one-line mesh maker.
#pragma once

#include <filesystem>
#include <string>

#include "engine/core/App.h"
#include "engine/render/Image.h"
#include "engine/render/MeshRenderer.h"
#include "tests/support/GoldenImage.h"

namespace GlTesting {

inline constexpr int kChannelTolerance = 3;        // levels out of 255
inline constexpr double kAllowedOffShare = 0.005;  // of all pixels

inline const std::filesystem::path kGoldenDir = std::filesystem::path(ORVEKIN_SOURCE_DIR) / "tests/render_gl/golden";

/// Expects `frame` to match golden/<name>.png; failures go to render_gl_failures/.
inline void ExpectMatchesGolden(const Engine::Image& frame, const std::string& name) {
    TestSupport::ExpectMatchesGolden(frame, kGoldenDir, name, std::filesystem::current_path() / "render_gl_failures",
                                     {kChannelTolerance, kAllowedOffShare});
}

/// A mesh renderer on a new object at `position`, with its own material of `color`.
inline Engine::MeshRenderer& Add(Engine::App& app, const char* name, Engine::MeshKind kind, Engine::Vec3 position,
                                 Engine::Vec3 size, Engine::Rgba color, Engine::Shading shading = Engine::Shading::Lambert) {
    Engine::Object& o = app.CreateObject(name);
    o.GetTransform().SetPosition(position);
    auto& r = o.AddComponent<Engine::MeshRenderer>();
    r.mesh = kind;
    r.size = size;
    r.material = Engine::MakeMaterial(color, shading, name);
    return r;
}

}  // namespace GlTesting
