// The game's sounds at their moments: a throw, a burst, a turn, the win, the loss and a tap on the
// interface each play their type once, in the frame of the moment; nothing plays while muted; a
// burst that turns a crowd is one turn; a scene without a sound system, or a table that lacks a
// type, plays on; the shipped table serves every type.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/audio/Audio.h"
#include "engine/audio/NullAudioBackend.h"
#include "game/gameplay/GameState.h"
#include "game/gameplay/PlayerAim.h"
#include "game/gameplay/UnitsRoster.h"
#include "game/settings/SoundSettings.h"
#include "game/system/SoundSystem.h"
#include "tests/game/RoundFixtures.h"
#include "tests/game/ThrowFixtures.h"

using namespace Engine;
using namespace TestSupport;
using Orvekin::Enums::RoundState;
using Orvekin::Enums::SoundType;
using Orvekin::Gameplay::GameState;
using Orvekin::Gameplay::PlayerAim;
using Orvekin::Gameplay::UnitsRoster;
using Orvekin::Settings::SoundSettings;
using Orvekin::System::SoundSystem;

namespace {

const char* kHuman = "templates/units/Human";
const Vec3 kPair{0, 0, 0};  // two humans stand here, within one burst's reach

/// Two humans side by side and one flask: a drop on them wins the round.
GameHarness::Options PairGame(std::map<std::string, std::string> files = {}) {
    GameHarness::Options o = UnitsGame({{kHuman, kPair}, {kHuman, kPair + Vec3{0.6f, 0, 0}}}, 1);
    o.replacedFiles.merge(files);
    return o;
}

/// One sound heard: its frame and the type whose entry of the shipped table holds its clip.
struct Heard {
    int frame;
    std::string type;
    bool operator==(const Heard&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Heard& h) { return out << h.type << "@" << h.frame; }

std::vector<Heard> SoundsHeard(const GameHarness& game) {
    std::map<std::string, std::string> typeOfClip;
    for (const auto& sound : Assets::Load<SoundSettings>("Settings/SoundSettings")->Sounds())
        for (const auto& clip : sound.Clips()) typeOfClip.emplace(clip.Clip()->Path(), EnumName(sound.Type()));
    std::vector<Heard> heard;
    for (const auto& e : game.Events("sound")) heard.push_back({e["frame"].get<int>(), typeOfClip[e["clip"].get<std::string>()]});
    return heard;
}

/// The frame of the first event of `kind` whose `field` is `value`.
int FrameOf(const GameHarness& game, const std::string& kind, const std::string& field, const nlohmann::json& value) {
    for (const auto& e : game.Events(kind))
        if (e[field] == value) return e["frame"].get<int>();
    ADD_FAILURE() << "no " << kind << " event with " << field << " " << value;
    return -1;
}

void SetSound(bool on) { SoundSystem::Instance()->SetSoundEnabled(on); }

/// Drops the one flask on the pair and steps until it burst.
void WinByOneDrop(GameHarness& game) {
    DropAt(game, kPair + Vec3{0.3f, 0, 0});
    StepUntilLanded(game);
    ASSERT_EQ(GameState::Instance()->State(), RoundState::Completed);
}

constexpr Vec2 kButton{150, 150};  // the test button's centre, in screen pixels

/// A button on a canvas of its own over everything, a 200-pixel square in the bottom-left corner
/// (centred on kButton), away from where the flask is thrown.
std::string SceneWithButton(bool interactable) {
    return EditedSourceResource("scenes/Game.json", R"("objects": [)", R"("objects": [
    {"name": "TestCanvas", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1]},
     "components": [{"type": "Engine.Canvas", "referenceResolution": [1080, 1920], "matchWidthOrHeight": 0, "sortingOrder": 1000}],
     "children": [{"name": "TestButton", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [150, 150],
                                                "sizeDelta": [200, 200]},
                   "components": [{"type": "Engine.UiImage"}, {"type": "Engine.Button", "interactable": )" +
                                                                    std::string(interactable ? "true" : "false") + "}]}]},");
}

void TapButton(GameHarness& game) {
    game.PointerDown(kButton);
    game.Step();
    game.PointerUp(kButton);
    game.Step();
}

TEST(SoundMomentsTest, ADropThatWinsPlaysTheThrowThenTheBurstOneTurnAndTheWin) {
    GameHarness game(PairGame());
    game.Step();
    SetSound(true);
    WinByOneDrop(game);
    const int drop = FrameOf(game, "aim", "event", "drop");
    const int burst = FrameOf(game, "flask", "event", "burst");
    ASSERT_LT(drop, burst);
    EXPECT_EQ(FrameOf(game, "round", "state", "Completed"), burst);
    EXPECT_EQ(SoundsHeard(game), (std::vector<Heard>{{drop, "Throw"}, {burst, "Burst"}, {burst, "Turn"}, {burst, "Win"}}))
        << "two humans turned in the burst's frame are heard as one turn";
    EXPECT_TRUE(game.HookErrors().empty());
}

TEST(SoundMomentsTest, TheLossPlaysTheFailOnce) {
    GameHarness game(FixtureGame("Crowd", 0));
    game.Step();
    SetSound(true);
    UnitsRoster::Instance()->RemoveZombie(SpawnZombie());
    ASSERT_EQ(GameState::Instance()->State(), RoundState::Failed);
    GameState::Instance()->CheckForLose();  // a check after the loss changes nothing, and plays nothing
    const std::vector<Heard> heard = SoundsHeard(game);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], (Heard{FrameOf(game, "round", "state", "Failed"), "Fail"}));
}

TEST(SoundMomentsTest, HumansTurningInFramesApartAreEachHeard) {
    // The turns come straight from TurnToZombie, as a zombie's contact makes them; the default
    // repeat gap is 0.05 s, three frames of 1/60 s.
    struct Case {
        const char* name;
        int framesBetween;  ///< frames stepped between the two turns
        size_t turnsHeard;
    };
    for (const Case& c : {Case{"the same frame", 0, 1}, Case{"the next frame, within the gap", 1, 1}, Case{"past the gap", 3, 2}}) {
        SCOPED_TRACE(c.name);
        GameHarness game(UnitsGame({{kHuman, {-5, 0, -5}}, {kHuman, {5, 0, 5}}, {kHuman, {5, 0, -5}}}));
        game.Step();
        SetSound(true);
        HumanNamed("Unit1").TurnToZombie();
        game.Step(c.framesBetween);
        HumanNamed("Unit2").TurnToZombie();
        game.Step();
        EXPECT_EQ(SoundsHeard(game).size(), c.turnsHeard);
        for (const Heard& h : SoundsHeard(game)) EXPECT_EQ(h.type, "Turn");
    }
}

TEST(SoundMomentsTest, ATapOnAButtonClicksOnceAndOnlyAnInteractableOne) {
    for (bool interactable : {true, false}) {
        SCOPED_TRACE(interactable ? "interactable" : "not interactable");
        GameHarness game(PairGame({{"scenes/Game.json", SceneWithButton(interactable)}}));
        game.Step();
        SetSound(true);
        TapButton(game);
        const std::vector<Heard> heard = SoundsHeard(game);
        if (interactable) {
            ASSERT_EQ(heard.size(), 1u);
            EXPECT_EQ(heard[0].type, "Click");
        } else {
            EXPECT_TRUE(heard.empty());
        }
        EXPECT_TRUE(game.Events("aim").empty()) << "a tap on the interface throws nothing";
    }
}

TEST(SoundMomentsTest, MutedTheWholeRoundPlaysNothing) {
    GameHarness game(PairGame({{"scenes/Game.json", SceneWithButton(true)}}));
    game.Step();
    SetSound(false);
    TapButton(game);
    WinByOneDrop(game);
    EXPECT_TRUE(game.Events("sound").empty());
    const NullAudioBackend* recorder = game.App().GetService<Audio>().Recorder();
    ASSERT_NE(recorder, nullptr);
    EXPECT_TRUE(recorder->Records().empty());
}

TEST(SoundMomentsTest, WithoutASoundSystemTheRoundPlaysOnSilently) {
    GameHarness game(PairGame({{"scenes/Game.json", SceneWithButton(true)}}));
    game.Step();
    SetSound(true);
    game.App().DestroyNow(SoundSystem::Instance()->GetObject());
    ASSERT_FALSE(SoundSystem::Exists());
    TapButton(game);
    WinByOneDrop(game);
    EXPECT_TRUE(game.Events("sound").empty());
    EXPECT_TRUE(game.HookErrors().empty());
}

TEST(SoundMomentsTest, ATableWithoutTheGamesTypesIsLoggedAndTheBurstStillWins) {
    GameHarness game(PairGame({{"Settings/SoundSettings.json", R"({"type": "Orvekin.Settings.SoundSettings",
        "sounds": [{"type": "Temp", "clips": [{"clip": "sounds/Temp.wav"}]}]})"}}));
    game.Step();
    SetSound(true);
    WinByOneDrop(game);
    EXPECT_EQ(PlayerAim::Instance()->ProjectilesInAir(), 0);
    EXPECT_EQ(ZombieCount(), 2u);
    std::vector<std::string> missing;
    for (const auto& e : game.HookErrors()) {
        EXPECT_NE(e.message.find("SoundSystem"), std::string::npos) << e.message;
        missing.push_back(e.message.substr(e.message.find("В массиве звуков")));
    }
    EXPECT_EQ(missing, (std::vector<std::string>{"В массиве звуков нет звука для типа Throw", "В массиве звуков нет звука для типа Burst",
                                                 "В массиве звуков нет звука для типа Turn", "В массиве звуков нет звука для типа Win"}));
    EXPECT_TRUE(game.Events("sound").empty());
}

TEST(SoundMomentsTest, TheShippedTableServesEveryTypeFromItsOwnClips) {
    GameHarness game({});
    const auto* table = Assets::Load<SoundSettings>("Settings/SoundSettings");
    const EnumInfo* types = TypeRegistry::Instance().FindEnum(typeid(SoundType));
    ASSERT_NE(types, nullptr);
    ASSERT_EQ(types->values.size(), 7u);
    for (const auto& [name, value] : types->values) {
        SCOPED_TRACE(name);
        std::shared_ptr<const AudioClip> clip;
        float volume = 0;
        table->GetSoundClip(static_cast<SoundType>(value), clip, volume);
        EXPECT_EQ(clip->Path().rfind("sounds/" + name, 0), 0u) << clip->Path() << " is named after its type";
        EXPECT_GT(volume, 0.f);
        EXPECT_LE(volume, 1.f);
    }
}

}  // namespace
