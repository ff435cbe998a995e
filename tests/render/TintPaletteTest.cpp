// Tint palettes: a crowd built from one template wears varied colours drawn by the seeded random
// source, the same seed dresses it the same way, and a palette without a humanoid is an error.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <tuple>

#include "engine/assets/Template.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/registry/EngineTypes.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TintPalette.h"

using namespace Engine;

namespace {

const char* kUnit = R"({"name": "Unit", "components": [
    {"type": "Engine.MeshRenderer", "mesh": "Humanoid"},
    {"type": "Engine.TintPalette", "skin": ["#f6d3b3", "#9a6a48"], "shirts": ["#f28b82", "#f9e07f", "#9ad0a0", "#8fb3f0"],
     "trousers": ["#4f5d75"], "brightnessJitter": 0.05}]})";

using Tints = std::vector<std::array<Rgba, kHumanoidPartCount>>;

/// The part tints of a crowd of `count` units from one template, built by an App seeded with `seed`.
Tints Crowd(uint64_t seed, int count) {
    App app;
    RegisterEngineTypes();
    app.Rng().Seed(seed);
    const Template unit("templates/Unit", nlohmann::json::parse(kUnit));
    Tints tints;
    for (int i = 0; i < count; ++i) tints.push_back(Instantiate(unit).GetComponent<MeshRenderer>()->partTints);
    return tints;
}

Rgba Part(const std::array<Rgba, kHumanoidPartCount>& tints, HumanoidPart p) { return tints[static_cast<size_t>(p)]; }

bool Near(Rgba a, Rgba b, float jitter) {
    // A jittered colour is the palette colour times one factor within 1 ± jitter, clamped to 1;
    // the palette's darkest channel shows the factor unclamped.
    const std::array<float, 3> got{a.r, a.g, a.b}, palette{b.r, b.g, b.b};
    const auto darkest = std::min_element(palette.begin(), palette.end()) - palette.begin();
    const float k = got[darkest] / palette[darkest];
    for (size_t i = 0; i < 3; ++i)
        if (std::abs(got[i] - std::min(palette[i] * k, 1.0f)) > 1e-4f) return false;
    return std::abs(k - 1) <= jitter + 1e-5f && a.a == b.a;
}

TEST(TintPalette, ACrowdFromOneTemplateWearsVariedShirtsFromThePalette) {
    const Tints crowd = Crowd(7, 40);
    const std::vector<Rgba> shirts = {{0xf2 / 255.f, 0x8b / 255.f, 0x82 / 255.f, 1}, {0xf9 / 255.f, 0xe0 / 255.f, 0x7f / 255.f, 1},
                                      {0x9a / 255.f, 0xd0 / 255.f, 0xa0 / 255.f, 1}, {0x8f / 255.f, 0xb3 / 255.f, 0xf0 / 255.f, 1}};
    std::set<size_t> shirtsWorn;
    std::set<std::tuple<float, float, float>> distinct;
    for (const auto& unit : crowd) {
        const Rgba torso = Part(unit, HumanoidPart::Torso);
        EXPECT_EQ(Part(unit, HumanoidPart::ArmLeft), torso) << "torso and arms are one shirt";
        EXPECT_EQ(Part(unit, HumanoidPart::ArmRight), torso);
        EXPECT_EQ(Part(unit, HumanoidPart::Hips), Part(unit, HumanoidPart::LegLeft)) << "hips and legs are one pair of trousers";
        bool fromPalette = false;
        for (size_t i = 0; i < shirts.size(); ++i)
            if (Near(torso, shirts[i], 0.05f)) {
                fromPalette = true;
                shirtsWorn.insert(i);
            }
        EXPECT_TRUE(fromPalette) << "shirt " << torso.r << ", " << torso.g << ", " << torso.b;
        distinct.insert({torso.r, torso.g, torso.b});
    }
    EXPECT_EQ(shirtsWorn.size(), shirts.size()) << "40 units wear every one of 4 shirts";
    EXPECT_GT(distinct.size(), 30u) << "the brightness jitter sets apart units in the same shirt";
}

TEST(TintPalette, TheSameSeedDressesTheCrowdTheSameWay) {
    EXPECT_EQ(Crowd(11, 20), Crowd(11, 20));
    EXPECT_NE(Crowd(11, 20), Crowd(12, 20));
}

TEST(TintPalette, WithoutAHumanoidRendererItReportsTheObject) {
    App app;
    RegisterEngineTypes();
    CaptureLogSink logs;
    app.Logs().Attach(&logs);
    const Template box("templates/Box", nlohmann::json::parse(R"({"name": "Crate", "components": [
        {"type": "Engine.MeshRenderer", "mesh": "Box"}, {"type": "Engine.TintPalette", "shirts": ["#ffffff"]}]})"));
    Instantiate(box);
    app.Logs().Detach(&logs);
    EXPECT_EQ(logs.Count(LogLevel::Error, "TintPalette on 'Crate' colours the parts of a humanoid"), 1);
}

}  // namespace
