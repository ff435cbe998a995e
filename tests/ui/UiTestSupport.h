// Shared set-up of the UI tests: a headless App with a screen, a canvas, element builders and
// pointer helpers that go through the real Pointer and EventSystem.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/input/Pointer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiService.h"

namespace UiTesting {

class UiTest : public ::testing::Test {
protected:
    UiTest() {
        app.Logs().Attach(&logs);
        events = &app.GetService<Engine::EventSystem>();
    }
    ~UiTest() override { app.Logs().Detach(&logs); }

    Engine::UiService& ui() { return app.GetService<Engine::UiService>(); }
    Engine::Pointer& pointer() { return app.GetService<Engine::Pointer>(); }

    /// A canvas laid out for a screen of `w` × `h` pixels.
    Engine::Canvas& MakeCanvas(int w = 1080, int h = 1920, float match = 0, const char* name = "Canvas") {
        ui().SetScreen(w, h);
        Engine::Object& o = Engine::CreateUiObject(app, name);
        auto& c = o.AddComponent<Engine::Canvas>();
        c.SetMatchWidthOrHeight(match);
        return c;
    }

    /// An element under `parent` with the given placement.
    Engine::Object& Element(const char* name, Engine::Object& parent, Engine::Vec2 anchorMin, Engine::Vec2 anchorMax,
                            Engine::Vec2 pivot, Engine::Vec2 pos, Engine::Vec2 size) {
        Engine::Object& o = Engine::CreateUiObject(app, name, &parent);
        Engine::RectTransform& r = Engine::RectOf(o);
        r.SetAnchors(anchorMin, anchorMax);
        r.SetPivot(pivot);
        r.SetSizeDelta(size);
        r.SetAnchoredPosition(pos);
        return o;
    }
    /// A centred element at an offset from the parent's centre.
    Engine::Object& Centered(const char* name, Engine::Object& parent, Engine::Vec2 pos, Engine::Vec2 size) {
        return Element(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
    }

    void Step() { app.Step(1 / 60.0f, 1 / 60.0f); }
    void Down(float x, float y) { pointer().QueueDown(x, y); Step(); }
    void Move(float x, float y) { pointer().QueueMove(x, y); Step(); }
    void Up(float x, float y) { pointer().QueueUp(x, y); Step(); }
    void Tap(float x, float y) {
        Down(x, y);
        Up(x, y);
    }

    Engine::App app;
    Engine::CaptureLogSink logs;
    Engine::EventSystem* events = nullptr;
};

}  // namespace UiTesting
