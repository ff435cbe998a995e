// Dropdown: the open list is built from plain canvas parts (images, labels, buttons, a clip and
// a scroll area) as the last children of the canvas, so it draws over everything else.
#include "engine/ui/Dropdown.h"

#include <algorithm>

#include "engine/core/App.h"
#include "engine/core/Error.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/HandlerRegistry.h"
#include "engine/ui/ScrollArea.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UiImage.h"

namespace Engine {

namespace {
constexpr Rgba kListColor{0.97f, 0.97f, 0.97f, 1};
constexpr Rgba kItemColor{1, 1, 1, 1};
constexpr Rgba kSelectedColor{0.80f, 0.88f, 1.0f, 1};
constexpr Rgba kItemTextColor{0.1f, 0.1f, 0.1f, 1};

Canvas& RootCanvasOf(Object& obj) {
    Canvas* found = nullptr;
    // The walk goes on past the first canvas found, so the outermost one wins and the open list is
    // not confined to a nested canvas.
    for (Object* o = &obj; o; o = o->Parent())
        if (Canvas* c = o->GetComponent<Canvas>()) found = c;
    if (!found)
        throw Error(ErrorKind::MissingObject, "Dropdown '" + obj.Path() + "' is not under a canvas: put it below an object with a Canvas");
    return *found;
}
}  // namespace

void Dropdown::AddHandler(const UiHandler& handler) {
    UiHandler h = handler;
    OnValueChanged.Subscribe(handler.target.Get(), [h](int index) { h.Invoke(index); });
}

int Dropdown::Clamp(int index) const {
    // With no options the upper bound would be -1, below the lower bound, which std::clamp does
    // not allow.
    if (options_.empty()) return 0;
    return std::clamp(index, 0, static_cast<int>(options_.size()) - 1);
}

void Dropdown::SetOptions(std::vector<std::string> options) {
    options_ = std::move(options);
    // Moves a value past the new end back without raising OnValueChanged: value 4 with three new
    // options becomes 2.
    value_ = Clamp(value_);
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& options) {
    options_.insert(options_.end(), options.begin(), options.end());
    value_ = Clamp(value_);
    RefreshShownValue();
}

void Dropdown::ClearOptions() {
    options_.clear();
    value_ = 0;
    RefreshShownValue();
}

void Dropdown::SetValueWithoutNotify(int index) {
    value_ = Clamp(index);
    RefreshShownValue();
}

void Dropdown::SetValue(int index) {
    int clamped = Clamp(index);
    // Compared after clamping, so SetValue(9) on three options with value 2 already selected
    // raises nothing.
    if (clamped == value_) return;
    // The value and caption change before the event is raised, so handlers already see the new
    // selection.
    value_ = clamped;
    RefreshShownValue();
    App* app = App::Current();
    if (app) app->Guard(*this, "OnValueChanged", [&] { OnValueChanged.Raise(value_); });
    else OnValueChanged.Raise(value_);
}

void Dropdown::SetCaptionText(TextLabel* label) {
    caption_ = label;
    RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
    // The index is in range because every change of the options or the value clamps or resets it
    // first.
    if (TextLabel* label = caption_.Get()) label->SetText(options_.empty() ? std::string() : options_[static_cast<size_t>(value_)]);
}

void Dropdown::OnCreate() {
    Selectable::OnCreate();
    // A caption set before creation is kept; the search only fills an empty one.
    if (!caption_) caption_ = GetObject().GetComponentInChildren<TextLabel>(true);
    RefreshShownValue();
}

void Dropdown::OnPointerClick() {
    if (IsExpanded()) Hide();
    else Show();
}

Object* Dropdown::ItemObject(int index) const {
    if (index < 0 || index >= static_cast<int>(items_.size())) return nullptr;
    return items_[static_cast<size_t>(index)].Get();
}

// The list is a snapshot: options or values changed while it is open show up only the next time it
// opens. Show does nothing when the list is already open or there are no options.
void Dropdown::Show() {
    if (IsExpanded() || !IsInteractable() || options_.empty()) return;
    App& app = *App::Current();
    Canvas& canvas = RootCanvasOf(GetObject());
    Object& canvasObj = canvas.GetObject();

    // Created before the list, so the list is the later sibling: it draws over the blocker and is
    // hit first, while presses elsewhere reach the blocker.
    Object& blocker = CreateUiObject(app, "Blocker", &canvasObj);
    RectOf(blocker).SetAnchors({0, 0}, {1, 1});
    RectOf(blocker).SetSizeDelta({0, 0});
    // The image is invisible but still needed, since pointer hits are found through graphics.
    blocker.AddComponent<UiImage>().SetColor(Rgba::Clear());
    blocker.AddComponent<Button>().OnClick.Subscribe(this, &Dropdown::Hide);
    blocker_ = &blocker;

    // The list hangs under the dropdown, or sits above it when it would leave the screen.
    auto corners = RectOf(GetObject()).GetWorldCorners();
    const float scale = canvas.ScaleFactor();
    // World corners are in pixels, while sizes are set in canvas units.
    const float width = (corners[3].x - corners[0].x) / scale;
    const float contentHeight = itemHeight_ * static_cast<float>(options_.size());
    const float height = std::min(contentHeight, listMaxHeight_);
    Object& list = CreateUiObject(app, "Dropdown List", &canvasObj);
    RectTransform& listRect = RectOf(list);
    // With scale 2 and five entries of 90, the list is 450 units or 900 pixels high; a dropdown
    // whose bottom edge is at pixel 700 would put it at -200, so it opens above.
    bool below = corners[0].y - height * scale >= 0;
    // The pivot is the list corner that touches the dropdown: its top-left at the dropdown's
    // bottom edge, or its bottom-left at the top edge.
    listRect.SetPivot(below ? Vec2{0, 1} : Vec2{0, 0});
    listRect.SetSizeDelta({width, height});
    listRect.SetPosition(below ? corners[0] : corners[1]);
    list.AddComponent<UiImage>().SetColor(kListColor);
    list.AddComponent<UiClip>();
    list.AddComponent<ScrollArea>();
    list_ = &list;

    Object& content = CreateUiObject(app, "Content", &list);
    RectTransform& contentRect = RectOf(content);
    // Content hangs from the list's top edge at full width and keeps its full height; the clip
    // hides what exceeds the list.
    contentRect.SetAnchors({0, 1}, {1, 1});
    contentRect.SetPivot({0.5f, 1});
    contentRect.SetSizeDelta({0, contentHeight});
    contentRect.SetAnchoredPosition({0, 0});

    items_.clear();
    for (size_t i = 0; i < options_.size(); ++i) {
        Object& item = CreateUiObject(app, "Item " + std::to_string(i), &content);
        RectTransform& r = RectOf(item);
        r.SetAnchors({0, 1}, {1, 1});
        r.SetPivot({0.5f, 1});
        r.SetSizeDelta({0, itemHeight_});
        // Y points up, so entries go down in negative steps: with a height of 90, entry 2 starts
        // at -180.
        r.SetAnchoredPosition({0, -itemHeight_ * static_cast<float>(i)});
        item.AddComponent<UiImage>().SetColor(static_cast<int>(i) == value_ ? kSelectedColor : kItemColor);
        const int index = static_cast<int>(i);
        // The index is captured by value, so each entry keeps its own number after the loop ends.
        item.AddComponent<Button>().OnClick.Subscribe(this, [this, index] { Pick(index); });

        Object& labelObj = CreateUiObject(app, "Item Label", &item);
        RectTransform& lr = RectOf(labelObj);
        lr.SetAnchors({0, 0}, {1, 1});
        lr.SetOffsetMin({24, 0});
        lr.SetOffsetMax({-24, 0});
        auto& label = labelObj.AddComponent<TextLabel>();
        label.SetText(options_[i]);
        label.SetFontSize(itemFontSize_);
        label.SetAlignment(TextAlign::MiddleLeft);
        label.SetColor(kItemTextColor);
        // Presses pass through the text to the entry's image, whose object carries the button.
        label.SetRaycastTarget(false);
        items_.emplace_back(&item);
    }
    // Show the selected entry when the list scrolls.
    float selectedTop = itemHeight_ * static_cast<float>(value_);
    // Positive y moves the content up. With 20 entries of 90 in a list 900 high, value 5 scrolls
    // by 450, while value 15 would need 1350 and stops at 900, where the last entry meets the
    // bottom.
    contentRect.SetAnchoredPosition({0, std::clamp(selectedTop, 0.0f, std::max(0.0f, contentHeight - height))});
}

void Dropdown::Hide() {
    // Either part may already be gone or on its way out, for example when the canvas is being
    // destroyed, so each is checked. A repeated call finds empty references and does nothing.
    for (Ref<Object>* part : {&list_, &blocker_})
        if (Object* o = part->Get(); o && !o->IsDestroying()) {
            o->SetActive(false);  // gone from ray casts and drawing at once; destroyed at frame end
            if (App* app = App::Current()) app->Destroy(*o);
        }
    // Cleared at once, although the objects last until the frame ends, so IsExpanded is false
    // immediately and Show can open a new list in the same frame.
    list_ = nullptr;
    blocker_ = nullptr;
    items_.clear();
}

void Dropdown::Pick(int index) {
    // Closing comes first so that OnValueChanged handlers find the dropdown closed and may open it
    // again.
    Hide();
    SetValue(index);
}

void Dropdown::OnDisable() {
    Selectable::OnDisable();
    // The list and blocker are children of the canvas, not of the dropdown, so they would stay on
    // screen if not closed here.
    Hide();
}

void Dropdown::OnDestroy() { Hide(); }

}  // namespace Engine
