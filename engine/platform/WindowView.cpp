// WindowView: the input-phase size hand-over, the render-phase hook and the renderer's device switch.
#include "engine/platform/WindowView.h"

#include <memory>

#include "engine/platform/Window.h"
#include "engine/render/RecordingDevice.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"

namespace Engine {

namespace {
bool Drawable(Vec2i pixels) { return pixels.x > 0 && pixels.y > 0; }
}  // namespace

WindowView::WindowView(App& app) : app_(app) {
    app.AddPhaseHook(Phase::Input, [this] { ApplySize(); });
    app.AddPhaseHook(Phase::Render, [this] { Render(); });
}

void WindowView::Show(Window& window) {
    if (window_ == &window) return;
    window.MakeCurrent();
    app_.GetService<Renderer>().AttachGl();
    window_ = &window;
    drawable_ = window.DrawableSize();
    ApplySize();  // what loads before the first frame sees the window's size too
}

void WindowView::Detach() {
    if (!window_) return;
    window_->MakeCurrent();
    app_.GetService<Renderer>().UseDevice(std::make_unique<RecordingDevice>());
    window_ = nullptr;
}

void WindowView::ApplySize() {
    // Before any update, so components, cameras and the canvas all see one size for the whole frame.
    if (!window_ || !Drawable(drawable_)) return;
    Screen& screen = app_.GetService<Screen>();
    if (screen.Width() != drawable_.x || screen.Height() != drawable_.y) screen.SetSize(drawable_.x, drawable_.y);
}

void WindowView::Render() {
    Renderer& renderer = app_.GetService<Renderer>();
    if (window_) {
        if (Drawable(drawable_)) renderer.RenderFrame(drawable_.x, drawable_.y);
    } else {
        Screen& screen = app_.GetService<Screen>();
        renderer.RenderFrame(screen.Width(), screen.Height());
    }
}

}  // namespace Engine
