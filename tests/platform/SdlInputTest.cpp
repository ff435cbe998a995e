// SdlInput: mouse and finger events become primary-pointer events in bottom-left drawable pixels.
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/core/App.h"
#include "engine/input/Pointer.h"
#include "engine/platform/SdlInput.h"

using namespace Engine;

namespace {

// The event starts zeroed, so fields not set here are 0. Passing SDL_TOUCH_MOUSEID as `which`
// marks a mouse event that SDL made from a touch.
SDL_Event MouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}
SDL_Event MouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}
// Unlike mouse events, x and y are fractions of the window from 0 to 1, with y growing downwards.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID touch = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

class SdlInputFixture : public testing::Test {
protected:
    // Members are built in declaration order: app_ first, then the reference to its Pointer, then
    // the input that writes to it. Reordering the fields would break this.
    SdlInputFixture() : pointer_(app_.GetService<Pointer>()), input_(pointer_) {
        input_.SetSizes({540, 960}, {1080, 1920});  // a 2× high-DPI screen
    }
    // Handles all the events before a single Step, so events in one call share a frame and the
    // checks that follow see that frame's WentDown and WentUp.
    void Frame(std::initializer_list<SDL_Event> events) {
        for (const auto& e : events) input_.Handle(e);
        app_.Step(1 / 60.f, 1 / 60.f);
    }
    App app_;
    Pointer& pointer_;
    SdlInput input_;
};

TEST_F(SdlInputFixture, MouseCoordinatesAreFlippedAndScaledToDrawablePixels) {
    // A mouse position is taken at its pixel's centre, then scaled and flipped: x = (0 + 0.5) * 2
    // = 1, y = (960 - 0.5) * 2 = 1919.
    EXPECT_EQ(input_.FromMouse(0, 0), Vec2(1, 1919)) << "top-left pixel centre";
    EXPECT_EQ(input_.FromMouse(539, 959), Vec2(1079, 1)) << "bottom-right pixel centre";
    // Fractions get no half-pixel shift: x = 0.5 * 1080 = 540, y = (1 - 0.25) * 1920 = 1440.
    EXPECT_EQ(input_.FromFinger(0.5f, 0.25f), Vec2(540, 1440));
    input_.SetSizes({540, 960}, {540, 960});
    // At scale 1 the half pixel stays visible: 100 + 0.5 = 100.5 and 960 - 900.5 = 59.5.
    EXPECT_EQ(input_.FromMouse(100, 900), Vec2(100.5f, 59.5f));
}

TEST_F(SdlInputFixture, LeftMouseButtonIsThePrimaryPointer) {
    Frame({MouseMotion(10, 10)});
    EXPECT_FALSE(pointer_.IsHeld());
    EXPECT_EQ(pointer_.Position(), input_.FromMouse(10, 10)) << "the pointer follows an unpressed mouse";
    Frame({MouseButton(SDL_MOUSEBUTTONDOWN, 20, 30)});
    EXPECT_TRUE(pointer_.WentDown());
    // Motion and release fall in one frame; the position must be that of the release, the later
    // event.
    Frame({MouseMotion(25, 35), MouseButton(SDL_MOUSEBUTTONUP, 40, 50)});
    EXPECT_TRUE(pointer_.WentUp());
    EXPECT_EQ(pointer_.Position(), input_.FromMouse(40, 50));
}

TEST_F(SdlInputFixture, OtherButtonsAndTouchSynthesisedMouseEventsAreIgnored) {
    // SDL can report one touch as a mouse event too, and one click as a finger too. Without the
    // filter on both marker ids, a single press could be counted twice.
    Frame({MouseButton(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_RIGHT),
           MouseButton(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
           Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID)});
    EXPECT_FALSE(pointer_.WentDown());
    EXPECT_FALSE(pointer_.IsHeld());
}

TEST_F(SdlInputFixture, TheFirstFingerOwnsThePointerUntilItLifts) {
    Frame({Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f)});
    EXPECT_TRUE(pointer_.WentDown());
    EXPECT_EQ(pointer_.Position(), Vec2(540, 1440));
    // Finger 7 holds the pointer, so of these four events just its own motion may count, moving it
    // to (540, 960).
    Frame({Finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f), Finger(SDL_FINGERMOTION, 8, 0.2f, 0.2f),
           MouseButton(SDL_MOUSEBUTTONDOWN, 3, 3), Finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f)});
    EXPECT_FALSE(pointer_.WentDown()) << "a second finger or the mouse does not press again";
    EXPECT_EQ(pointer_.Position(), Vec2(540, 960));
    Frame({Finger(SDL_FINGERUP, 8, 0.2f, 0.2f)});
    EXPECT_TRUE(pointer_.IsHeld()) << "the second finger lifting does not release";
    // The lifting finger's own position is used: 0.75 * 1080 = 810 and (1 - 0.5) * 1920 = 960.
    Frame({Finger(SDL_FINGERUP, 7, 0.75f, 0.5f)});
    EXPECT_TRUE(pointer_.WentUp());
    EXPECT_EQ(pointer_.Position(), Vec2(810, 960));
}

TEST_F(SdlInputFixture, CancelReleasesAHeldPointerWhereItIs) {
    Frame({MouseButton(SDL_MOUSEBUTTONDOWN, 20, 30)});
    input_.Cancel();
    // An empty frame is enough for the release to show, since Cancel has already queued it.
    Frame({});
    EXPECT_TRUE(pointer_.WentUp());
    EXPECT_EQ(pointer_.Position(), input_.FromMouse(20, 30));
    // Cancelling with nothing held must do nothing, and the late button-up that follows must not
    // give a second release.
    input_.Cancel();
    Frame({MouseButton(SDL_MOUSEBUTTONUP, 20, 30)});
    EXPECT_FALSE(pointer_.WentUp()) << "nothing was held any more";
}

}  // namespace
