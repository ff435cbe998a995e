// WindowView: the render-phase hook and the renderer's device switch.
#include "engine/platform/WindowView.h"

#include <memory>

#include "engine/platform/Window.h"
#include "engine/render/RecordingDevice.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"

namespace Engine {

WindowView::WindowView(App& app) : app_(app) {
    app.AddPhaseHook(Phase::Render, [this] { Render(); });
}

void WindowView::Show(Window& window) {
    if (window_ == &window) return;
    window.MakeCurrent();
    app_.GetService<Renderer>().AttachGl();
    window_ = &window;
}

void WindowView::Detach() {
    if (!window_) return;
    window_->MakeCurrent();
    app_.GetService<Renderer>().UseDevice(std::make_unique<RecordingDevice>());
    window_ = nullptr;
}

void WindowView::Render() {
    Renderer& renderer = app_.GetService<Renderer>();
    if (window_) {
        Vec2i pixels = window_->DrawableSize();
        renderer.RenderFrame(pixels.x, pixels.y);
    } else {
        Screen& screen = app_.GetService<Screen>();
        renderer.RenderFrame(screen.Width(), screen.Height());
    }
}

}  // namespace Engine
