// A top-most canvas with a translucent strip and the last log lines, kept across scene loads.
#include "app/ConsoleOverlay.h"

#include <string>

#include "engine/core/App.h"
#include "engine/services/DebugConsole.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UiImage.h"

namespace Orvekin::Runner {

using namespace Engine;

namespace {

// Builds an on-screen text view when the debug console signals that it has opened. From then on
// the view works by polling: a component on the canvas root reads the console's lines in each
// update and rewrites the label when the text differs. The component and the label are tied
// together only by a raw pointer, which is set as the last step of the build.
constexpr size_t kShownLines = 10;

/// Refreshes the label from the console's lines once per frame.
class ConsoleOverlayView : public Component {
public:
    // Set by Build as soon as the component exists; OnUpdate uses it without a null check.
    TextLabel* label = nullptr;
    void OnUpdate(float) override {
        const auto& lines = App::Current()->GetService<DebugConsole>().Lines();
        std::string text;
        size_t first = lines.size() > kShownLines ? lines.size() - kShownLines : 0;
        for (size_t i = first; i < lines.size(); ++i) {
            if (!text.empty()) text += '\n';
            text += (lines[i].level == LogLevel::Error ? "! " : lines[i].level == LogLevel::Warning ? "? " : "") + lines[i].text;
        }
        if (text != label->Text()) label->SetText(std::move(text));
    }
};

void Build(App& app) {
    Object& root = CreateUiObject(app, "DebugConsoleOverlay");
    auto& canvas = root.AddComponent<Canvas>();
    canvas.SetSortingOrder(1000);  // above the game's own canvases
    app.KeepAcrossLoads(root);
    Object& strip = CreateUiObject(app, "Strip", &root);
    RectTransform& rect = RectOf(strip);
    rect.SetAnchors({0, 0}, {1, 0});
    rect.SetPivot({0.5f, 0});
    rect.SetSizeDelta({0, 420});
    auto& background = strip.AddComponent<UiImage>();
    background.SetColor({0.05f, 0.06f, 0.1f, 0.72f});
    background.SetRaycastTarget(false);  // the console never takes the player's touches
    Object& textObject = CreateUiObject(app, "Lines", &strip);
    RectTransform& textRect = RectOf(textObject);
    textRect.SetAnchors({0, 0}, {1, 1});
    textRect.SetSizeDelta({-40, -30});
    auto& label = textObject.AddComponent<TextLabel>();
    label.SetFontSize(26);
    label.SetColor({0.92f, 0.95f, 1, 1});
    label.SetAlignment(TextAlign::UpperLeft);
    label.SetWrap(true);
    label.SetRaycastTarget(false);
    root.AddComponent<ConsoleOverlayView>().label = &label;
}

}  // namespace

void InstallConsoleOverlay(App& app) {
    DebugConsole& console = app.GetService<DebugConsole>();
    // The subscription holds a reference to the app, so the app must still exist whenever the
    // console opens.
    console.OnOpen.Subscribe([&app] { Build(app); });
}

}  // namespace Orvekin::Runner
