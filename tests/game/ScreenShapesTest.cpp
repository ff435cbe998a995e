// Taps and floating icons on phone shapes other than the 9:16 the level is laid out on: the
// camera keeps the floor's width, so a tap must still land where the player sees a human and an
// icon must still stand over its point.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/gameplay/Human.h"
#include "game/gameplay/UnitRecords.h"
#include "game/gameplay/UnitsRoster.h"
#include "game/ui/FloatingObject.h"
#include "game/ui/UIProvider.h"
#include "tests/game/ThrowFixtures.h"

using namespace Engine;
using namespace TestSupport;

namespace {

struct Shape {
    const char* name;
    Vec2i screen;
};

void PrintTo(const Shape& shape, std::ostream* out) { *out << shape.name; }

class ScreenShapeTest : public ::testing::TestWithParam<Shape> {};

TEST_P(ScreenShapeTest, ATapOnAHumansPointDropsTheFlaskOnItAndItsIconStandsOverIt) {
    GameHarness::Options options = ThrowGame(3);
    options.screen = GetParam().screen;
    GameHarness game(options);
    game.Step(2);
    const auto& humans = Orvekin::Gameplay::UnitsRoster::Instance()->Humans();
    ASSERT_FALSE(humans.empty());
    Orvekin::Gameplay::Human& human = *humans.front();
    const std::string id = Orvekin::Gameplay::ObjectId(human.GetObject());
    const Vec3 target = human.GetTransform().Position();

    // The finger goes where the player sees the human, in the screen's own pixels.
    const Vec3 seen = Camera::Main().WorldToScreenPoint(PressPointFor(target));
    ASSERT_GT(seen.x, 0);
    ASSERT_LT(seen.x, GetParam().screen.x) << "the human is off the side of a " << GetParam().name << " screen";
    game.PointerDown({seen.x, seen.y});
    game.Step();
    game.PointerUp({seen.x, seen.y});
    game.Step();
    StepUntilLanded(game);

    const auto bursts = game.Events("flask");
    ASSERT_FALSE(bursts.empty());
    const auto& burst = bursts.back();
    EXPECT_NEAR(burst["position"][0].get<float>(), target.x, 0.3f) << burst.dump();
    EXPECT_NEAR(burst["position"][2].get<float>(), target.z, 0.3f) << burst.dump();
    bool turned = false;
    for (const auto& e : game.Events("unit")) turned |= e["event"] == "turn" && e["id"] == id;
    EXPECT_TRUE(turned) << "the tapped human did not turn";

    // Each floating icon sits where the camera shows its world point on this canvas.
    const auto& provider = *Orvekin::UI::UIProvider::Instance();
    const Vec2 canvas = provider.MainCanvas().Size();
    int icons = 0;
    for (auto* icon : provider.PopUpTextsRoot().GetObject().GetComponentsInChildren<Orvekin::UI::FloatingObject>()) {
        const Vec3 v = Camera::Main().WorldToViewportPoint(icon->TargetPosition());
        const Vec2 expected{(v.x - 0.5f) * canvas.x, (v.y - 0.5f) * canvas.y};
        const Vec2 at = RectOf(icon->GetObject()).AnchoredPosition();
        EXPECT_NEAR(at.x, expected.x, 1.0f) << GetParam().name;
        EXPECT_NEAR(at.y, expected.y, 1.0f) << GetParam().name;
        ++icons;
    }
    EXPECT_GT(icons, 0) << "a turn shows an infection icon";
    EXPECT_TRUE(game.HookErrors().empty());
}

INSTANTIATE_TEST_SUITE_P(Phones, ScreenShapeTest,
                         ::testing::Values(Shape{"Aspect9x16", {1080, 1920}}, Shape{"Aspect9x19_5", {1080, 2340}},
                                           Shape{"Aspect3x4", {1536, 2048}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
