// Buttons: a click only when press and release land on the same interactable button; tints;
// handler errors are contained; the raw pointer still reaches game code.
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UiImage.h"

using namespace Engine;
using UiTesting::UiTest;

namespace {

// Fixture with two separate buttons on one canvas: A at the centre and B 300 units above it. Three
// records are kept apart, namely a counter for each button's own OnClick and the list of clicks
// raised by the event system, so a test can tell which of the two routes delivered a click.
class ButtonTest : public UiTest {
protected:
    ButtonTest() {
        Canvas& canvas = MakeCanvas();
        Object& a = Centered("A", canvas.GetObject(), {0, 0}, {200, 100});  // x 440..640, y 910..1010
        imageA = &a.AddComponent<UiImage>();
        buttonA = &a.AddComponent<Button>();
        // Child of A, covering x 465..615 and y 930..990, so kOnCaption (560, 970) falls on the
        // label and a press there has to reach the button through its parent.
        Object& caption = Centered("Caption", a, {0, 0}, {150, 60});
        caption.AddComponent<TextLabel>().SetText("OK");
        Object& b = Centered("B", canvas.GetObject(), {0, 300}, {200, 100});  // y 1210..1310
        b.AddComponent<UiImage>();
        buttonB = &b.AddComponent<Button>();
        // Sits on the canvas object, the parent of both buttons, so one switch disables them while
        // each button's own interactable flag stays as it was.
        group = &canvas.GetObject().AddComponent<CanvasGroup>();
        buttonA->OnClick.Subscribe([this] { ++clicksA; });
        buttonB->OnClick.Subscribe([this] { ++clicksB; });
        events->OnClick.Subscribe([this](Selectable& control) { heard.push_back(&control); });
    }

    UiImage* imageA = nullptr;
    Button* buttonA = nullptr;
    Button* buttonB = nullptr;
    CanvasGroup* group = nullptr;
    int clicksA = 0, clicksB = 0;
    std::vector<Selectable*> heard;  ///< the event system's clicks, in order
};

constexpr Vec2 kOnA{540, 960}, kOnCaption{560, 970}, kOnB{540, 1260}, kEmpty{100, 100};

}  // namespace

TEST_F(ButtonTest, ClickNeedsPressAndReleaseOnTheSameInteractableButton) {
    struct Case {
        const char* name;
        Vec2 press, release;
        bool sameFrame;
        bool buttonInteractable, groupInteractable;
        int clicksA, clicksB;
    };
    // B is expected to stay at zero clicks in every row, even where the release lands on it: a
    // release without a matching press is not a click.
    const Case cases[] = {
        {"press and release on A", kOnA, kOnA, false, true, true, 1, 0},
        {"down and up in one frame", kOnA, kOnA, true, true, true, 1, 0},
        {"press on the caption label bubbles to A", kOnCaption, kOnA, false, true, true, 1, 0},
        {"press on A, release on B", kOnA, kOnB, false, true, true, 0, 0},
        {"press on A, release outside", kOnA, kEmpty, false, true, true, 0, 0},
        {"press outside, release on A", kEmpty, kOnA, false, true, true, 0, 0},
        {"A not interactable", kOnA, kOnA, false, false, true, 0, 0},
        {"group not interactable", kOnA, kOnA, false, true, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one fixture, so counters, the heard list and both interactable flags are
        // set again for each row; otherwise the disabled rows would leak into later ones.
        clicksA = clicksB = 0;
        heard.clear();
        buttonA->SetInteractable(c.buttonInteractable);
        group->SetInteractable(c.groupInteractable);
        if (c.sameFrame) {
            // Both edges are queued before the single Step, so the press and the release must both
            // be handled within one frame.
            pointer().QueueDown(c.press.x, c.press.y);
            pointer().QueueUp(c.release.x, c.release.y);
            Step();
        } else {
            Down(c.press.x, c.press.y);
            Move(c.release.x, c.release.y);
            Up(c.release.x, c.release.y);
        }
        EXPECT_EQ(clicksA, c.clicksA);
        EXPECT_EQ(clicksB, c.clicksB);
        // Builds the expected list as c.clicksA copies of buttonA: {buttonA} for 1, empty for 0.
        // The pointers are compared by address only.
        EXPECT_EQ(heard, std::vector<Selectable*>(static_cast<size_t>(c.clicksA), buttonA)) << "the event system hears each click";
    }
}

TEST_F(ButtonTest, TheEventSystemHearsAClickAfterTheButtonsOwnHandlersEvenOneThatDestroysIt) {
    std::vector<std::string> order;
    buttonA->OnClick.Subscribe([&] { order.push_back("button"); });
    events->OnClick.Subscribe([&](Selectable& control) { order.push_back("event system: " + control.GetObject().Name()); });
    Tap(kOnA.x, kOnA.y);
    EXPECT_EQ(order, (std::vector<std::string>{"button", "event system: A"}));
    // A click that destroys its own button at once: the event system's subscribers still read it.
    order.clear();
    // The event system's subscriber calls GetObject().Name() on the control after this handler has
    // destroyed it, so the object must stay readable until those subscribers have run. After the
    // tap buttonB must not be used; the test reads only clicksB, which lives in the fixture.
    buttonB->OnClick.Subscribe([&] { app.DestroyNow(buttonB->GetObject()); });
    Tap(kOnB.x, kOnB.y);
    EXPECT_EQ(order, (std::vector<std::string>{"event system: B"}));
    EXPECT_EQ(clicksB, 1);
    // B is destroyed and A is now inactive, so the order list keeps the single entry from B's
    // click.
    buttonA->GetObject().SetActive(false);  // a tap on nothing clickable is no click
    Tap(kOnA.x, kOnA.y);
    EXPECT_EQ(order.size(), 1u);
}

// Moving off the button clears IsPressed but does not drop the press itself: the control that took
// the press is remembered, and coming back before the release makes it pressed again.
TEST_F(ButtonTest, LeavingAndComingBackBeforeReleaseStillClicks) {
    Down(kOnA.x, kOnA.y);
    Move(kEmpty.x, kEmpty.y);
    EXPECT_FALSE(buttonA->IsPressed());
    Move(kOnA.x, kOnA.y);
    EXPECT_TRUE(buttonA->IsPressed());
    Up(kOnA.x, kOnA.y);
    EXPECT_EQ(clicksA, 1);
}

TEST_F(ButtonTest, TintShowsNormalPressedAndDisabledStates) {
    Step();
    EXPECT_EQ(imageA->Tint(), buttonA->NormalColor());
    Down(kOnA.x, kOnA.y);
    EXPECT_EQ(imageA->Tint(), buttonA->PressedColor());
    Up(kOnA.x, kOnA.y);
    EXPECT_EQ(imageA->Tint(), buttonA->NormalColor());
    group->SetInteractable(false);
    // Changing the group involves no pointer event, so a frame has to run before the image shows
    // the disabled tint.
    Step();
    EXPECT_EQ(imageA->Tint(), buttonA->DisabledColor());
}

TEST_F(ButtonTest, RawPointerStillReachesGameCodeOverAButton) {
    pointer().QueueDown(kOnA.x, kOnA.y);
    Step();
    // The UI does not consume the press: game code sees the same edge in the same frame and must
    // ask IsPointerOverUI itself if it wants to ignore it. No release was queued, so A is still
    // the pressed control.
    EXPECT_TRUE(pointer().WentDown());
    EXPECT_TRUE(events->IsPointerOverUI());
    EXPECT_EQ(events->Pressed(), buttonA);
}

TEST_F(ButtonTest, ThrowingHandlerIsLoggedWithTheButtonNamedAndTheFrameGoesOn) {
    buttonA->OnClick.Subscribe([]() -> void { throw Error(ErrorKind::Argument, "handler failed"); });
    Tap(kOnA.x, kOnA.y);
    // The fixture's counting handler shares this event with the throwing one, and its count must
    // still arrive.
    EXPECT_EQ(clicksA, 1);
    EXPECT_EQ(logs.Count(LogLevel::Error, "handler failed"), 1);
    EXPECT_EQ(logs.Count(LogLevel::Error, "A"), 1);
    Tap(kOnB.x, kOnB.y);
    EXPECT_EQ(clicksB, 1);
}

TEST_F(ButtonTest, DestroyedPressedButtonIsForgotten) {
    Down(kOnA.x, kOnA.y);
    // Destroys the button between press and release. The event system has to drop its pressed
    // pointer, or the release would act on a dead control; from here on buttonA must not be
    // dereferenced.
    app.DestroyNow(buttonA->GetObject());
    Up(kOnA.x, kOnA.y);
    EXPECT_EQ(events->Pressed(), nullptr);
    EXPECT_EQ(clicksA, 0);
}
