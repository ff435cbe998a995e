// The gallery scene file in process: every part loads into the right component, the button sits
// at the centre of any screen, the dropdown reports its pick and the panel fades in a loop.
#include <gtest/gtest.h>

#include <ostream>

#include "GalleryScene.h"
#include "engine/core/Scene.h"
#include "engine/demo/FadeLoop.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiService.h"

using namespace Engine;
using GalleryTesting::GalleryScene;

namespace {

TEST(GallerySceneTest, LoadsAnImageForEveryFillModeWithItsSprite) {
    GalleryScene g;
    // Pairs each object's name with the fill method its image must have after loading, so a mode
    // read wrongly from the file is reported by name.
    const std::pair<const char*, FillMethod> fills[] = {{"FillNone", FillMethod::None},
                                                        {"FillHorizontal", FillMethod::Horizontal},
                                                        {"FillVertical", FillMethod::Vertical},
                                                        {"FillRadial", FillMethod::Radial}};
    for (auto [name, method] : fills) {
        auto* image = g.Find(std::string("Canvas/Panel/") + name).GetComponent<UiImage>();
        ASSERT_NE(image, nullptr) << name;
        EXPECT_EQ(image->Fill(), method) << name;
        ASSERT_NE(image->Sprite(), nullptr) << name;
        EXPECT_GT(image->Sprite()->width, 0) << name;
        // Only the filled modes have to show less than the whole sprite; for None the amount is
        // not checked.
        if (method != FillMethod::None) {
            EXPECT_LT(image->FillAmount(), 1.0f) << name << " shows a partial fill";
        }
    }
    // The sink was attached before loading, so these counts cover problems met while reading the
    // scene too.
    EXPECT_EQ(g.logs.Count(LogLevel::Error), 0);
    EXPECT_EQ(g.logs.Count(LogLevel::Warning), 0);
}

TEST(GallerySceneTest, IconTrayIsANineSlicedPanelWithEightIconsOfOneSheetInOneDraw) {
    GalleryScene g;
    auto* tray = g.Find("Canvas/Panel/IconTray").GetComponent<UiImage>();
    ASSERT_NE(tray, nullptr);
    EXPECT_TRUE(tray->IsSliced());
    EXPECT_EQ(tray->Border(), (SpriteBorder{32, 32, 32, 32}));
    // Set from the first icon; each later icon must point to the same Image object, not merely to
    // an equal copy.
    const Image* sheet = nullptr;
    for (Object* icon : g.Find("Canvas/Panel/IconTray").Children()) {
        const ImageRegion& region = icon->GetComponent<UiImage>()->SpriteRegion();
        // `rfind` with position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(region.name.rfind("sprites/gallery/Icons#", 0), 0u) << icon->Name();
        EXPECT_EQ(region.PixelWidth(), 64) << icon->Name();
        if (!sheet) sheet = region.image.get();
        EXPECT_EQ(region.image.get(), sheet) << icon->Name();
    }
    // Still null if the tray had no children, in which case the loop above would have checked
    // nothing.
    ASSERT_NE(sheet, nullptr);
    // Counts the draw commands that use the sheet and the indices in them. Eight icons of two
    // triangles each make 8 * 6 = 48 indices. Icons split over two commands would still give 48,
    // which is why the commands are counted as well.
    int draws = 0;
    uint32_t indices = 0;
    for (const UiDrawCommand& c : g.app.GetService<UiService>().BuildDrawList().commands)
        if (c.texture == sheet) ++draws, indices += c.indexCount;
    EXPECT_EQ(draws, 1);
    EXPECT_EQ(indices, 8u * 6);
}

struct ScreenCase {
    int width, height;
};

// Shows a case as "1080x2340" in the test output.
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.width << "x" << c.height; }

class GalleryScreenTest : public ::testing::TestWithParam<ScreenCase> {};

// The canvas keeps the reference width, so everything scales with the screen's width and the
// corner labels keep a 40-unit margin from their own corner.
TEST_P(GalleryScreenTest, ButtonAtTheCentreClicksAndLabelsHugTheirCorners) {
    const auto [w, h] = GetParam();
    GalleryScene g(w, h);
    const float W = static_cast<float>(w), H = static_cast<float>(h);
    // Canvas units turn into pixels by W / 1080, whatever the height: 40 units are 40 pixels on a
    // 1080-wide screen, 20 on a 540-wide one and about 53.3 on a 1440-wide one.
    const float margin = 40 * W / 1080;

    Vec2 centre = g.CentreOf("Canvas/Panel/CenterButton");
    EXPECT_FLOAT_EQ(centre.x, W / 2);
    EXPECT_FLOAT_EQ(centre.y, H / 2);
    // Clicking at the computed centre shows that input follows the layout on this screen size, not
    // just that the rectangle is in the right place.
    g.Tap({W / 2, H / 2});
    EXPECT_EQ(g.InfoLines("button clicked"), 1);

    // `inward` holds the signs that lead from the screen corner into the screen, so one formula
    // serves all four labels. `cornerIndex` picks the label's own corner nearest to that screen
    // corner, in the order GetWorldCorners returns them.
    struct Corner {
        const char* name;
        int cornerIndex;  // lower-left, upper-left, upper-right, lower-right
        Vec2 screenCorner, inward;
        const char* text;
    };
    // The texts cover Cyrillic, Latin, markup and digits. The markup is expected back with its
    // tags, as Text() returns the string as set.
    const Corner corners[] = {{"LowerLeft", 0, {0, 0}, {1, 1}, "Уровень 1"},
                              {"UpperLeft", 1, {0, H}, {1, -1}, "Level 12"},
                              {"UpperRight", 2, {W, H}, {-1, -1}, "<b>x3</b>"},
                              {"LowerRight", 3, {W, 0}, {-1, 1}, "0123456789"}};
    for (const Corner& c : corners) {
        Object& o = g.Find(std::string("Canvas/Panel/") + c.name);
        auto world = RectOf(o).GetWorldCorners();
        // On 1080x2340 the upper right label is expected at (1080, 2340) + (-1, -1) * 40 = (1040,
        // 2300).
        Vec2 expected = c.screenCorner + c.inward * margin;
        EXPECT_NEAR(world[c.cornerIndex].x, expected.x, 0.01f) << c.name;
        EXPECT_NEAR(world[c.cornerIndex].y, expected.y, 0.01f) << c.name;
        auto* label = o.GetComponent<TextLabel>();
        ASSERT_NE(label, nullptr) << c.name;
        EXPECT_EQ(label->Text(), c.text);
        // The text can be right while nothing is drawn, so the layout must also have produced
        // quads.
        EXPECT_FALSE(label->Layout().quads.empty()) << c.name << " has glyphs";
    }
}

// Three screens share the 9:16 shape at different scales, and 1080x2340 is taller, which separates
// scaling by width from scaling by height.
INSTANTIATE_TEST_SUITE_P(Screens, GalleryScreenTest,
                         ::testing::Values(ScreenCase{1080, 1920}, ScreenCase{1080, 2340}, ScreenCase{540, 960},
                                           ScreenCase{1440, 2560}));

TEST(GallerySceneTest, TapsBesideTheButtonClickNothing) {
    GalleryScene g;
    // The button is 360 × 140 at the centre; the backdrop around it is no control.
    for (Vec2 p : {Vec2{540 + 185, 960}, Vec2{540, 960 - 75}, Vec2{100, 1500}}) g.Tap(p);
    EXPECT_EQ(g.InfoLines("button clicked"), 0);
    // 175 and 65 lie inside the half sizes of 180 and 70, while 185 and 75 above lie outside. This
    // last tap also proves that taps do reach the button, so the zero before it means something.
    g.Tap({540 + 175, 960 + 65});
    EXPECT_EQ(g.InfoLines("button clicked"), 1);
}

TEST(GallerySceneTest, DropdownPickLogsItsIndexAndShowsTheOption) {
    GalleryScene g;
    auto* dropdown = g.Find("Canvas/Panel/Dropdown").GetComponent<Dropdown>();
    ASSERT_NE(dropdown, nullptr);
    ASSERT_EQ(dropdown->Options(), (std::vector<std::string>{"Level 1", "Level 2", "Level 3"}));
    ASSERT_NE(dropdown->CaptionText(), nullptr);
    EXPECT_EQ(dropdown->CaptionText()->Text(), "Level 1");

    g.Tap(g.CentreOf("Canvas/Panel/Dropdown"));
    // Has to hold before an item is looked up, since the next line dereferences the object of the
    // third entry.
    ASSERT_TRUE(dropdown->IsExpanded());
    auto item = RectOf(*dropdown->ItemObject(2)).GetWorldCorners();
    // Taps the middle of the entry where it was actually laid out, so the test does not depend on
    // entry heights.
    g.Tap({(item[0].x + item[2].x) / 2, (item[0].y + item[2].y) / 2});

    EXPECT_FALSE(dropdown->IsExpanded());
    // The value, the caption and the log line are checked separately: a pick could change the
    // value without refreshing the caption or reporting itself.
    EXPECT_EQ(dropdown->Value(), 2);
    EXPECT_EQ(dropdown->CaptionText()->Text(), "Level 3");
    EXPECT_EQ(g.InfoLines("dropdown picked 2"), 1);
    EXPECT_EQ(g.InfoLines("button clicked"), 0);
}

// One sample per frame of the fading panel's group.
struct FadeSample {
    float alpha;
    bool interactable;
};

// Steps first and samples afterwards, so sample i is the state i + 1 frames after the call. The
// scene has already played one frame by then, an offset well within the tolerances used below.
std::vector<FadeSample> SampleFade(GalleryScene& g, CanvasGroup& group, int frames) {
    std::vector<FadeSample> samples;
    for (int i = 0; i < frames; ++i) {
        g.Step();
        samples.push_back({group.Alpha(), group.Interactable()});
    }
    return samples;
}

TEST(GallerySceneTest, PanelFadesOutAndBackInOverAndOverWithInteractionOffWhileHidden) {
    GalleryScene g;
    auto* group = g.Find("Canvas/Panel/FadePanel").GetComponent<CanvasGroup>();
    ASSERT_NE(group, nullptr);
    // hold 1.2 s, out 0.8 s, hold 1.2 s, in 0.8 s: a 4 s cycle; 7 s see it restart.
    std::vector<FadeSample> s = SampleFade(g, *group, 7 * 60);

    // Index of the first sample with alpha 0, expected after 1.2 + 0.8 = 2 s, near sample 120. The
    // tolerance of 0.05 s is three frames.
    size_t hidden = 0;
    while (hidden < s.size() && s[hidden].alpha > 0) ++hidden;
    ASSERT_LT(hidden, s.size()) << "the panel never faded out";
    EXPECT_NEAR(static_cast<float>(hidden) / 60, 2.0f, 0.05f);
    // Starts from the hidden sample and looks for the return of interaction: another 1.2 s of hold
    // and 0.8 s of fade in bring it to about 4 s, near sample 240.
    size_t shown = hidden;
    while (shown < s.size() && !s[shown].interactable) ++shown;
    ASSERT_LT(shown, s.size()) << "interaction never came back";
    EXPECT_NEAR(static_cast<float>(shown) / 60, 4.0f, 0.05f);
    EXPECT_EQ(s[shown].alpha, 1) << "interaction is back only once the fade in has finished";
    // First sample where alpha leaves 1 again, due after another hold of 1.2 s, near sample 312 of
    // the 420 taken.
    size_t again = shown;
    while (again < s.size() && s[again].alpha == 1) ++again;
    EXPECT_LT(again, s.size()) << "the loop fades out a second time";

    // Checks one direction only, over the whole recording: whenever the panel can be used it is
    // fully opaque. A panel touchable in the middle of a fade fails with its frame number.
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i].interactable) {
            EXPECT_EQ(s[i].alpha, 1) << "frame " << i;
        }
    }
}

TEST(GallerySceneTest, DisabledFadeLoopFreezesAndOnEnableShowsThePanelAgain) {
    GalleryScene g;
    Object& panel = g.Find("Canvas/Panel/FadePanel");
    auto& group = *panel.GetComponent<CanvasGroup>();
    auto& loop = *panel.GetComponent<Demo::FadeLoop>();
    g.Step(90);  // half-way through the first fade out
    ASSERT_TRUE(loop.Hiding());
    float frozen = group.Alpha();
    // The value must lie strictly between the ends, because at 0 or 1 an unchanged alpha could
    // just be the loop holding.
    ASSERT_GT(frozen, 0);
    ASSERT_LT(frozen, 1);

    loop.SetEnabled(false);
    // Two seconds is longer than the whole 0.8 s fade, so a loop that kept running would have
    // moved alpha away from the frozen value.
    g.Step(120);
    EXPECT_EQ(group.Alpha(), frozen);

    loop.SetEnabled(true);
    // One hold and one fade are 2 s, or 120 frames; the two extra frames absorb rounding in the
    // cast and in the summed steps. By then the panel must be opaque, usable and no longer hiding.
    g.Step(static_cast<int>((1.2f + 0.8f) * 60) + 2);
    EXPECT_EQ(group.Alpha(), 1);
    EXPECT_TRUE(group.Interactable());
    EXPECT_FALSE(loop.Hiding());
}

TEST(GallerySceneTest, FadeLoopWithoutACanvasGroupNamesTheObjectAndTheFix) {
    // A bare App instead of the gallery, so that the object has the loop and no group beside it.
    App app;
    CaptureLogSink logs;
    app.Logs().Attach(&logs);
    app.CreateObject("Lonely").AddComponent<Demo::FadeLoop>();
    app.Step(1 / 60.0f, 1 / 60.0f);
    // The sink is a local declared after the app and is destroyed first, so it is detached before
    // the test ends.
    app.Logs().Detach(&logs);
    // Exactly one each, so an error repeated for the object would fail as well as a missing one.
    EXPECT_EQ(logs.Count(LogLevel::Error, "Lonely"), 1);
    EXPECT_EQ(logs.Count(LogLevel::Error, "needs an Engine.CanvasGroup"), 1);
}

}  // namespace
