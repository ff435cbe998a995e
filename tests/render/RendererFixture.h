// RendererFixture: an App whose renderer submits to a logging recording device, with a main camera
// looking down at the origin from behind and a sun — the scene the recording-device tests build on.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/core/App.h"
#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RecordingDevice.h"
#include "engine/render/Renderer.h"

namespace RenderTesting {

// Test cases get a small scene whose submitted draws can be read back without a graphics context.
// SetUp hands the recording device to the renderer before any frame, then adds the main camera and
// the sun. A test adds meshes, calls Frame to step the app and render once, and inspects the
// device's draws or the renderer's statistics. The frame is a portrait 540 × 960, and the step is
// a sixtieth of a second.
inline constexpr float kDt = 1.0f / 60.0f;
inline constexpr int kWidth = 540, kHeight = 960;

class RendererFixture : public ::testing::Test {
protected:
    Engine::App app;
    // Declared after app because members are initialised in order, and this one asks app for the
    // service.
    Engine::Renderer& renderer = app.GetService<Engine::Renderer>();
    Engine::RecordingDevice* device = nullptr;
    Engine::Camera* camera = nullptr;

    void SetUp() override {
        auto d = std::make_unique<Engine::RecordingDevice>(true);
        // The plain pointer is taken before ownership moves to the renderer, and is for reading
        // what was recorded while the renderer keeps the device.
        device = d.get();
        renderer.UseDevice(std::move(d));
        Engine::Object& cam = app.CreateObject("Main Camera");
        cam.GetTransform().SetPosition({0, 12, -14});
        cam.GetTransform().LookAt({0, 0, 0});
        camera = &cam.AddComponent<Engine::Camera>();
        camera->main = true;
        Engine::Object& sun = app.CreateObject("Sun");
        sun.GetTransform().SetEulerAngles({50, -30, 0});
        sun.AddComponent<Engine::DirectionalLight>();
    }

    // Returns the renderer so a test can go on changing it or reach its object. Without a material
    // the field is set to null.
    Engine::MeshRenderer& AddMesh(Engine::MeshKind kind, Engine::Vec3 position,
                                  std::shared_ptr<Engine::Material> material = nullptr) {
        Engine::Object& o = app.CreateObject("Mesh");
        o.GetTransform().SetPosition(position);
        auto& r = o.AddComponent<Engine::MeshRenderer>();
        r.mesh = kind;
        r.material = std::move(material);
        return r;
    }

    // Stepping first lets animation, particles and pending destruction advance before the picture
    // is submitted.
    void Frame() {
        app.Step(kDt, kDt);
        renderer.RenderFrame(kWidth, kHeight);
    }

    // Pipeline::Count serves as the wildcard: left at its default, draws of the wanted kind count
    // whatever their pipeline. Draw calls are counted, not the instances inside them.
    size_t CountDraws(Engine::RecordedDraw::Kind kind, Engine::Pipeline pipeline = Engine::Pipeline::Count) const {
        return static_cast<size_t>(std::count_if(device->Draws().begin(), device->Draws().end(), [&](const Engine::RecordedDraw& d) {
            return d.kind == kind && (pipeline == Engine::Pipeline::Count || d.pipeline == pipeline);
        }));
    }
};

}  // namespace RenderTesting
