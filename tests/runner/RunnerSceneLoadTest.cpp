// The runner's exit path for a scene load asked for during play: a scene whose data is broken
// stops a headless run with exit code 3 and one line naming the file and the field.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "app/Session.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/App.h"
#include "tests/support/TempResources.h"

namespace fs = std::filesystem;

namespace {

/// Asks for a scene load in its first frame, as a level change does.
struct LoadSceneOnStart : Engine::Component {
    std::string scene;
    void OnStart() override { Engine::App::Current()->LoadScene(scene); }
};

TEST(RunnerSceneLoadTest, DeferredLoadOfABrokenSceneExitsThreeNamingTheFileAndField) {
    Engine::RegisterComponent<LoadSceneOnStart>("Tests.LoadSceneOnStart").Field("scene", &LoadSceneOnStart::scene);
    TestSupport::TempResources res;
    fs::copy(fs::path(ORVEKIN_SOURCE_DIR) / "resources", res.Root(), fs::copy_options::recursive);
    res.Write("scenes/build.json", R"({"scenes": ["Game", "Start", "Broken"]})");
    res.Write("scenes/Start.json", R"({"objects": [{"name": "Loader", "components": [
        {"type": "Tests.LoadSceneOnStart", "scene": "Broken"}]}]})");
    res.Write("scenes/Broken.json", R"({"objects": [{"name": "Gate", "components": [
        {"type": "Engine.NavObstacle", "carve": "yes"}]}]})");
    ::testing::internal::CaptureStderr();
    const int code = Orvekin::Runner::Main({"--headless", "--frames", "10", "--scene", "Start", "--resources", res.Root().string(),
                                            "--save-dir", (res.Root() / "save").string()});
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, Orvekin::Runner::kExitData);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("Loading scene 'Broken' failed, scene 'Start' stays"), std::string::npos) << err;
    EXPECT_NE(err.find("scenes/Broken.json"), std::string::npos) << err;
    EXPECT_NE(err.find("field 'carve'"), std::string::npos) << err;
}

}  // namespace
