// Window, GL context and game loop under a real display (Xvfb on machines without a screen).
// Every case skips, with the reason, when no display can be had.
#include <gtest/gtest.h>

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "engine/audio/Audio.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/App.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/input/Pointer.h"
#include "engine/platform/GameLoop.h"
#include "engine/platform/Window.h"
#include "engine/platform/WindowView.h"
#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/Image.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Outline.h"
#include "engine/render/Quality.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"

using namespace Engine;

namespace {

/// Logs every OnPause it receives.
class PauseRecorder : public Component {
public:
    // Keeps the calls in order, so comparing the whole list also catches a repeated or missing
    // call.
    void OnPause(bool paused) override { calls.push_back(paused); }
    std::vector<bool> calls;
};

/// Logs the Screen's size and the main camera's aspect as every update of a frame sees them.
class ScreenReader : public Component {
public:
    // Reads the size and the projection during the update itself, which shows whether a resize
    // arrived before it. Needs a main camera in the app.
    void OnUpdate(float) override {
        const Screen& screen = App::Current()->GetService<Screen>();
        sizes.push_back({screen.Width(), screen.Height()});
        const Mat4 projection = Camera::Main().ProjectionMatrix();
        // In a perspective matrix At(0, 0) is At(1, 1) divided by the aspect, so the field of view
        // cancels out: a 96 by 40 screen gives 2.4.
        aspects.push_back(projection.At(1, 1) / projection.At(0, 0));
    }
    std::vector<Vec2i> sizes;
    std::vector<float> aspects;
};

// Builds a window event carrying the window's own id, ready to be handed to GameLoop::Handle or
// pushed on SDL's queue.
SDL_Event WindowEvent(const Window& w, SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = w.Id();
    e.window.event = static_cast<Uint8>(id);
    return e;
}

// Fixture with a hidden 64 by 48 GL window, an App and a component that records pauses. If no
// window can be made the test is skipped before the App exists, leaving app_ and pauses_ null.
class WithWindow : public testing::Test {
protected:
    void SetUp() override {
        std::string why;
        window_ = GlContext::TryCreateHidden(64, 48, why);
        if (!window_) GTEST_SKIP() << "no GL window can be had: " << why;
        app_ = std::make_unique<App>();  // made after the window, so it dies while GL is still there
        pauses_ = &app_->CreateObject("Recorder").AddComponent<PauseRecorder>();
    }
    // Destroys the App while window_ still holds its GL context. After a skip app_ is null and the
    // reset does nothing.
    void TearDown() override { app_.reset(); }

    std::unique_ptr<Window> window_;
    std::unique_ptr<App> app_;
    // Owned by the App's "Recorder" object, so it must not be used once app_ is reset.
    PauseRecorder* pauses_ = nullptr;
};

TEST_F(WithWindow, AHiddenWindowHasACurrentGl33CoreContext) {
    // The version is written as major * 10 + minor: 3.3 is 33.
    EXPECT_GE(window_->GlVersion(), 33);
    EXPECT_FALSE(window_->GlRenderer().empty());
    GLint profile = 0;
    // Works because creating the window left its context current on this thread.
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT);
    EXPECT_EQ(window_->Size(), Vec2i(64, 48));
    EXPECT_EQ(window_->DrawableSize(), Vec2i(64, 48));
}

TEST_F(WithWindow, EachFrameIsRenderedThroughGlAtTheDrawableSize) {
    GameLoop loop(*app_, *window_);
    loop.RunFrame(1 / 60.f, 1 / 60.f);
    auto& renderer = app_->GetService<Renderer>();
    EXPECT_STREQ(renderer.Device().Name(), "gl");
    Image frame;
    // A hidden window's frame can be read back without calling KeepFrames.
    ASSERT_TRUE(renderer.ReadLastFrame(frame));
    EXPECT_EQ(frame.width, 64);
    EXPECT_EQ(frame.height, 48);
    EXPECT_EQ(app_->GetService<Screen>().Width(), 64);
    EXPECT_EQ(app_->GetService<Screen>().Height(), 48);
    // With no camera the frame is the clear colour: not black, so GL really drew.
    EXPECT_GT(frame.pixels[2], 100);
}

TEST_F(WithWindow, DetachingFreesGlAndFallsBackToRecording) {
    auto& view = app_->GetService<WindowView>();
    view.Show(*window_);
    app_->Step(1 / 60.f, 1 / 60.f);
    // Detaches while both the window and the App are alive, so the renderer has to change device
    // in the middle of a run, not at shutdown.
    view.Detach();
    EXPECT_EQ(view.Shown(), nullptr);
    EXPECT_STREQ(app_->GetService<Renderer>().Device().Name(), "recording");
    app_->Step(1 / 60.f, 1 / 60.f);  // renders headless at the Screen's size
    EXPECT_EQ(app_->GetService<Screen>().Width(), 64);
}

TEST_F(WithWindow, AResizeReachesTheScreenBeforeTheUpdatesOfItsFrame) {
    Object& eye = app_->CreateObject("Eye");
    // ScreenReader asks for Camera::Main(), so this flag must be set before the first frame.
    eye.AddComponent<Camera>().main = true;
    auto& reader = eye.AddComponent<ScreenReader>();
    GameLoop loop(*app_, *window_);
    loop.RunFrame(1 / 60.f, 1 / 60.f);
    SDL_SetWindowSize(window_->Handle(), 96, 40);
    // Stops here if the window did not take the new size, since the checks below would then prove
    // nothing about the loop.
    ASSERT_EQ(window_->DrawableSize(), Vec2i(96, 40));
    // The event is handed over directly, so the test does not wait for SDL to deliver one.
    loop.Handle(WindowEvent(*window_, SDL_WINDOWEVENT_SIZE_CHANGED));
    loop.RunFrame(1 / 60.f, 1 / 60.f);
    // One update for each RunFrame; the assert also guards the indexing below.
    ASSERT_EQ(reader.sizes.size(), 2u);
    EXPECT_EQ(reader.sizes[0], Vec2i(64, 48));
    EXPECT_EQ(reader.sizes[1], Vec2i(96, 40)) << "the resize frame's updates see the new size";
    EXPECT_NEAR(reader.aspects[1], 96.f / 40.f, 1e-4f) << "and the camera builds its matrices from it";
    Image frame;
    ASSERT_TRUE(app_->GetService<Renderer>().ReadLastFrame(frame));
    EXPECT_EQ(frame.width, 96) << "the frame is drawn at the same size";
    EXPECT_EQ(frame.height, 40);
}

TEST_F(WithWindow, MinimisedFramesDrawNothingAndKeepTheScreensSize) {
    CaptureLogSink logs;
    app_->Logs().Attach(&logs);
    auto& view = app_->GetService<WindowView>();
    auto& renderer = app_->GetService<Renderer>();
    view.Show(*window_);
    app_->Step(1 / 60.f, 1 / 60.f);
    // Baseline taken after one normal frame; the counter keeps growing, so equality later means
    // that no call was added.
    const uint64_t submitted = renderer.Device().Counters().calls;
    view.DrawableResized({0, 0});  // what some systems report for a minimised window
    app_->Step(1 / 60.f, 1 / 60.f);
    app_->Step(1 / 60.f, 1 / 60.f);
    EXPECT_EQ(renderer.Device().Counters().calls, submitted) << "nothing was submitted";
    // The Screen keeps its last real size instead of taking 0 by 0, which would leave the camera
    // without a valid aspect.
    EXPECT_EQ(app_->GetService<Screen>().Width(), 64);
    EXPECT_EQ(app_->GetService<Screen>().Height(), 48);
    view.DrawableResized({64, 48});
    app_->Step(1 / 60.f, 1 / 60.f);
    EXPECT_GT(renderer.Device().Counters().calls, submitted) << "drawing resumes once it has a size again";
    EXPECT_EQ(logs.Count(LogLevel::Error), 0);
    app_->Logs().Detach(&logs);
}

// Two bodies with a bright rim under a dark one (the outline layers use the stencil), overlapping
// in depth, behind a see-through pane, drawn into `window` with the 3D pass at `resolutionScale`;
// with `keep` the frame is kept to read.
bool DrawLayeredScene(Window& window, float resolutionScale, bool keep, Image& frame) {
    // Each window has its own GL context, so the right one must be current before the App creates
    // its GL resources. The App is local and is destroyed on return, while that context is still
    // current.
    window.MakeCurrent();
    App app;
    QualityLevel level;
    level.resolutionScale = resolutionScale;
    // With a single level in the list, no other resolution scale can be chosen.
    app.GetService<QualitySettings>().SetLevels({level});
    Object& eye = app.CreateObject("Eye");
    eye.GetTransform().SetPosition({0, 1.5f, -3.2f});
    eye.GetTransform().LookAt({0, 0.9f, 0});
    eye.AddComponent<Camera>().main = true;
    app.CreateObject("Sun").AddComponent<DirectionalLight>().GetTransform().SetEulerAngles({45, 30, 0});
    // Returns the renderer by reference so that a caller can adjust it further; the component
    // belongs to the App and is valid only inside this function.
    auto add = [&](MeshKind kind, Vec3 at, Vec3 size, Rgba color) -> MeshRenderer& {
        Object& o = app.CreateObject("Mesh");
        o.GetTransform().SetPosition(at);
        auto& r = o.AddComponent<MeshRenderer>();
        r.mesh = kind;
        r.size = size;
        r.material = MakeMaterial(color);
        return r;
    };
    add(MeshKind::Plane, {0, 0, 0}, {8, 1, 8}, {0.55f, 0.78f, 0.5f});
    // x also serves as z: the bodies stand at (-0.35, 0, -0.35) and (0.35, 0, 0.35), so the first
    // is nearer the camera and depth decides where they overlap.
    for (float x : {-0.35f, 0.35f}) {
        Object& body = add(MeshKind::Humanoid, {x, 0, x}, {1, 1, 1}, {0.45f, 0.65f, 0.95f}).GetObject();
        // The bright outline is wider, 0.08 against 0.03, so it shows as a rim outside the dark
        // one.
        for (auto [color, width] : {std::pair{Rgba{1, 0.9f, 0.3f}, 0.08f}, std::pair{Rgba{0.1f, 0.1f, 0.12f}, 0.03f}}) {
            Outline& o = body.AddComponent<Outline>();
            o.color = color;
            o.width = width;
        }
    }
    // At z = -1 the pane lies between the camera at z = -3.2 and the bodies. Its alpha of 0.5
    // needs the Alpha blend mode to let them show through.
    add(MeshKind::Box, {0.4f, 1, -1}, {1, 1.2f, 0.02f}, {0.9f, 0.95f, 1, 0.5f}).material->blend = BlendMode::Alpha;
    // Has to be set before the Step that draws the frame to be kept.
    app.GetService<Renderer>().KeepFrames(keep);
    app.GetService<WindowView>().Show(window);
    app.Step(1 / 60.f, 1 / 60.f);
    // Swapping comes before reading on purpose: GL does not preserve the back buffer after a swap,
    // so a shown window's frame is readable only if it was kept.
    window.Swap();
    return app.GetService<Renderer>().ReadLastFrame(frame);
}

// The parameter is the resolution scale of the 3D pass.
class ShownWindow : public testing::TestWithParam<float> {};

TEST_P(ShownWindow, FramesDrawnStraightIntoItMatchOffscreenOnesAndAreReadOnlyWhenKept) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "a shown window needs a display (DISPLAY is unset)";
    std::string why;
    std::unique_ptr<Window> hidden = GlContext::TryCreateHidden(120, 90, why);
    if (!hidden) GTEST_SKIP() << "no GL window can be had: " << why;
    WindowOptions shownOptions;
    // Same size as the hidden window, and fixed, because the two pictures are compared value by
    // value.
    shownOptions.width = 120;
    shownOptions.height = 90;
    shownOptions.resizable = false;
    Window shown(shownOptions);

    const float scale = GetParam();
    Image offscreen, direct;
    // The offscreen picture is the reference; the shown window is then drawn twice, first without
    // and then with keeping.
    ASSERT_TRUE(DrawLayeredScene(*hidden, scale, false, offscreen)) << "a hidden window's frame is drawn offscreen and kept";
    EXPECT_FALSE(DrawLayeredScene(shown, scale, false, direct)) << "a shown window's frame is gone once shown";
    ASSERT_TRUE(DrawLayeredScene(shown, scale, true, direct));
    ASSERT_EQ(direct.width, 120);
    ASSERT_EQ(direct.height, 90);
    ASSERT_EQ(offscreen.width, 120);
    int worst = 0;  // blending may round one level apart in the window's own pixel format
    // The subtraction is done in int, so a difference such as 3 - 5 gives -2 and abs makes it 2
    // without wrapping.
    for (size_t i = 0; i < direct.pixels.size(); ++i) worst = std::max(worst, std::abs(direct.pixels[i] - offscreen.pixels[i]));
    EXPECT_LE(worst, 1) << "depth, rim layers, blending and scaling match the offscreen picture";
}

// Scale 0.5 also covers enlarging the 3D pass to the window. GoogleTest needs a distinct name for
// each value, so another scale below 1 would clash with "Half".
INSTANTIATE_TEST_SUITE_P(ResolutionScales, ShownWindow, testing::Values(1.0f, 0.5f),
                         [](const testing::TestParamInfo<float>& info) { return info.param < 1 ? "Half" : "Full"; });

// One row of the pause table: the events to send, the loop option in force and the calls that must
// result.
struct PauseCase {
    const char* name;
    std::vector<SDL_WindowEventID> events;
    bool pauseWhenUnfocused;
    std::vector<bool> expected;  ///< OnPause calls, in order
};

class WindowPause : public WithWindow, public testing::WithParamInterface<PauseCase> {};

TEST_P(WindowPause, DeliversOnPauseOnlyWhenTheStateChanges) {
    const PauseCase& c = GetParam();
    LoopOptions options;
    options.pauseWhenUnfocused = c.pauseWhenUnfocused;
    GameLoop loop(*app_, *window_, options);
    // No frame is run, so the OnPause calls have to come from Handle itself.
    for (auto id : c.events) loop.Handle(WindowEvent(*window_, id));
    EXPECT_EQ(pauses_->calls, c.expected);
    // The last call tells the final state; an empty list means the loop never paused, and the test
    // for it keeps back() from being called on an empty vector.
    EXPECT_EQ(loop.IsPaused(), !c.expected.empty() && c.expected.back());
}

// Minimised and unfocused are separate reasons to pause. In MinimisedWhileUnfocused, losing focus
// gives true, minimising adds nothing, restoring leaves the window unfocused and so still paused,
// and regaining focus gives false.
INSTANTIATE_TEST_SUITE_P(
    Events, WindowPause,
    testing::Values(
        PauseCase{"MinimiseAndRestore", {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED}, true, {true, false}},
        PauseCase{"FocusLostAndGained", {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED}, true, {true, false}},
        PauseCase{"MinimisedWhileUnfocused",
                  {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED,
                   SDL_WINDOWEVENT_FOCUS_GAINED},
                  true, {true, false}},
        PauseCase{"FocusIgnoredWhenAsked", {SDL_WINDOWEVENT_FOCUS_LOST}, false, {}},
        PauseCase{"ResizeDoesNotPause", {SDL_WINDOWEVENT_SIZE_CHANGED}, true, {}}),
    [](const testing::TestParamInfo<PauseCase>& info) { return std::string(info.param.name); });

TEST_F(WithWindow, PausingPausesAudioToo) {
    GameLoop loop(*app_, *window_);
    auto& audio = app_->GetService<Audio>();
    loop.Handle(WindowEvent(*window_, SDL_WINDOWEVENT_MINIMIZED));
    // Audio was not opened on a device here, so Recorder() is not null and can be asked for its
    // state.
    EXPECT_TRUE(audio.Recorder()->IsPaused());
    loop.Handle(WindowEvent(*window_, SDL_WINDOWEVENT_RESTORED));
    EXPECT_FALSE(audio.Recorder()->IsPaused());
}

TEST_F(WithWindow, LosingFocusReleasesAHeldPointer) {
    LoopOptions options;
    // Frames must go on after the focus is lost, otherwise the release would have no frame to
    // appear in.
    options.pauseWhenUnfocused = false;
    GameLoop loop(*app_, *window_, options);
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 10;
    down.button.y = 10;
    loop.Handle(down);
    // The press reaches the Pointer's state in this frame, so there is something to release.
    loop.RunFrame(1 / 60.f, 1 / 60.f);
    auto& pointer = app_->GetService<Pointer>();
    ASSERT_TRUE(pointer.IsHeld());
    loop.Handle(WindowEvent(*window_, SDL_WINDOWEVENT_FOCUS_LOST));
    loop.RunFrame(1 / 60.f, 1 / 60.f);
    EXPECT_TRUE(pointer.WentUp());
    EXPECT_FALSE(pointer.IsHeld());
}

TEST_F(WithWindow, ClosingTheWindowEndsTheLoopAfterDeliveringPause) {
    SDL_Event close = WindowEvent(*window_, SDL_WINDOWEVENT_CLOSE);
    // Goes through SDL's queue because Run polls events itself. The close is seen before the first
    // frame, so the count is 0.
    SDL_PushEvent(&close);
    uint64_t frames = GameLoop::Run(*app_, *window_);
    EXPECT_EQ(frames, 0u);
    EXPECT_EQ(pauses_->calls, std::vector<bool>{true});
}

TEST_F(WithWindow, AFixedDeltaLoopRunsItsFramesThenPauses) {
    LoopOptions options;
    options.maxFrames = 3;
    // Each frame advances the clock by this amount instead of measured time, which makes the total
    // predictable.
    options.fixedDelta = 0.05f;
    int shown = 0;
    options.afterFrame = [&] { ++shown; };
    EXPECT_EQ(GameLoop::Run(*app_, *window_, options), 3u);
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(app_->Clock().frame, 3u);
    // Widening 0.05f to double does not give exactly 0.05, so the expected sum is built from the
    // same float rather than written as 0.15.
    EXPECT_DOUBLE_EQ(app_->Clock().realTime, 3 * double(0.05f));
    EXPECT_EQ(pauses_->calls, std::vector<bool>{true}) << "a clean exit delivers OnPause(true)";
}

TEST_F(WithWindow, PausedWindowRunsNoFrames) {
    LoopOptions options;
    options.maxFrames = 1;
    GameLoop loop(*app_, *window_, options);
    // Pauses the loop before Run starts, so Run begins in the paused state.
    loop.Handle(WindowEvent(*window_, SDL_WINDOWEVENT_MINIMIZED));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // A paused loop runs no frames and so cannot reach maxFrames; the queued quit is what ends
    // Run.
    SDL_PushEvent(&quit);
    EXPECT_EQ(loop.Run(), 0u);
    EXPECT_EQ(app_->Clock().frame, 0u);
    EXPECT_EQ(pauses_->calls, std::vector<bool>{true}) << "already paused: no second OnPause(true)";
}

}  // namespace
