// The sound table's variant choice and the sound system's mute switch.
#include <gtest/gtest.h>

#include <set>

#include "engine/assets/Assets.h"
#include "engine/audio/Audio.h"
#include "engine/audio/NullAudioBackend.h"
#include "game/settings/SoundSettings.h"
#include "game/system/SoundSystem.h"
#include "tests/game/GameHarness.h"

using namespace Engine;
using Orvekin::Enums::SoundType;
using Orvekin::Settings::SoundSettings;
using Orvekin::System::SoundSystem;
using TestSupport::GameHarness;

namespace {

// Both entries are of type Temp, so a lookup by type has two candidates. They differ in volume,
// 0.2 against 0.9, so a play that came from the second entry shows up in the volume even though
// its clip path also occurs in the first.
const char* kTable = R"({"type": "Orvekin.Settings.SoundSettings", "sounds": [
  {"type": "Temp", "clips": [{"clip": "sounds/Temp.wav", "volume": 0.2}, {"clip": "sounds/B.wav", "volume": 0.2},
                             {"clip": "sounds/C.wav", "volume": 0.2}]},
  {"type": "Temp", "clips": [{"clip": "sounds/Temp.wav", "volume": 0.9}]}]})";

// Replaces the shipped table with the given one and adds B.wav and C.wav, which carry the bytes of
// the source Temp.wav. The copies sound alike but have paths of their own, and the tests tell
// variants apart by path. The file is read in binary mode so that its bytes are copied unchanged.
GameHarness::Options WithTable(const char* table) {
    std::string wav = [] {
        std::ifstream in(TestSupport::SourceResources() / "sounds/Temp.wav", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    return {.replacedFiles = {{"Settings/SoundSettings.json", table}, {"sounds/B.wav", wav}, {"sounds/C.wav", wav}}};
}

TEST(SoundTest, PlaysUseEveryVariantOfTheFirstEntryOnly) {
    GameHarness game(WithTable(kTable));
    auto* table = Assets::Load<SoundSettings>("Settings/SoundSettings");
    std::set<std::string> seen;
    // With an even draw among three variants, the chance that 60 plays miss a given one is
    // (2/3)^60, about 3 in 10^11, so a variant absent from the set points to the choice and not to
    // bad luck.
    for (int i = 0; i < 60; ++i) {
        std::shared_ptr<const AudioClip> clip;
        float volume = 0;
        table->GetSoundClip(SoundType::Temp, clip, volume);
        seen.insert(clip->Path());
        EXPECT_FLOAT_EQ(volume, 0.2f);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"sounds/Temp.wav", "sounds/B.wav", "sounds/C.wav"}));
}

TEST(SoundTest, TheSystemsPlaysUseEveryVariantAndLeaveTheGamesRandomDrawsAlone) {
    // Whether sounds are on must not change what a seeded game does: a replay recorded muted
    // plays back the same with sound, so the variant draws come from the system's own source.
    auto nextGameDraw = [](int plays, std::set<std::string>* seen) {
        // Each call builds a fresh game from the same options, so the number of plays is the only
        // difference between two calls.
        GameHarness game(WithTable(kTable));
        game.Step();
        SoundSystem* sound = SoundSystem::Instance();
        sound->SetSoundEnabled(true);
        for (int i = 0; i < plays; ++i) sound->PlaySound(SoundType::Temp);
        // The set needs just one event per clip, so the test does not depend on how many of the
        // requests, all made in one frame, were heard.
        for (const auto& e : game.Events("sound")) seen->insert(e["clip"].get<std::string>());
        // Taken after the plays: a single draw that a play made from the game's generator would
        // shift the sequence and change this value.
        return game.App().Rng().Next();
    };
    std::set<std::string> none, seen;
    // The baseline has no plays at all; `none` merely fills the out parameter.
    const uint32_t silent = nextGameDraw(0, &none);
    EXPECT_EQ(nextGameDraw(60, &seen), silent);
    EXPECT_EQ(seen, (std::set<std::string>{"sounds/Temp.wav", "sounds/B.wav", "sounds/C.wav"}));
}

TEST(SoundTest, MissingTypeAndEmptyEntryAreArgumentErrors) {
    GameHarness game(WithTable(R"({"type": "Orvekin.Settings.SoundSettings", "sounds": [{"type": "Temp", "clips": []}]})"));
    auto* table = Assets::Load<SoundSettings>("Settings/SoundSettings");
    std::shared_ptr<const AudioClip> clip;
    float volume = 0;
    try {
        table->GetSoundClip(SoundType::Temp, clip, volume);
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::Argument);
        EXPECT_NE(std::string(e.what()).find("Temp"), std::string::npos);
    }
    // The second failure is a type with no entry, as opposed to an entry with no clips. The table
    // is loaded anew here because `table` belongs to the first game's files.
    GameHarness empty(WithTable(R"({"type": "Orvekin.Settings.SoundSettings", "sounds": []})"));
    try {
        Assets::Load<SoundSettings>("Settings/SoundSettings")->GetSoundClip(SoundType::Temp, clip, volume);
        FAIL();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "В массиве звуков нет звука для типа Temp");
    }
}

TEST(SoundTest, MutedPlayDoesNotReadTheTable) {
    // A table without the type: any read of it raises.
    GameHarness game(WithTable(R"({"type": "Orvekin.Settings.SoundSettings", "sounds": []})"));
    // The step has to come before the mute: the settings panel sets the switch in the first frame
    // and would undo a mute made earlier.
    game.Step();
    SoundSystem* sound = SoundSystem::Instance();
    sound->SetSoundEnabled(false);  // the settings panel turned it on from the stored default
    EXPECT_NO_THROW(sound->PlaySound(SoundType::Temp));
    sound->SetSoundEnabled(true);
    EXPECT_THROW(sound->PlaySound(SoundType::Temp), Error) << "the table would have raised had it been read";
    EXPECT_TRUE(game.Events("sound").empty());
}

TEST(SoundTest, UnsetClipIsAnArgumentErrorNamingTheTypeAndTheEntry) {
    GameHarness game(WithTable(R"({"type": "Orvekin.Settings.SoundSettings", "sounds": [
        {"type": "Temp", "clips": [{"clip": "sounds/Temp.wav"}, {"volume": 0.3}]}]})"));
    game.Step();
    SoundSystem* sound = SoundSystem::Instance();
    sound->SetSoundEnabled(true);
    // If only the drawn variant were checked, an even draw would pick the filled clips[0] in half
    // of the plays, and all eight would raise by chance just once in 256 runs. ADD_FAILURE, unlike
    // FAIL, lets the loop go on to the remaining plays.
    for (int play = 0; play < 8; ++play) {  // every play, whichever variant the draw would pick
        try {
            sound->PlaySound(SoundType::Temp);
            ADD_FAILURE() << "an unset clip must be an error";
        } catch (const Error& e) {
            EXPECT_EQ(e.Kind(), ErrorKind::Argument);
            EXPECT_STREQ(e.what(), "Settings/SoundSettings: sounds[0] (type Temp) has no clip in clips[1]: set its \"clip\" "
                                   "to a sound file such as \"sounds/Temp.wav\"");
        }
    }
    EXPECT_TRUE(game.Events("sound").empty());
}

TEST(SoundTest, UnsetTableIsAnErrorNamingTheSystem) {
    // The reference is cut out of the scene's text together with its trailing comma and space, so
    // the JSON around it stays well formed.
    GameHarness game({.replacedFiles = {
                          {"scenes/Game.json", TestSupport::EditedSourceResource("scenes/Game.json", R"("soundSettings": "Settings/SoundSettings", )", "")}}});
    game.Step();
    SoundSystem* sound = SoundSystem::Instance();
    sound->SetSoundEnabled(true);
    try {
        sound->PlaySound(SoundType::Temp);
        ADD_FAILURE() << "a sound system without its table must be an error";
    } catch (const Error& e) {
        // An absent table has an error kind of its own, while a fault inside a table is reported
        // as Argument.
        EXPECT_EQ(e.Kind(), ErrorKind::MissingObject);
        EXPECT_NE(std::string(e.what()).find("has no soundSettings"), std::string::npos) << e.what();
    }
}

TEST(SoundTest, MutedSystemPlaysNothingAndMutingCutsTheSound) {
    GameHarness game({});
    game.Step();
    SoundSystem* sound = SoundSystem::Instance();
    sound->SetSoundEnabled(false);
    sound->PlaySound(SoundType::Temp);
    // Checked before the sound is switched on, so the single event counted below can come only
    // from the second play.
    EXPECT_TRUE(game.Events("sound").empty());
    sound->SetSoundEnabled(true);
    sound->PlaySound(SoundType::Temp);
    ASSERT_EQ(game.Events("sound").size(), 1u);
    EXPECT_EQ(game.Events("sound")[0]["clip"], "sounds/Temp.wav");
    NullAudioBackend* recorder = game.App().GetService<Audio>().Recorder();
    ASSERT_NE(recorder, nullptr);
    sound->SetSoundEnabled(false);
    // The count is read one frame after the mute, so the cut has to show by the end of the next
    // step.
    game.Step();
    EXPECT_EQ(recorder->PlayingCount(), 0u);
}

}  // namespace
