// The UI gallery: a fading panel, images with each fill mode, labels at the canvas corners,
// CenterButton at the centre and a dropdown. Handlers go through the by-name binding.
#include "UiGallery.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/ui/HandlerRegistry.h"
#include "engine/ui/RectTransform.h"

using namespace Engine;

namespace GalleryFixture {

// Builds a sample scene in code and wires its button and dropdown to recording components, so that
// tests can see what was triggered. Handler names are registered first, then the canvas, panel and
// elements are created, and finally the handlers are resolved from a target path and a method
// name. The returned struct holds plain pointers to objects and components that live in the App,
// so they are of use only while the scene exists. A click both counts and logs, which gives a test
// two ways to observe it.
void ClickLogger::Click() {
    ++clicks;
    Log::Info("button clicked");
}

void RegisterGalleryHandlers() {
    RegisterHandler<ClickLogger>("Click", &ClickLogger::Click);
    // Select takes the chosen index, so its parameter type is given as a second template argument.
    RegisterHandler<ValueRecorder, int>("Select", &ValueRecorder::Select);
}

namespace {
// The size is added to the span of the anchors: (0, 0) with anchors (0, 0) to (1, 1) fills the
// parent, while with both anchors on one point it is the element's own size.
Object& Ui(App& app, const char* name, Object& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 pos, Vec2 size) {
    Object& o = CreateUiObject(app, name, &parent);
    RectTransform& r = RectOf(o);
    r.SetAnchors(anchorMin, anchorMax);
    r.SetPivot(pivot);
    r.SetSizeDelta(size);
    r.SetAnchoredPosition(pos);
    return o;
}
}  // namespace

Gallery BuildGallery(App& app) {
    // The names must be registered before the ResolveHandler calls further down look for Click and
    // Select.
    RegisterGalleryHandlers();
    Gallery g;
    Object& canvasObj = CreateUiObject(app, "Canvas");
    g.canvas = &canvasObj.AddComponent<Canvas>();

    // A panel that covers the canvas and fades through its group.
    Object& panel = Ui(app, "Panel", canvasObj, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    panel.AddComponent<UiImage>().SetColor({0.1f, 0.1f, 0.2f, 0.6f});
    g.panel = &panel;
    g.panelGroup = &panel.AddComponent<CanvasGroup>();

    // One image per fill mode, in a row across the upper middle.
    const FillMethod methods[] = {FillMethod::None, FillMethod::Horizontal, FillMethod::Vertical, FillMethod::Radial};
    const char* names[] = {"FillNone", "FillHorizontal", "FillVertical", "FillRadial"};
    for (int i = 0; i < 4; ++i) {
        // The centres are at x -360, -120, 120 and 360, which leaves gaps of 40 between images 200
        // wide.
        Object& o = Ui(app, names[i], panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f},
                       {-360.0f + 240.0f * static_cast<float>(i), 500}, {200, 200});
        auto& img = o.AddComponent<UiImage>();
        img.SetColor({0.9f, 0.5f, 0.2f, 1});
        img.SetFill(methods[i]);
        img.SetFillAmount(0.65f);
        // The order of the methods array becomes the order of fills, so callers can pick an image
        // by its index.
        g.fills.push_back(&img);
    }

    // Labels pinned to the four corners.
    struct Corner { const char* name; Vec2 anchor; TextAlign align; const char* text; };
    const Corner corners[] = {
        {"LowerLeft", {0, 0}, TextAlign::LowerLeft, "Уровень 1"},
        {"UpperLeft", {0, 1}, TextAlign::UpperLeft, "Level 12"},
        {"UpperRight", {1, 1}, TextAlign::UpperRight, "<b>x3</b>"},
        {"LowerRight", {1, 0}, TextAlign::LowerRight, "0123456789"},
    };
    for (const Corner& c : corners) {
        // The corner serves as both anchors and as pivot, so the label's own corner sits on the
        // panel's corner and the label extends inwards. UpperRight, for example, lies 400 to the
        // left and 80 down from the top-right corner.
        Object& o = Ui(app, c.name, panel, c.anchor, c.anchor, c.anchor, {0, 0}, {400, 80});
        auto& label = o.AddComponent<TextLabel>();
        label.SetText(c.text);
        label.SetAlignment(c.align);
        label.SetFontSize(48);
        g.corners.push_back(&label);
    }

    // CenterButton, bound by name to the logger.
    Object& button = Ui(app, "CenterButton", panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {360, 140});
    button.AddComponent<UiImage>().SetColor({0.2f, 0.6f, 0.3f, 1});
    g.centerButton = &button.AddComponent<Button>();
    Object& caption = Ui(app, "Label", button, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    caption.AddComponent<TextLabel>().SetText("Press");
    // Logic sits directly under the canvas because both handlers name it by the path Canvas/Logic;
    // renaming or moving either object means changing those paths too.
    Object& logic = CreateUiObject(app, "Logic", &canvasObj);
    g.logger = &logic.AddComponent<ClickLogger>();
    g.recorder = &logic.AddComponent<ValueRecorder>();
    // This comes after the logger was added to Logic, so the target and its component are in place
    // when the name is resolved.
    g.centerButton->AddHandler(ResolveHandler(canvasObj, {{"target", "Canvas/Logic"}, {"method", "Click"}}, "UIGallery"));

    // A dropdown under the button.
    Object& dd = Ui(app, "Dropdown", panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -300}, {500, 100});
    dd.AddComponent<UiImage>();
    Object& ddLabel = Ui(app, "Label", dd, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto& ddText = ddLabel.AddComponent<TextLabel>();
    ddText.SetColor(Rgba::Black());
    g.dropdown = &dd.AddComponent<Dropdown>();
    g.dropdown->SetOptions({"Level 1", "Level 2", "Level 3"});
    // The recorder is bound after the options are set, so filling the list can not leave an entry
    // in its values.
    g.dropdown->AddHandler(ResolveHandler(canvasObj, {{"target", "Canvas/Logic"}, {"method", "Select"}}, "UIGallery"));
    return g;
}

}  // namespace GalleryFixture
