// NavSettings validation: each bad field is named with its fix; Configure refuses bad settings.
#include <functional>

#include "tests/nav/NavTestSupport.h"

namespace Engine::NavTests {
namespace {

// Checks that NavSettings refuses unusable values with a message naming the setting, and that
// NavWorld keeps its old settings or takes the new ones accordingly. The table test spoils one
// default NavSettings per row and reads the Error that Validate throws. The fixture tests go
// through nav.Configure in a headless App: a refused call must change nothing, while an accepted
// one is judged by the mesh after one more frame.
struct BadSetting {
    const char* name;
    // Applied to a default NavSettings, which is valid by itself, so the refusal comes from this
    // change alone.
    std::function<void(NavSettings&)> spoil;
    // Text searched for in the message. It names the setting that gets blamed, which need not be
    // the one changed: a cellSize of 1e-30 is expected to be reported as tileSize.
    const char* field;
};

TEST(NavSettings, DefaultsAreValid) { EXPECT_NO_THROW(NavSettings{}.Validate()); }

TEST(NavSettings, BadFieldIsNamedWithItsFix) {
    const BadSetting cases[] = {
        {"zero radius", [](NavSettings& s) { s.agentRadius = 0; }, "NavSettings.agentRadius"},
        {"radius below half a cell", [](NavSettings& s) { s.agentRadius = 0.05f; }, "NavSettings.agentRadius"},
        {"negative height", [](NavSettings& s) { s.agentHeight = -1; }, "NavSettings.agentHeight"},
        {"nan climb", [](NavSettings& s) { s.maxClimb = std::nanf(""); }, "NavSettings.maxClimb"},
        {"vertical slope", [](NavSettings& s) { s.maxSlope = 90; }, "NavSettings.maxSlope"},
        {"zero cell", [](NavSettings& s) { s.cellSize = 0; }, "NavSettings.cellSize"},
        {"tiny tiles", [](NavSettings& s) { s.tileSize = 4; }, "NavSettings.tileSize"},
        {"huge tiles", [](NavSettings& s) { s.tileSize = 300; }, "NavSettings.tileSize"},
        {"no agents", [](NavSettings& s) { s.maxAgents = 0; }, "NavSettings.maxAgents"},
        {"avoidance out of range", [](NavSettings& s) { s.avoidanceQuality = 4; }, "NavSettings.avoidanceQuality"},
        {"zero arrival", [](NavSettings& s) { s.arriveDistance = 0; }, "NavSettings.arriveDistance"},
        // Sizes far beyond a body: refused before they overflow cell counts.
        {"radius of 1e9", [](NavSettings& s) { s.agentRadius = 1e9f; }, "NavSettings.agentRadius"},
        {"cells of 1e-30", [](NavSettings& s) { s.cellSize = 1e-30f; }, "NavSettings.tileSize"},
        {"infinite height", [](NavSettings& s) { s.agentHeight = INFINITY; }, "NavSettings.agentHeight"},
        {"climb of 1e6 cells", [](NavSettings& s) { s.cellHeight = 0.01f, s.agentHeight = 2, s.maxClimb = 100; }, "NavSettings.maxClimb"},
        {"search of 1e9", [](NavSettings& s) { s.destinationSearch = 1e9f; }, "NavSettings.destinationSearch"},
        {"no neighbours", [](NavSettings& s) { s.maxNeighbours = 0; }, "NavSettings.maxNeighbours"},
        {"more neighbours than the crowd keeps", [](NavSettings& s) { s.maxNeighbours = 17; }, "NavSettings.maxNeighbours"},
        {"query range inside the body", [](NavSettings& s) { s.collisionQueryRadii = 0.5f; }, "NavSettings.collisionQueryRadii"},
        {"nan query range", [](NavSettings& s) { s.collisionQueryRadii = std::nanf(""); }, "NavSettings.collisionQueryRadii"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NavSettings s;
        c.spoil(s);
        try {
            s.Validate();
            // Reached when Validate returns normally. ADD_FAILURE records the miss without leaving
            // the loop, so the remaining rows still run.
            ADD_FAILURE() << "accepted";
        } catch (const Error& e) {
            EXPECT_EQ(e.Kind(), ErrorKind::Argument);
            EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << e.what();
            // Only the separator is looked for, so the wording of a fix can change without
            // touching this test.
            EXPECT_NE(std::string(e.what()).find(": "), std::string::npos) << "no fix in: " << e.what();
        }
    }
}

class NavConfigure : public NavFixture {};

TEST_F(NavConfigure, RefusedSettingsLeaveTheOldOnes) {
    NavSettings bad;
    bad.cellSize = -1;
    EXPECT_THROW(nav.Configure(bad), Error);
    // 0.2 is the size in force before the call. A Configure that stored the settings before
    // validating them would leave -1 here.
    EXPECT_FLOAT_EQ(nav.Settings().cellSize, 0.2f);
}

TEST_F(NavConfigure, NewSettingsRebuildTheMesh) {
    BuildGatedYard(app);
    app.Step(kDt, kDt);
    // Read after a step, so the yard's first build is already counted and a later increase belongs
    // to Configure.
    const uint32_t before = nav.Stats().meshVersion;
    const Vec3 nearWestWall{-9.0f, 0, 0};  // the west wall's face is at x = -9.6
    EXPECT_TRUE(nav.NearestSurfacePoint(nearWestWall, 0.05f).has_value());
    NavSettings wide;
    wide.agentRadius = 0.8f;
    // With a radius of 0.8 the mesh edge moves to about x = -9.6 + 0.8 = -8.8. That is 0.2 m from
    // the probe at -9, well outside its 0.05 m search.
    nav.Configure(wide);
    app.Step(kDt, kDt);
    EXPECT_GT(nav.Stats().meshVersion, before);
    // A wider agent keeps farther from walls: 0.6 m from the wall is now off the mesh.
    EXPECT_FALSE(nav.NearestSurfacePoint(nearWestWall, 0.05f).has_value());
}

}  // namespace
}  // namespace Engine::NavTests
