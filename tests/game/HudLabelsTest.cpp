// The HUD's labels and pop-ups in the Game scene: the level label, pop-up texts held inside the
// pop-up root's insets with a picture picked at random, and the shipped icon, pop-up and banner
// templates, which animate and end themselves.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/assets/Template.h"
#include "engine/core/App.h"
#include "engine/core/Object.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiService.h"
#include "engine/render/WorldSprite.h"
#include "game/gameplay/GameState.h"
#include "game/gameplay/PlayerAim.h"
#include "game/ui/FloatingObject.h"
#include "game/ui/IconFly.h"
#include "game/ui/PopUpText.h"
#include "game/ui/PopUpTexts.h"
#include "game/ui/ZombieLifespanLabel.h"
#include "game/ui/UIProvider.h"
#include "tests/game/GameHarness.h"
#include "tests/game/RoundFixtures.h"
#include "tests/support/TempResources.h"

using namespace Engine;
using Orvekin::UI::FloatingObject;
using Orvekin::UI::IconFly;
using Orvekin::Gameplay::GameState;
using Orvekin::Gameplay::PlayerAim;
using Orvekin::UI::PopUpText;
using Orvekin::UI::PopUpTexts;
using Orvekin::UI::ZombieLifespanLabel;
using Orvekin::UI::UIProvider;
using TestSupport::GameHarness;

namespace {

UIProvider& Provider() { return *UIProvider::Instance(); }
// The parent for pop-ups and icons. Its insets are what hold a pop-up inside the screen, so a
// pop-up made elsewhere would be clamped differently or not at all.
Object& PopUpRoot() { return Provider().PopUpTextsRoot().GetObject(); }

// Each call makes a new instance of a shipped template. Many of these end themselves after a
// while, so keep a Ref to the result when stepping on, and not just the reference.
Object& FromTemplate(GameHarness& game, const std::string& path, Object* parent) {
    return Instantiate(*game.App().GetService<TemplateLibrary>().Get(path), parent);
}

// ---------------------------------------------------------------- level label

class LevelLabelTest : public ::testing::TestWithParam<std::pair<int, const char*>> {};

TEST_P(LevelLabelTest, ShowsThePrefixAndTheStoredLevelPlusOne) {
    const auto [stored, shown] = GetParam();
    TestSupport::TempResources save;
    // The level is spliced into the JSON text, and the three closing braces end the entry, the
    // values and the file. It has to be written before the harness is built, so that the game
    // finds it when it starts. `save` is declared first and so outlives the game that uses its
    // folder.
    save.Write("prefs.json", R"({"version": 1, "values": {"Progression_Level": {"type": "int", "value": )" + std::to_string(stored) + "}}}");
    GameHarness game({.saveDir = save.Root()});
    game.Step();
    const Object* label = game.App().ActiveScene().Find("ScreensCanvas/Screens/Game/HUD/LevelBack/LevelNumber");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetComponent<TextLabel>()->Text(), shown);
}

// A stored 9 shows as "Level 10". 2147483647 is the largest 32-bit int, so the label must add its
// one in a wider type: in an int the sum would overflow instead of giving 2147483648.
INSTANTIATE_TEST_SUITE_P(Levels, LevelLabelTest,
                         ::testing::Values(std::pair{0, "Level 1"}, std::pair{9, "Level 10"}, std::pair{2147483647, "Level 2147483648"}),
                         [](const auto& info) { return "Stored" + std::to_string(info.param.first); });

// ---------------------------------------------------------------- charge counter

TEST(ChargesCounterTest, ShowsTheLevelsChargesThenEveryAnnouncedCount) {
    GameHarness game(TestSupport::FixtureGame("Crowd", 3));
    game.Step();
    const TextLabel& count = *game.App().ActiveScene().Find("ScreensCanvas/Screens/Game/HUD/ChargesCount")->GetComponent<TextLabel>();
    EXPECT_EQ(count.Text(), "3") << "at the level's start";
    PlayerAim& aim = *PlayerAim::Instance();
    // Raising the event by hand reaches the label just as a real throw would, without having to
    // aim one. No Step follows, so the label has to change inside the call.
    aim.OnChargesChange.Raise(2);  // a throw spends one
    EXPECT_EQ(count.Text(), "2");
    aim.OnChargesChange.Raise(3);  // a miss gives it back
    EXPECT_EQ(count.Text(), "3");
    aim.GetAdditionalCharge();
    // Despite its name, GetAdditionalCharge changes the count. The expected text comes from the
    // aim itself, since the numbers announced by hand above need not match what it holds.
    EXPECT_EQ(count.Text(), std::to_string(aim.Charges())) << "a bonus shot shows at once";
}

// ---------------------------------------------------------------- pop-up texts

PopUpText& Perfect(GameHarness& game) { return *FromTemplate(game, "templates/hud/PerfectPopUp", &PopUpRoot()).GetComponent<PopUpText>(); }

/// The insets the Game scene gives the pop-up root, as the clamp reads them.
struct Insets {
    // `lower` holds the left and bottom insets and `upper` the right and top ones. The limits take
    // `upper` by its absolute value, so its sign makes no difference to them.
    Vec2 lower, upper;
};
Insets RootInsets() {
    const RectTransform& root = RectOf(PopUpRoot());
    return {root.OffsetMin(), root.OffsetMax()};
}

TEST(PopUpTextTest, ThePictureStandsOverTheRaisedPointAtItsOwnPixelSize) {
    GameHarness game({});
    game.Step();
    PopUpText& popUp = Perfect(game);
    const Vec3 spot{1, 0, 2};
    popUp.Show(spot);
    // The world point is raised by 3 before it is projected. Adding the height on the canvas
    // afterwards would give another result, since perspective makes it depend on the distance.
    const Vec3 v = Camera::Main().WorldToViewportPoint(spot + Vec3{0, 3, 0});  // the template's yOffset
    const Vec2 size = Provider().MainCanvas().Size();
    const Vec2 placed = RectOf(popUp.GetObject()).AnchoredPosition();
    EXPECT_NEAR(placed.x, (v.x - 0.5f) * size.x, 0.01f);
    EXPECT_NEAR(placed.y, (v.y - 0.5f) * size.y, 0.01f);
    const UiImage& picture = *popUp.GetObject().FindChild("Picture")->GetComponent<UiImage>();
    // The rect takes the width and height of the picture that was picked, so pictures of different
    // shapes are not stretched to a common size.
    EXPECT_EQ(RectOf(picture.GetObject()).Size(), (Vec2{static_cast<float>(picture.SpriteRegion().width),
                                                       static_cast<float>(picture.SpriteRegion().height)}));
}

TEST(PopUpTextTest, APointFarRightIsHeldAtMaxXAndOneBelowTheScreenAtMinY) {
    GameHarness game({});
    game.Step();
    const Insets insets = RootInsets();
    const Vec2 canvas = Provider().MainCanvas().Size();
    const Transform& eye = Camera::Main().GetTransform();
    const Vec3 ahead = eye.Position() + eye.Forward() * 30.0f;
    struct Case {
        const char* name;
        Vec3 point;
        // Where a flag is false, the matching x or y below is a mere filler of 0 and is not read.
        bool clampsX, clampsY;
        float x, y;
    };
    // Canvas positions count from the centre, so a limit is half the canvas less the inset. On a
    // canvas 1000 wide with a right inset of −40, maxX is 500 − 40 = 460.
    const float maxX = canvas.x * 0.5f - std::abs(insets.upper.x);
    const float minY = -(canvas.y * 0.5f - insets.lower.y);
    for (const Case& c : {Case{"far right", ahead + eye.Right() * 200.0f, true, false, maxX, 0},
                          Case{"below the screen", ahead - eye.Up() * 100.0f - Vec3{0, 3, 0}, false, true, 0, minY},
                          Case{"below and right", ahead + eye.Right() * 200.0f - eye.Up() * 100.0f, true, true, maxX, minY}}) {
        PopUpText& popUp = Perfect(game);
        popUp.Show(c.point);
        EXPECT_FLOAT_EQ(popUp.MaxX(), maxX) << c.name;
        EXPECT_FLOAT_EQ(popUp.MinX(), -(canvas.x * 0.5f - insets.lower.x)) << c.name;
        EXPECT_FLOAT_EQ(popUp.MaxY(), canvas.y * 0.5f - std::abs(insets.upper.y)) << c.name;
        EXPECT_FLOAT_EQ(popUp.MinY(), minY) << c.name;
        const Vec2 placed = RectOf(popUp.GetObject()).AnchoredPosition();
        // A clamped axis must land exactly on its limit. On a free axis it is enough that the
        // pop-up did not end up on the opposite one.
        if (c.clampsX) {
            EXPECT_FLOAT_EQ(placed.x, c.x) << c.name;
        } else {
            EXPECT_GT(placed.x, popUp.MinX()) << c.name;
        }
        if (c.clampsY) {
            EXPECT_FLOAT_EQ(placed.y, c.y) << c.name;
        } else {
            EXPECT_LT(placed.y, popUp.MaxY()) << c.name;
        }
    }
}

TEST(PopUpTextTest, ShowsEveryPictureOverSeveralShowsAndTwoInARowMayDiffer) {
    GameHarness game({});
    std::set<std::string> seen;
    int changes = 0;
    std::string last;
    // With three equally likely pictures and independent picks, the chance that 30 shows miss one
    // of them is about 3 × (2/3)^30, far below one in ten thousand.
    for (int i = 0; i < 30; ++i) {
        PopUpText& popUp = Perfect(game);
        popUp.Show({0, 0, 0});
        const ImageRegion& r = popUp.GetObject().FindChild("Picture")->GetComponent<UiImage>()->SpriteRegion();
        // The corner of the sprite's region serves as the picture's identity, which works as long
        // as the pictures start at different corners.
        const std::string key = std::to_string(r.x) + "," + std::to_string(r.y);
        // The first round has nothing to compare with, so the empty `last` keeps it from counting
        // as a change.
        changes += !last.empty() && key != last;
        last = key;
        seen.insert(key);
        game.App().DestroyNow(popUp.GetObject());
    }
    EXPECT_EQ(seen.size(), 3u) << "the perfect pop-up has three pictures";
    EXPECT_GT(changes, 0);
}

TEST(PopUpTextTest, WithoutPicturesTheShowIsAnOutOfRangeErrorNamingThePopUp) {
    GameHarness game({});
    const nlohmann::json bare = R"({"name": "Bare", "rect": {}, "components": [
        {"type": "Orvekin.UI.PopUpText", "image": "#picture", "sprites": []}],
        "children": [{"name": "Picture", "id": "picture", "rect": {}, "components": [{"type": "Engine.UiImage"}]}]})"_json;
    PopUpText& popUp = *Instantiate(Template("tests/Bare", bare), &PopUpRoot()).GetComponent<PopUpText>();
    try {
        popUp.Show({0, 0, 0});
        FAIL() << "showed nothing";
    } catch (const Error& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::OutOfRange);
        // The full path is looked for, and not just the name, so the message leads to the right
        // pop-up among several of the same name.
        EXPECT_NE(std::string(e.what()).find("MainCanvas/PopUpTexts/Bare"), std::string::npos) << e.what();
    }
}

TEST(PopUpTextsTest, PerfectAndMissAreMadeUnderThePopUpRootAndReportedWhereTheyLand) {
    GameHarness game(TestSupport::FixtureGame("Crowd", 3));
    game.Step();
    PopUpTexts::Instance()->ShowPerfect({0, 0, 0});
    PopUpTexts::Instance()->ShowMiss({200, 0, 0});  // far right: held at the right inset
    // Children come in the order they were made, so index 0 is the perfect pop-up and index 1 the
    // miss, which the loop below relies on.
    const std::vector<Object*>& shown = PopUpRoot().Children();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0]->Name(), "PerfectPopUp");
    EXPECT_EQ(shown[1]->Name(), "MissPopUp");
    const std::vector<nlohmann::json> popUps = game.Events("popup");
    ASSERT_EQ(popUps.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const Vec2 at = RectOf(*shown[i]).AnchoredPosition();
        EXPECT_EQ(popUps[i]["name"], i == 0 ? "perfect" : "miss");
        // The event holds the final place on the canvas after clamping. Both sides come from the
        // same floats, so they can be compared exactly.
        EXPECT_EQ(popUps[i]["canvas"], nlohmann::json({at.x, at.y}));
    }
    // The miss was raised at x 200, far outside the view, so this also shows that the reported
    // place is the clamped one.
    EXPECT_FLOAT_EQ(RectOf(*shown[1]).AnchoredPosition().x, shown[1]->GetComponent<PopUpText>()->MaxX());
}

TEST(PopUpTextsTest, AWonRoundPutsTheBannerBehindEverythingElseOnTheCanvas) {
    GameHarness game(TestSupport::FixtureGame("Crowd", 3));
    game.Step();
    Object& canvas = Provider().MainCanvas().GetObject();
    EXPECT_EQ(game.Events("popup").size(), 0u);
    // Turning the last human completes the round within this call, so state, banner and event are
    // checked without a Step in between.
    TestSupport::TurnEveryHuman();
    ASSERT_EQ(GameState::Instance()->State(), Orvekin::Enums::RoundState::Completed);
    ASSERT_FALSE(canvas.Children().empty());
    // Siblings are drawn in order, so the first child lies behind the others. A banner added at
    // the end would cover the pop-ups.
    EXPECT_EQ(canvas.Children().front()->Name(), "AreaInfectedBanner") << "the canvas's first child, drawn first";
    const std::vector<nlohmann::json> popUps = game.Events("popup");
    ASSERT_EQ(popUps.size(), 1u);
    EXPECT_EQ(popUps[0]["name"], "area_infected");
    // 240 frames are four seconds, by which time the banner has removed itself and the pop-up root
    // is first again.
    game.Step(240);
    EXPECT_EQ(canvas.Children().front()->Name(), "PopUpTexts") << "the banner ended itself";
    EXPECT_TRUE(game.HookErrors().empty());
}

// ---------------------------------------------------------------- lifespan bar

const nlohmann::json kLifespanBar = R"({"name": "LifespanBar", "components": [
    {"type": "Engine.WorldSprite", "name": "Back", "size": [0.9, 0.16]},
    {"type": "Engine.WorldSprite", "name": "Fill", "size": [0.84, 0.1], "fillMethod": "Horizontal"},
    {"type": "Orvekin.UI.ZombieLifespanLabel", "fill": {"object": "#bar", "component": "Engine.WorldSprite", "name": "Fill"}}],
    "id": "bar"})"_json;

ZombieLifespanLabel& MakeBar() { return *Instantiate(Template("tests/LifespanBar", kLifespanBar)).GetComponent<ZombieLifespanLabel>(); }

TEST(ZombieLifespanLabelTest, SetsTheFillAndPopsOutAtTheRoundsEnd) {
    GameHarness game(TestSupport::FixtureGame("Crowd", 3));
    game.Step();
    ZombieLifespanLabel& bar = MakeBar();
    Ref<Object> alive(&bar.GetObject());
    bar.SetFillAmount(0.25f);
    // Both sprites have the same type and are told apart by name. Only the fill may shrink, while
    // the back stays full to show the bar's whole length.
    EXPECT_FLOAT_EQ(bar.GetObject().GetComponent<WorldSprite>("Fill")->fillAmount, 0.25f);
    EXPECT_FLOAT_EQ(bar.GetObject().GetComponent<WorldSprite>("Back")->fillAmount, 1.0f);
    TestSupport::TurnEveryHuman();
    EXPECT_TRUE(bar.IsHiding());
    // The pop-out of 0.35 s takes 21 frames. After 16 the bar is still there but smaller, and
    // after 16 + 9 = 25 it is gone.
    game.Step(16);
    ASSERT_TRUE(alive);
    EXPECT_LT(bar.GetTransform().LocalScale().x, 0.9f) << "shrinking";
    game.Step(9);
    EXPECT_FALSE(alive) << "gone once the 0.35 s pop-out ended";
    EXPECT_TRUE(game.HookErrors().empty());
}

TEST(ZombieLifespanLabelTest, ABarItsZombiesDeathHidIsNotHiddenAgainByTheRoundsEnd) {
    GameHarness game(TestSupport::FixtureGame("Crowd", 3));
    game.Step();
    // Counted before a bar exists, so the comparison at the end shows whether each bar took its
    // listener away again.
    const size_t sceneListeners = GameState::Instance()->OnRoundComplete.Count();  // the pop-up maker, the tutorial, the speed button
    ZombieLifespanLabel& gone = MakeBar();
    ZombieLifespanLabel& dying = MakeBar();
    Ref<Object> goneRef(&gone.GetObject()), dyingRef(&dying.GetObject());
    gone.Hide();  // its zombie died a while ago
    dying.Hide();
    // 25 frames outlast the 21 of the pop-out, so both bars are gone before the third is made.
    game.Step(25);
    ASSERT_FALSE(goneRef);
    ASSERT_FALSE(dyingRef);
    ZombieLifespanLabel& late = MakeBar();
    Ref<Object> lateRef(&late.GetObject());
    game.Step(10);
    late.Hide();  // its zombie dies just before the win: the round's end hides nothing twice
    // Read straight after Hide. No frame runs before the second read, so the scales can be
    // compared exactly, and a change could only come from the round's end touching the bar.
    const Vec3 midway = late.GetTransform().LocalScale();
    TestSupport::TurnEveryHuman();
    EXPECT_EQ(late.GetTransform().LocalScale(), midway) << "the pop-out was not restarted";
    game.Step(25);
    EXPECT_FALSE(lateRef);
    // A bar that kept listening would leave the count above the starting value, and the next round
    // end would call into a dead object.
    EXPECT_EQ(GameState::Instance()->OnRoundComplete.Count(), sceneListeners) << "only the scene's own listeners are left";
    EXPECT_TRUE(game.HookErrors().empty());
}

TEST(ZombieLifespanLabelTest, ABarDestroyedWithItsZombieMidPopOutEndsQuietly) {
    GameHarness game(TestSupport::FixtureGame("Crowd", 3));
    game.Step();
    Object& zombie = game.App().CreateObject("Zombie");
    ZombieLifespanLabel& bar = MakeBar();
    // As a child of the zombie the bar is destroyed along with it, here 5 frames into its pop-out
    // of 21.
    bar.GetObject().SetParent(&zombie);
    bar.Hide();
    game.Step(5);
    game.App().DestroyNow(zombie);
    // The round ends after the bar is gone, so a listener left behind would be called now, and a
    // leftover tween would run in the 30 frames that follow.
    TestSupport::TurnEveryHuman();
    game.Step(30);
    EXPECT_TRUE(game.HookErrors().empty());
}

// ---------------------------------------------------------------- the shipped templates

TEST(HudTemplatesTest, EachFloatingIconReportsItsNameAndIsGoneTwoSecondsLater) {
    GameHarness game({});
    const std::map<std::string, std::string> icons = {{"templates/hud/InfectionIcon", "infection"},
                                                      {"templates/hud/SkullIcon", "skull"},
                                                      {"templates/hud/ZombieDieIcon", "zombie_die"},
                                                      {"templates/hud/MultiplierIcon", "multiplier"}};
    std::vector<Ref<Object>> alive;
    for (const auto& [path, name] : icons) {
        Object& icon = FromTemplate(game, path, &PopUpRoot());
        icon.GetComponent<FloatingObject>()->Initialize({2, 0, 3});
        // The icons were given a point at height 0, so this y is the template's own offset.
        EXPECT_GT(icon.GetComponent<FloatingObject>()->TargetPosition().y, 1.8f) << path << " stands above a unit's head";
        alive.emplace_back(&icon);
    }
    // At 60 frames, one second, the icons must still stand. The 65 that follow make 125, just over
    // two seconds, when they must be gone.
    game.Step(60);
    for (const Ref<Object>& icon : alive) EXPECT_TRUE(icon);
    game.Step(65);
    for (const Ref<Object>& icon : alive) EXPECT_FALSE(icon);
    std::set<std::string> names;
    // Collecting the names in a set makes the check independent of the order in which the icons
    // reported themselves.
    for (const nlohmann::json& e : game.Events("icon")) names.insert(e["name"].get<std::string>());
    EXPECT_EQ(names, (std::set<std::string>{"infection", "multiplier", "skull", "zombie_die"}));
    EXPECT_TRUE(game.HookErrors().empty());
}

TEST(HudTemplatesTest, TheFlaskFliesToTheChargeCounterAndEnds) {
    GameHarness game({});
    game.Step();
    RectTransform& target = Provider().FlaskIcon();
    Object& fly = FromTemplate(game, "templates/hud/FlaskFly", target.GetObject().Parent());
    Ref<Object> alive(&fly);
    // The start has to be set before FlyToTarget, because the flight sets out from where the icon
    // stands at that call.
    RectOf(fly).SetAnchoredPosition({100, -300});
    int arrived = 0;
    fly.GetComponent<IconFly>()->FlyToTarget(target, [&] {
        ++arrived;
        // Checked inside the callback because the icon is still there at that moment. After the
        // Step below it has been removed and `fly` can no longer be read.
        EXPECT_NEAR(Distance(fly.GetTransform().Position(), target.Position()), 0, 0.5f) << "on the flask icon";
    });
    game.Step(60);
    EXPECT_EQ(arrived, 1);
    EXPECT_FALSE(alive);
    EXPECT_EQ(game.Events("icon").at(0)["name"], "flask_fly");
    EXPECT_TRUE(game.HookErrors().empty());
}

TEST(HudTemplatesTest, PopUpsAndTheBannerEndThemselves) {
    GameHarness game({});
    Ref<Object> perfect(&FromTemplate(game, "templates/hud/PerfectPopUp", &PopUpRoot()));
    Ref<Object> miss(&FromTemplate(game, "templates/hud/MissPopUp", &PopUpRoot()));
    perfect->GetComponent<PopUpText>()->Show({0, 0, 0});
    miss->GetComponent<PopUpText>()->Show({0, 0, 0});
    Ref<Object> banner(&FromTemplate(game, "templates/hud/AreaInfectedBanner", &Provider().MainCanvas().GetObject()));
    // The checks fall at 60, 120 and 240 frames: after one second nothing has ended, after two the
    // pop-ups are gone, and after four the banner is too.
    game.Step(60);
    EXPECT_TRUE(perfect && miss && banner) << "still on screen after a second";
    game.Step(60);
    EXPECT_FALSE(perfect);
    EXPECT_FALSE(miss);
    game.Step(120);
    EXPECT_FALSE(banner);
    EXPECT_TRUE(game.HookErrors().empty());
}

TEST(HudTemplatesTest, NothingOfTheHudCatchesTheTouchesThatAimAtTheGround) {
    GameHarness game({});
    FromTemplate(game, "templates/hud/PerfectPopUp", &PopUpRoot()).GetComponent<PopUpText>()->Show({0, 0, 0});
    FromTemplate(game, "templates/hud/InfectionIcon", &PopUpRoot()).GetComponent<FloatingObject>()->Initialize({0, 0, 0});
    FromTemplate(game, "templates/hud/AreaInfectedBanner", &Provider().MainCanvas().GetObject());
    game.Step(60);  // the game screen is up, the start screen gone
    // What the pointer can hit on the canvas now (a ray-cast target below groups that block it)
    // is the buttons, and nothing else.
    for (const UiElement& e : game.App().GetService<UiService>().Elements()) {
        // An element can catch a touch only if it is a ray-cast target, no group above it blocks
        // that, and it is active with its parents. The rest is skipped as harmless to aiming.
        if (!e.graphic->RaycastTarget() || !e.blocksRaycasts || !e.graphic->GetObject().IsActiveInHierarchy()) continue;
        EXPECT_NE(e.graphic->GetObject().GetComponentInParent<Selectable>(), nullptr)
            << e.graphic->GetObject().Path() << " would swallow a touch meant for the ground";
    }
}

TEST(HudTemplatesTest, DestroyedMidAnimationTheyLeaveNothingBehind) {
    GameHarness game({});
    Object& perfect = FromTemplate(game, "templates/hud/PerfectPopUp", &PopUpRoot());
    perfect.GetComponent<PopUpText>()->Show({0, 0, 0});
    Object& icon = FromTemplate(game, "templates/hud/SkullIcon", &PopUpRoot());
    icon.GetComponent<FloatingObject>()->Initialize({0, 0, 0});
    Object& banner = FromTemplate(game, "templates/hud/AreaInfectedBanner", &Provider().MainCanvas().GetObject());
    game.Step(10);
    game.App().DestroyNow(perfect);
    // Destroy and DestroyNow are mixed on purpose of coverage: animations have to end quietly
    // under either kind of removal.
    Destroy(icon);
    game.App().DestroyNow(banner);
    // 200 frames, more than three seconds, give leftover tweens and timers time to fire on the
    // dead objects.
    game.Step(200);
    EXPECT_TRUE(game.HookErrors().empty());
}

TEST(HudTemplatesTest, APopUpEndedByDestroyDelayMidAnimationLeavesNothingBehind) {
    GameHarness game({});
    const nlohmann::json shortLived = R"({"name": "ShortLived", "rect": {}, "components": [
        {"type": "Orvekin.UI.PopUpText", "image": "#picture", "sprites": ["sprites/hud/Hud#miss_0"]},
        {"type": "Orvekin.Utilities.DestroyDelay", "delay": 0.2},
        {"type": "Engine.TweenPlayer", "sequence": [{"target": "Picture", "property": "LocalPosition", "to": [0, 100, 0], "duration": 1}]}],
        "children": [{"name": "Picture", "id": "picture", "rect": {}, "components": [{"type": "Engine.UiImage", "raycastTarget": false}]}]})"_json;
    Object& popUp = Instantiate(Template("tests/ShortLived", shortLived), &PopUpRoot());
    Ref<Object> alive(&popUp);
    popUp.GetComponent<PopUpText>()->Show({0, 0, 0});
    // The delay of 0.2 s is over after 12 frames and the tween would need 60, so at frame 20 the
    // object is gone while its tween is unfinished. The next 60 frames run past the tween's
    // planned end.
    game.Step(20);
    EXPECT_FALSE(alive) << "its delay ended it while its tween still ran";
    game.Step(60);
    EXPECT_TRUE(game.HookErrors().empty());
}

}  // namespace
