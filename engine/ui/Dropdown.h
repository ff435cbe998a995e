// Dropdown: a list of text options with a selected index. Pressing it opens a list over the
// whole canvas (a transparent blocker behind it closes the list when pressed); picking an entry
// sets the value and raises OnValueChanged with the index. Long lists clip and scroll by drag.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Signal.h"
#include "engine/ui/Selectable.h"

namespace Engine {

class Object;
class TextLabel;
struct UiHandler;

/// A dropdown control.
class Dropdown : public Selectable {
public:
    /// Raised with the new index whenever the value changes through SetValue or a pick.
    Signal<int> OnValueChanged;
    /// Subscribes a handler resolved from data (one int or no argument).
    void AddHandler(const UiHandler& handler);

    const std::vector<std::string>& Options() const { return options_; }
    /// Replaces the options; the value is kept inside the new range.
    void SetOptions(std::vector<std::string> options);
    void AddOptions(const std::vector<std::string>& options);
    void ClearOptions();

    /// Index of the selected option (0 when there are none).
    int Value() const { return value_; }
    /// Selects an option (clamped to the options); raises OnValueChanged when it changed.
    void SetValue(int index);
    /// Selects an option without raising OnValueChanged.
    void SetValueWithoutNotify(int index);

    /// The label that shows the selected option (by default the first label below the dropdown).
    TextLabel* CaptionText() const { return caption_.Get(); }
    void SetCaptionText(TextLabel* label);

    /// Height of one entry of the open list and the list's largest height, canvas units.
    float ItemHeight() const { return itemHeight_; }
    void SetItemHeight(float h) { itemHeight_ = h; }
    float ListMaxHeight() const { return listMaxHeight_; }
    void SetListMaxHeight(float h) { listMaxHeight_ = h; }
    float ItemFontSize() const { return itemFontSize_; }
    void SetItemFontSize(float s) { itemFontSize_ = s; }

    /// True while the list is open.
    bool IsExpanded() const { return static_cast<bool>(list_); }
    /// Opens the list over the canvas.
    void Show();
    /// Closes the list.
    void Hide();
    /// The open list's root object, or nullptr.
    Object* ListObject() const { return list_.Get(); }
    /// The entry object of option `index` in the open list, or nullptr.
    Object* ItemObject(int index) const;

    void OnPointerClick() override;
    void OnCreate() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Pick(int index);
    void RefreshShownValue();
    int Clamp(int index) const;

    std::vector<std::string> options_;
    int value_ = 0;
    Ref<TextLabel> caption_;
    Ref<Object> blocker_, list_;
    std::vector<Ref<Object>> items_;
    float itemHeight_ = 90;
    float listMaxHeight_ = 900;
    float itemFontSize_ = 40;
};

}  // namespace Engine
