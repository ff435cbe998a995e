// One-instance components: duplicates, reload re-registration, surviving objects.
#include <gtest/gtest.h>

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "game/gameplay/LevelLoader.h"
#include "game/system/LevelAttemptCounter.h"
#include "game/system/SoundSystem.h"
#include "game/utilities/Singleton.h"
#include "tests/game/GameHarness.h"

using namespace Engine;
using Orvekin::Gameplay::LevelLoader;
using Orvekin::System::SoundSystem;

namespace {

TEST(SingletonTest, DuplicateWarnsWithFullTypeNameAndIsGoneAtOnce) {
    TestSupport::GameHarness game({});
    CaptureLogSink log;
    // The sink is a local declared after the game and so is destroyed before it. It must be
    // detached at the end, or the log would keep a pointer to a dead object.
    game.App().Logs().Attach(&log);
    SoundSystem* first = SoundSystem::Instance();
    ASSERT_NE(first, nullptr);
    Object& dup = game.App().CreateObject("Second Sound");
    // Taken before the component is added, because `dup` may not be touched once the duplicate has
    // destroyed its object. The Ref can still be asked and then turns false.
    Ref<Object> dupRef(&dup);
    dup.AddComponent<SoundSystem>();
    // AddComponent during play runs the creation step inside the call: the object is already gone.
    EXPECT_FALSE(dupRef);
    EXPECT_EQ(SoundSystem::Instance(), first);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].level, LogLevel::Warning);
    // The Russian text says that the singleton already exists and that the named object is being
    // destroyed. It is compared in full, so a change of wording has to be made here too.
    EXPECT_EQ(log.lines[0].text, "Синглтон Orvekin.System.SoundSystem уже существует. Уничтожаем Second Sound...");
    game.App().Logs().Detach(&log);
}

TEST(SingletonTest, DuplicateInASceneFileKeepsTheFirstCreated) {
    TestSupport::GameHarness game({.replacedFiles = {{"scenes/Twice.json", R"({"objects": [
        {"name": "A", "components": [{"type": "Orvekin.System.LevelAttemptCounter"}]},
        {"name": "B", "components": [{"type": "Orvekin.System.LevelAttemptCounter"}]}]})"},
        {"scenes/build.json", R"({"scenes": ["Game", "Twice"]})"}}});
    game.App().LoadSceneNow("Twice");
    // A comes first in the file, so its counter registers first and B goes as a whole object, not
    // just its component.
    EXPECT_EQ(&Orvekin::System::LevelAttemptCounter::Instance()->GetObject(), game.App().ActiveScene().Find("A"));
    EXPECT_EQ(game.App().ActiveScene().Find("B"), nullptr);
}

TEST(SingletonTest, ReloadRegistersTheNewInstanceAndItIsAbsentInBetween) {
    TestSupport::GameHarness game({});
    game.Step();
    Ref<LevelLoader> before(LevelLoader::Instance());
    ASSERT_TRUE(before);
    // Starts true, so the test also fails if the watcher's OnDestroy does not run.
    bool existedDuringTeardown = true;
    struct Watch : Component {
        bool* seen = nullptr;
        void OnDestroy() override { *seen = LevelLoader::Exists(); }
    };
    // A component destroyed after the loader's object watches the registry.
    Object& watcher = game.App().CreateObject("ZWatcher");
    watcher.AddComponent<Watch>().seen = &existedDuringTeardown;
    game.Reload();
    game.Step();
    EXPECT_FALSE(existedDuringTeardown);
    EXPECT_FALSE(before);
    ASSERT_TRUE(LevelLoader::Exists());
    EXPECT_EQ(game.App().ActiveScene().Find("LevelLoader"), &LevelLoader::Instance()->GetObject());
}

TEST(SingletonTest, KeptAcrossLoadsSurvivesAReloadAndTheNewCopyGoes) {
    // The edit puts the flag right behind the component's type, leaving the rest of its entry as
    // it was.
    const std::string from = R"("type": "Orvekin.System.SoundSystem",)";
    TestSupport::GameHarness game(
        {.replacedFiles = {{"scenes/Game.json", TestSupport::EditedSourceResource("scenes/Game.json", from, from + R"( "dontDestroyOnLoad": true,)")}}});
    game.Step();
    Ref<SoundSystem> kept(SoundSystem::Instance());
    ASSERT_TRUE(kept);
    // The flag moves the whole object to the persistent scene, which is why the reload does not
    // take it along.
    EXPECT_EQ(game.App().PersistentScene().Find("SoundSystem"), &kept->GetObject());
    CaptureLogSink log;
    game.App().Logs().Attach(&log);
    game.Reload();
    game.Step(2);
    game.App().Logs().Detach(&log);
    EXPECT_TRUE(kept) << "the flagged singleton's object survives the reload";
    EXPECT_EQ(SoundSystem::Instance(), kept.Get());
    EXPECT_EQ(game.App().ActiveScene().Find("SoundSystem"), nullptr) << "the reloaded scene's copy is gone";
    // Exactly one warning: the reloaded scene brings one new copy, and the kept instance is not
    // reported.
    EXPECT_EQ(log.Count(LogLevel::Warning, "Синглтон Orvekin.System.SoundSystem уже существует. Уничтожаем SoundSystem..."), 1);
}

}  // namespace
