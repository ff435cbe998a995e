// A scene's "navigation" section reaches every navigation setting, and a bad value there is a
// data error naming the file.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/assets/ResourceFolder.h"
#include "engine/assets/SceneFiles.h"
#include "engine/core/App.h"
#include "engine/core/Error.h"
#include "engine/nav/NavWorld.h"
#include "engine/registry/EngineTypes.h"
#include "tests/support/TempResources.h"

using namespace Engine;

namespace {

// Writes a one-scene resource folder, loads it through a real App and reads the NavSettings back
// from NavWorld, so the whole path from JSON text to the running service is exercised. Load does
// the writing and loading, and a test hands it just the navigation object. Engine types are
// registered in SetUp, ahead of any scene load. The App stays in the fixture, so a reference to
// its settings remains good until the test ends.
class NavFieldsTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterEngineTypes(); }

    void Load(const nlohmann::json& navigation) {
        files_.Write("scenes/build.json", R"({"scenes": ["Nav"]})");
        files_.Write("scenes/Nav.json", nlohmann::json{{"name", "Nav"}, {"navigation", navigation}, {"objects", nlohmann::json::array()}}.dump());
        app_ = std::make_unique<App>();
        // The root and the scene source both have to be in place before LoadSceneNow looks the
        // scene up by name.
        app_->GetService<ResourceFolder>().SetRoot(files_.Root());
        app_->SetSceneSource(std::make_unique<SceneFiles>(*app_));
        app_->LoadSceneNow("Nav");
    }

    TestSupport::TempResources files_;
    // Declared after files_, so it is destroyed first and the App goes before the folder helper.
    std::unique_ptr<App> app_;
};

TEST_F(NavFieldsTest, EverySettingCanBeSetFromTheScene) {
    // Each value differs from its default, so a field the section does not read would show.
    Load({{"agentRadius", 0.35}, {"agentHeight", 1.8}, {"maxClimb", 0.3}, {"maxSlope", 40}, {"cellSize", 0.25},
          {"cellHeight", 0.15}, {"tileSize", 40}, {"maxAgents", 1024}, {"maxAgentRadius", 0.6}, {"maxObstacles", 2048},
          {"avoidanceQuality", 2}, {"separationWeight", 0.5}, {"maxNeighbours", 8}, {"collisionQueryRadii", 5},
          {"arriveDistance", 0.1}, {"destinationSearch", 12}});
    const NavSettings& s = app_->GetService<NavWorld>().Settings();
    const NavSettings defaults;
    EXPECT_FLOAT_EQ(s.agentRadius, 0.35f);
    EXPECT_FLOAT_EQ(s.agentHeight, 1.8f);
    EXPECT_FLOAT_EQ(s.maxClimb, 0.3f);
    EXPECT_FLOAT_EQ(s.maxSlope, 40.0f);
    EXPECT_FLOAT_EQ(s.cellSize, 0.25f);
    EXPECT_FLOAT_EQ(s.cellHeight, 0.15f);
    EXPECT_EQ(s.tileSize, 40);
    EXPECT_EQ(s.maxAgents, 1024);
    EXPECT_FLOAT_EQ(s.maxAgentRadius, 0.6f);
    EXPECT_EQ(s.maxObstacles, 2048);
    EXPECT_EQ(s.avoidanceQuality, 2);
    EXPECT_FLOAT_EQ(s.separationWeight, 0.5f);
    EXPECT_EQ(s.maxNeighbours, 8);
    EXPECT_FLOAT_EQ(s.collisionQueryRadii, 5.0f);
    EXPECT_FLOAT_EQ(s.arriveDistance, 0.1f);
    EXPECT_FLOAT_EQ(s.destinationSearch, 12.0f);
    // Guards the check above: if 8 were the default, that check would pass even with the field
    // ignored.
    EXPECT_NE(defaults.maxNeighbours, 8);
}

TEST_F(NavFieldsTest, ABadSettingIsADataErrorNamingTheFileAndField) {
    try {
        Load({{"maxNeighbours", 40}});
        // FAIL records the failure and returns; an exception other than Error passes the catch and
        // is reported by gtest.
        FAIL() << "a neighbour count past the crowd's limit was accepted";
    } catch (const Error& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::Data);
        const std::string what = e.what();
        EXPECT_NE(what.find("scenes/Nav.json"), std::string::npos) << what;
        EXPECT_NE(what.find("maxNeighbours"), std::string::npos) << what;
    }
}

}  // namespace
