// The Sandbox showcase scene played headless from the real resources: the crowd it spawns, where
// the units walk, the helmets and bars a few of them wear, their shadows, the fountain's beat, the
// frame-time label, and load errors for bad demo data.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/ModuleSetup.h"
#include "engine/anim/Animator.h"
#include "engine/assets/Layers.h"
#include "engine/assets/ResourceFolder.h"
#include "engine/assets/SceneFiles.h"
#include "engine/core/App.h"
#include "engine/core/Error.h"
#include "engine/demo/BurstEveryInterval.h"
#include "engine/demo/FrameTimeLabel.h"
#include "engine/demo/UnitSpawner.h"
#include "engine/demo/Wanderer.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavWorld.h"
#include "engine/physics/LayerBits.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/HumanoidAttachment.h"
#include "engine/render/HumanoidParts.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Outline.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/WorldSprite.h"
#include "engine/ui/TextLabel.h"
#include "tests/support/TempResources.h"

namespace {

using namespace Engine;
using Engine::Demo::BurstEveryInterval;
using Engine::Demo::FrameTimeLabel;
using Engine::Demo::UnitSpawner;
using Engine::Demo::Wanderer;
namespace fs = std::filesystem;

// Loads the scene into an App with no window, steps it in fixed frames of 1/60 s and reads the
// results from the components. The Sandbox helper does the set-up in its constructor, and its
// lookups go by object path or through the spawner's list of units. The crowd appears during the
// first frame, so tests step once before they ask for units. The bad data tests run the same scene
// over a temporary copy of the resources with one field changed, and expect an error either from
// the load or from that first frame.
constexpr float kDt = 1.0f / 60.0f;
// Compared exactly with the size of the crowd, so it has to change together with the number the
// scene spawns.
constexpr int kUnits = 200;
constexpr float kYardHalfSize = 20;  // the floor is 40 × 40 m round the origin, walled

// The root comes from a macro set at build time, so the tests do not depend on the directory they
// are started from.
fs::path SourceResources() { return fs::path(ORVEKIN_SOURCE_DIR) / "resources"; }

/// The Sandbox scene in a headless App over a resource folder.
class Sandbox {
public:
    // The resource root, the modules and the scene source must be in place before LoadSceneNow,
    // which reads the scene through them. An error in the scene data leaves through this
    // constructor, which the bad data test relies on.
    explicit Sandbox(const fs::path& resources = SourceResources()) {
        app_.GetService<ResourceFolder>().SetRoot(resources);
        Orvekin::Runner::InstallModules(app_);
        app_.SetSceneSource(std::make_unique<SceneFiles>(app_));
        app_.LoadSceneNow("Sandbox");
    }

    App& app() { return app_; }
    void Step(int frames) {
        for (int i = 0; i < frames; ++i) app_.Step(kDt, kDt);
    }
    Object& Find(const std::string& path) {
        Object* o = app_.ActiveScene().Find(path);
        // Throwing here names the path, so a renamed object in the scene gives a clear failure
        // instead of a null dereference in the caller.
        if (!o) throw Error(ErrorKind::MissingObject, "no object '" + path + "' in the Sandbox scene");
        return *o;
    }
    // Collects the spawner's units, leaving out references whose object is gone. The result holds
    // plain pointers, good only as long as the units live. Before the first step it has no crowd
    // to return.
    std::vector<Object*> Units() {
        std::vector<Object*> out;
        for (const Ref<Object>& u : Find("Crowd").GetComponent<UnitSpawner>()->Units())
            if (u) out.push_back(u.Get());
        return out;
    }
    BurstEveryInterval& Clock() { return *Find("FountainClock").GetComponent<BurstEveryInterval>(); }

private:
    App app_;
};

// Height is left out, so a unit that merely moves up or down does not count as having walked.
float FlatDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

TEST(SandboxScene, SpawnsTwoHundredWanderingUnitsOnTheFirstFrame) {
    Sandbox sandbox;
    sandbox.Step(1);
    std::vector<Object*> units = sandbox.Units();
    ASSERT_EQ(units.size(), static_cast<size_t>(kUnits));
    int outlined = 0;
    for (Object* u : units) {
        ASSERT_NE(u->GetComponent<Wanderer>(), nullptr) << u->Name();
        ASSERT_NE(u->GetComponent<Animator>(), nullptr) << u->Name();
        EXPECT_TRUE(u->GetComponent<NavAgent>()->IsOnSurface()) << u->Name();
        Outline* outline = u->GetComponent<Outline>();
        if (outline && outline->IsEnabled()) ++outlined;
    }
    EXPECT_EQ(sandbox.app().GetService<NavWorld>().Stats().agents, kUnits);
    // A few units are highlighted, not the whole crowd.
    EXPECT_GT(outlined, 0);
    // The limit is 200 / 10, so at most 19 units may be highlighted.
    EXPECT_LT(outlined, kUnits / 10);
}

TEST(SandboxScene, AFewUnitsWearHelmetsThatStayOnTheirHeadsAsTheyWander) {
    Sandbox sandbox;
    sandbox.Step(1);
    std::vector<Object*> helmeted;
    for (Object* u : sandbox.Units())
        if (Object* helmet = u->FindChild("Helmet")) {
            // The helmet has to follow the renderer of the unit that wears it, not that of another
            // unit in the crowd.
            EXPECT_EQ(helmet->GetComponent<HumanoidAttachment>()->Body(), u->GetComponent<MeshRenderer>()) << u->Name();
            EXPECT_EQ(u->GetComponent<Outline>()->IsEnabled(), false) << "helmets go to units that are not highlighted";
            helmeted.push_back(u);
        }
    ASSERT_EQ(helmeted.size(), 6u);
    for (int second = 0; second < 3; ++second) {
        sandbox.Step(60);
        for (Object* u : helmeted) {
            MeshRenderer& body = *u->GetComponent<MeshRenderer>();
            // The pose gives the head's matrix relative to the body and LocalToWorld carries it
            // into the world. It is worked out again each second because both change as the unit
            // walks.
            const Mat4 head = body.GetTransform().LocalToWorld() * HumanoidPartMatrix(HumanoidPart::Head, body.CurrentPose());
            // An empty vector is the head's own origin, so the transformed point is its world
            // position. The helmet may be up to 8 cm from it.
            EXPECT_LT(Distance(u->FindChild("Helmet")->GetTransform().Position(), head.MultiplyPoint3x4({})), 0.08f)
                << u->Name() << " after " << second + 1 << " s";
        }
    }
}

TEST(SandboxScene, EveryUnitCastsAShadowAndADozenCarryBarsThatDrainOverTheirHeads) {
    Sandbox sandbox;
    sandbox.Step(1);
    std::vector<WorldSprite*> fills;
    for (Object* u : sandbox.Units()) {
        EXPECT_NE(u->GetComponent<BlobShadow>(), nullptr) << u->Name();
        Object* bar = u->FindChild("Bar");
        // Most units have no bar, and for them the shadow is the whole check.
        if (!bar) continue;
        EXPECT_FALSE(u->FindChild("Helmet")) << "bars go to units that wear no helmet: " << u->Name();
        EXPECT_FALSE(u->GetComponent<Outline>()->IsEnabled()) << u->Name();
        EXPECT_GT(bar->GetTransform().Position().y - u->GetTransform().Position().y, 2.0f) << "over the head";
        ASSERT_NE(bar->GetComponent<WorldSprite>(), nullptr) << "the bar's back";
        fills.push_back(bar->FindChild("Fill")->GetComponent<WorldSprite>());
    }
    ASSERT_EQ(fills.size(), 12u);
    // The first bar's level after one frame serves as the starting level for all twelve, so the
    // comparison below expects them to begin alike.
    const float full = fills[0]->fillAmount;
    sandbox.Step(120);
    for (WorldSprite* fill : fills) EXPECT_LT(fill->fillAmount, full - 0.2f) << "two seconds drain the bar";
}

TEST(SandboxScene, UnitsWalkTheSurfaceAndStayOutOfWalls) {
    Sandbox sandbox;
    sandbox.Step(1);
    std::vector<Object*> units = sandbox.Units();
    std::vector<Vec3> start;
    // Taken after the first frame, since the units do not exist before it. The order matches
    // units, which lets the loop below compare by index.
    for (Object* u : units) start.push_back(u->GetTransform().Position());

    // Five seconds of scene time, enough for each unit to have set out on at least one trip.
    sandbox.Step(300);
    NavWorld& nav = sandbox.app().GetService<NavWorld>();
    PhysicsWorld& physics = sandbox.app().GetService<PhysicsWorld>();
    const int wallLayer = sandbox.app().GetService<Layers>().IndexOf("Walls");
    // A negative index would make the wall query below meaningless, so the test ends here if the
    // layer is not found.
    ASSERT_GE(wallLayer, 0);
    int walking = 0, running = 0;
    for (size_t i = 0; i < units.size(); ++i) {
        Object& u = *units[i];
        const Vec3 p = u.GetTransform().Position();
        EXPECT_GT(FlatDistance(p, start[i]), 0.5f) << u.Name() << " has not moved";
        EXPECT_GE(u.GetComponent<Wanderer>()->Trips(), 1) << u.Name();
        EXPECT_LT(std::abs(p.x), kYardHalfSize) << u.Name();
        EXPECT_LT(std::abs(p.z), kYardHalfSize) << u.Name();
        // The search reaches 0.5 m, so no result means the unit is well off the surface. A point
        // that is found must then lie within 5 cm on the ground plane and 15 cm in height.
        std::optional<Vec3> surface = nav.NearestSurfacePoint(p, 0.5f);
        ASSERT_TRUE(surface.has_value()) << u.Name() << " is off the walkable surface at " << p.x << ", " << p.z;
        EXPECT_LT(FlatDistance(*surface, p), 0.05f) << u.Name() << " stands beside the surface";
        EXPECT_NEAR(surface->y, p.y, 0.15f) << u.Name();
        // The body's core (a thin column at knee height) never overlaps a wall, planter or crate.
        EXPECT_TRUE(physics.SphereOverlap(p + Vec3{0, 0.5f, 0}, 0.1f, LayerBits::Of(wallLayer)).empty()) << u.Name() << " is inside a wall";
        std::string_view state = u.GetComponent<Animator>()->CurrentStateName();
        // Each comparison adds 0 or 1, and a unit in some other state counts for neither gait.
        walking += state == "Walk";
        running += state == "Run";
    }
    // The animators follow the agents: a crowd on the move shows both gaits.
    EXPECT_GT(walking, 0);
    EXPECT_GT(running, 0);
}

struct BeatCase {
    float timeScale;
    int frames;
};

class SandboxFountainBeat : public ::testing::TestWithParam<BeatCase> {};

// Follows the burst counter frame by frame and bounds the gap between bursts in scaled time. The
// 300 frames are about 5 s at scale 1, 10 s at scale 2 and 2.5 s at scale 0.5, so the same rule is
// tried with different numbers of frames between bursts.
TEST_P(SandboxFountainBeat, BurstsAtLeastOncePerSecondOfScaledTime) {
    const BeatCase c = GetParam();
    Sandbox sandbox;
    sandbox.app().Clock().timeScale = c.timeScale;
    Object& effect = sandbox.Find("FountainBurst");
    int lastBursts = 0;
    double secondStart = 0;
    bool justBurst = false;
    for (int frame = 0; frame < c.frames; ++frame) {
        sandbox.Step(1);
        // The frame after a burst the effect is full of fresh particles (its start waits for the
        // next simulation step).
        if (justBurst) {
            EXPECT_GT(effect.GetComponent<ParticleSystem>()->Particles().size(), 10u) << "frame " << frame;
        }
        const int bursts = sandbox.Clock().Bursts();
        // The counter went up during this frame. The flag lives on into the next pass of the loop,
        // where the particles are counted.
        justBurst = bursts > lastBursts;
        if (justBurst) {
            EXPECT_TRUE(effect.GetComponent<ParticleSystem>()->IsPlaying()) << "frame " << frame;
            lastBursts = bursts;
            // The second is measured from the latest burst, or from time 0 before the first one,
            // so the check below limits each gap and also the wait for the first burst.
            secondStart = sandbox.app().Clock().time;
        }
        ASSERT_LE(sandbox.app().Clock().time - secondStart, 1.0 + 1e-3) << "no burst for over a second at frame " << frame;
    }
    // One burst fewer than the whole seconds played is accepted. At 2.5 s the cast gives 2, so at
    // least 1 is required.
    EXPECT_GE(lastBursts, static_cast<int>(sandbox.app().Clock().time) - 1);
}

INSTANTIATE_TEST_SUITE_P(TimeScales, SandboxFountainBeat,
                         ::testing::Values(BeatCase{1, 300}, BeatCase{2, 300}, BeatCase{0.5f, 300}));

TEST(SandboxScene, FrameTimeLabelShowsTheMeanFrameTimeAndTheCrowd) {
    Sandbox sandbox;
    sandbox.Step(40);
    Object& label = sandbox.Find("HudCanvas/Panel/FrameTime");
    EXPECT_NEAR(label.GetComponent<FrameTimeLabel>()->MeanMs(), 1000.0f / 60.0f, 0.01f);
    // 1000 / 60 is 16.67 ms, shown with one decimal as 16.7. The escape is the middle dot between
    // the two parts.
    EXPECT_EQ(label.GetComponent<TextLabel>()->Text(), "16.7 ms \u00b7 200 units");
}

/// The real resources with one demo field of a file replaced.
class SandboxData : public ::testing::Test {
protected:
    // Copies all the resources to the temporary folder and rewrites one file there, so the source
    // tree stays unchanged. It must run before a Sandbox is built over the copy, because the
    // constructor loads the scene.
    void Replace(const std::string& file, const std::function<void(nlohmann::json&)>& edit) {
        fs::copy(SourceResources(), copy_.Root(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        // The unnamed input stream is closed at the end of this statement, before Write replaces
        // the same file.
        nlohmann::json j = nlohmann::json::parse(std::ifstream(copy_.Root() / file));
        edit(j);
        copy_.Write(file, j.dump(2));
    }
    // A fixture member, so it outlives the Sandbox that a test body builds over it.
    TestSupport::TempResources copy_;
};

struct BadField {
    const char* file;
    const char* component;
    const char* field;
    // A JSON value rather than a number, so a row can also hold the wrong type, such as a string
    // where an array is expected.
    nlohmann::json value;
    const char* expected;  ///< part of the message
};

class SandboxBadField : public SandboxData, public ::testing::WithParamInterface<BadField> {};

// Returns a reference into the caller's document, so assigning through it edits that document. The
// loop has to take its elements by reference for the same reason.
nlohmann::json& ComponentOf(nlohmann::json& components, const std::string& type) {
    for (auto& c : components)
        if (c["type"] == type) return c;
    throw Error(ErrorKind::NoMatch, "no component " + type);
}

// Handles both layouts. A template has its components at the top level, while a scene has a list
// of objects that may each have components. In a scene the first component of the type wins,
// whichever object it is on.
nlohmann::json& ComponentIn(nlohmann::json& file, const std::string& type) {
    if (file.contains("components")) return ComponentOf(file["components"], type);
    for (auto& o : file["objects"])
        if (o.contains("components"))
            for (auto& c : o["components"])
                if (c["type"] == type) return c;
    throw Error(ErrorKind::NoMatch, "no component " + type);
}

TEST_P(SandboxBadField, IsADataErrorNamingFileAndField) {
    const BadField c = GetParam();
    // Indexing by the field name overwrites the field, or adds it if the file leaves it out, so a
    // row works for defaulted fields as well.
    Replace(c.file, [&](nlohmann::json& j) { ComponentIn(j, c.component)[c.field] = c.value; });
    std::string message;
    try {
        // Scene fields fail the load; template fields fail when the spawner builds the first unit.
        Sandbox sandbox(copy_.Root());
        // Errors thrown in a hook during a frame arrive here rather than as exceptions from Step.
        // The subscription is made after the load, whose errors go to the catch block, and before
        // the frame that spawns the units. Only the first data error is kept.
        sandbox.app().OnHookError.Subscribe([&](const HookError& e) {
            if (e.kind == ErrorKind::Data && message.empty()) message = e.message;
        });
        sandbox.Step(1);
    } catch (const Error& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::Data) << e.what();
        message = e.what();
    }
    // Still empty means that neither the load nor the first frame complained, so the bad value was
    // accepted.
    ASSERT_FALSE(message.empty()) << "the scene played with " << c.field << " = " << c.value.dump();
    EXPECT_NE(message.find(c.file), std::string::npos) << message;
    EXPECT_NE(message.find(c.field), std::string::npos) << message;
    EXPECT_NE(message.find(c.expected), std::string::npos) << message;
}

// Each row is one bad value and the words the message must contain. For count = -3 the edit finds
// the spawner among the scene's objects, and the error has to name scenes/Sandbox.json, count and
// "at least 0". Rows with a missing template or effect expect the missing name itself.
INSTANTIATE_TEST_SUITE_P(
    Fields, SandboxBadField,
    ::testing::Values(BadField{"templates/SandboxUnit.json", "Engine.Demo.Wanderer", "runChance", 1.5, "from 0 to 1"},
                      BadField{"templates/SandboxUnit.json", "Engine.Demo.Wanderer", "radius", 0, "above 0"},
                      BadField{"templates/SandboxUnit.json", "Engine.TintPalette", "shirts", "#ff0000", "array"},
                      BadField{"templates/SandboxUnit.json", "Engine.TintPalette", "brightnessJitter", 0.7, "from 0 to 0.5"},
                      BadField{"scenes/Sandbox.json", "Engine.Demo.UnitSpawner", "count", -3, "at least 0"},
                      BadField{"scenes/Sandbox.json", "Engine.Demo.UnitSpawner", "unit", "templates/Nowhere", "templates/Nowhere"},
                      BadField{"scenes/Sandbox.json", "Engine.Demo.UnitSpawner", "barred", -1, "at least 0"},
                      BadField{"scenes/Sandbox.json", "Engine.Demo.UnitSpawner", "bar", "templates/NoBar", "templates/NoBar"},
                      BadField{"scenes/Sandbox.json", "Engine.Demo.BurstEveryInterval", "interval", 0, "above 0"},
                      BadField{"scenes/Sandbox.json", "Engine.Demo.BurstEveryInterval", "effect", "NoSuchEffect", "NoSuchEffect"}));

}  // namespace
