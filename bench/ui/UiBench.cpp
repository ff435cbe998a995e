// User-interface benchmarks: layout after a screen change, draw-list build, pointer ray casts.
// Each builds a canvas of N elements laid out as a grid of cards (background, icon, fill bar,
// badge, label), the shape of a level-select or shop screen.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/App.h"
#include "engine/core/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiService.h"

using namespace Engine;

namespace {

// Fills the whole 8 by 8 image with one byte value, 8 * 8 * 4 = 256 bytes at four per pixel, so no
// image file is needed.
std::shared_ptr<Image> MakeSprite(const char* name) {
    auto img = std::make_shared<Image>();
    img->width = img->height = 8;
    img->pixels.assign(8 * 8 * 4, 200);
    img->name = name;
    return img;
}

Object& Place(App& app, Object& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pos, Vec2 size) {
    Object& o = CreateUiObject(app, "E", &parent);
    RectTransform& r = RectOf(o);
    r.SetAnchors(anchorMin, anchorMax);
    r.SetSizeDelta(size);
    r.SetAnchoredPosition(pos);
    return o;
}

/// A canvas with `elements` graphics: cards of five parts each, one in five a label.
struct CardScreen {
    // Owns the objects built by the constructor. The canvas member is a plain pointer to one of
    // their components, so it must not be used after this struct is gone.
    App app;
    Canvas* canvas = nullptr;
    // Icons cycle through all three by card number, while every badge uses the last one.
    std::shared_ptr<Image> sprites[3] = {MakeSprite("coin"), MakeSprite("star"), MakeSprite("lock")};

    explicit CardScreen(int elements) {
        app.GetService<UiService>().SetScreen(1080, 1920);
        Object& root = CreateUiObject(app, "Canvas");
        canvas = &root.AddComponent<Canvas>();
        // Integer division: 500 elements give 100 cards in ten rows of ten. Pass a multiple of
        // five, because the benchmarks report the requested count as their items and a remainder
        // would be counted but not built.
        const int cards = elements / 5;
        const int columns = 10;
        for (int i = 0; i < cards; ++i) {
            // Ten columns run from -486 to -486 + 108 * 9 = 486, centred on the canvas. Cards are
            // 100 wide, which leaves gaps of 8 and keeps the outer edges at 536, inside the half
            // width of 540.
            float x = -486.0f + 108.0f * static_cast<float>(i % columns);
            float y = 860.0f - 190.0f * static_cast<float>(i / columns);
            Object& card = Place(app, root, {0.5f, 0.5f}, {0.5f, 0.5f}, {x, y}, {100, 180});
            card.AddComponent<UiImage>().SetColor({0.15f, 0.2f, 0.3f, 1});
            Place(app, card, {0.5f, 1}, {0.5f, 1}, {0, -40}, {64, 64}).AddComponent<UiImage>().SetSprite(sprites[i % 3]);
            auto& bar = Place(app, card, {0, 0}, {1, 0}, {0, 20}, {-10, 12}).AddComponent<UiImage>();
            bar.SetFill(FillMethod::Horizontal);
            // Runs from 0 for the first column to 0.9 for the tenth, so empty and partly filled
            // bars are both present.
            bar.SetFillAmount(static_cast<float>(i % 10) / 10);
            Place(app, card, {1, 1}, {1, 1}, {-12, -12}, {24, 24}).AddComponent<UiImage>().SetSprite(sprites[2]);
            auto& label = Place(app, card, {0, 0}, {1, 0}, {0, 60}, {0, 40}).AddComponent<TextLabel>();
            label.SetText("Level " + std::to_string(i + 1));
            label.SetFontSize(22);
        }
    }
};

void BM_CanvasLayout(benchmark::State& state) {
    CardScreen screen(static_cast<int>(state.range(0)));
    UiService& ui = screen.app.GetService<UiService>();
    bool tall = false;
    for (auto _ : state) {
        // The constructor left the height at 1920, so the first pass uses 2340 and each later pass
        // differs from the one before. Setting an unchanged size might leave nothing to lay out.
        tall = !tall;
        ui.SetScreen(1080, tall ? 2340 : 1920);  // lays every rectangle out again
        benchmark::DoNotOptimize(RectOf(screen.canvas->GetObject()).Size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CanvasLayout)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_CanvasDraw(benchmark::State& state) {
    CardScreen screen(static_cast<int>(state.range(0)));
    UiService& ui = screen.app.GetService<UiService>();
    ui.BuildDrawList();  // bakes the glyphs once, as the first frame does
    size_t commands = 0;
    for (auto _ : state) {
        const UiDrawList& list = ui.BuildDrawList();
        // Overwritten rather than summed, so the counter shows the commands of the last build, not
        // a total over the iterations.
        commands = list.commands.size();
        benchmark::DoNotOptimize(list.vertices.data());
    }
    state.counters["draw_calls"] = static_cast<double>(commands);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CanvasDraw)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_PointerRaycast(benchmark::State& state) {
    CardScreen screen(static_cast<int>(state.range(0)));
    EventSystem& events = screen.app.GetService<EventSystem>();
    std::vector<UiHit> hits;
    events.RaycastAll({0, 0}, hits);  // the element list is flattened once per frame
    // Six points spread over the 1080 by 1920 screen, used in turn so that the result is not tied
    // to one spot.
    const Vec2 points[] = {{100, 1800}, {540, 960}, {1000, 200}, {300, 700}, {800, 1500}, {20, 20}};
    size_t i = 0, total = 0;
    for (auto _ : state) {
        events.RaycastAll(points[i++ % std::size(points)], hits);
        total += hits.size();
    }
    benchmark::DoNotOptimize(total);
    // An item here is one ray cast, unlike the other two benchmarks, where it is one element.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PointerRaycast)->Arg(500)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
