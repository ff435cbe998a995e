// The UI gallery end to end: pointer clicks, a dropdown pick and a panel fade through tweens.
#include "UiGallery.h"
#include "UiTestSupport.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UiTweens.h"

using namespace Engine;
using UiTesting::UiTest;

TEST_F(UiTest, GalleryButtonAtTheCanvasCentreLogsItsClick) {
    GalleryFixture::Gallery g = GalleryFixture::BuildGallery(app);
    Step();
    // (540, 960) is the middle of a 1080 × 1920 canvas, where the button is expected.
    Tap(540, 960);
    EXPECT_EQ(g.logger->clicks, 1);
    EXPECT_EQ(logs.Count(LogLevel::Info, "button clicked"), 1);
    Object* centre = app.ActiveScene().Find("Canvas/Panel/CenterButton");
    ASSERT_NE(centre, nullptr);
    // Corners 0 and 2 are diagonally opposite, so their average is the centre of the rectangle.
    auto corners = RectOf(*centre).GetWorldCorners();
    EXPECT_EQ((corners[0].x + corners[2].x) / 2, 540);
    EXPECT_EQ((corners[0].y + corners[2].y) / 2, 960);
}

TEST_F(UiTest, GalleryLabelsSitInTheirCornersOnATallScreen) {
    GalleryFixture::Gallery g = GalleryFixture::BuildGallery(app);
    ui().SetScreen(1080, 2340);
    // The corners run lower-left, upper-left, upper-right, lower-right. Label i is compared at its
    // own corner i alone, so its size does not matter.
    const Vec2 expected[] = {{0, 0}, {0, 2340}, {1080, 2340}, {1080, 0}};
    for (size_t i = 0; i < g.corners.size(); ++i) {
        auto c = RectOf(g.corners[i]->GetObject()).GetWorldCorners();
        EXPECT_EQ(c[i].x, expected[i].x) << g.corners[i]->GetObject().Name();
        EXPECT_EQ(c[i].y, expected[i].y) << g.corners[i]->GetObject().Name();
        EXPECT_FALSE(g.corners[i]->Layout().quads.empty());
    }
}

TEST_F(UiTest, GalleryDropdownReportsThePickedIndexToItsBoundHandler) {
    GalleryFixture::Gallery g = GalleryFixture::BuildGallery(app);
    Tap(540, 660);
    ASSERT_TRUE(g.dropdown->IsExpanded());
    // The item's place is read after the first tap, once the list is open, and its centre becomes
    // the second tap.
    auto item = RectOf(*g.dropdown->ItemObject(1)).GetWorldCorners();
    Tap((item[0].x + item[2].x) / 2, (item[0].y + item[2].y) / 2);
    EXPECT_EQ(g.recorder->values, std::vector<int>{1});
    // Neither tap may reach the button as well.
    EXPECT_EQ(g.logger->clicks, 0);
}

TEST_F(UiTest, GalleryPanelFadesOutAndBackInThroughItsGroup) {
    GalleryFixture::Gallery g = GalleryFixture::BuildGallery(app);
    TweenFade(*g.panelGroup, 0, 0.5f).SetEase(Ease::Linear);
    // 15 steps are taken as half of the 0.5 s fade, which brings a linear alpha from 1 to about
    // 0.5.
    for (int i = 0; i < 15; ++i) Step();
    EXPECT_NEAR(g.panelGroup->Alpha(), 0.5f, 0.05f);
    const UiDrawList& half = ui().DrawList();
    ASSERT_FALSE(half.vertices.empty());
    float maxAlpha = 0;
    for (const UiVertex& v : half.vertices) maxAlpha = std::max(maxAlpha, v.color.a);
    // The group's alpha scales what its children draw, so even the most opaque vertex stays within
    // 0.5 plus the tolerance.
    EXPECT_LE(maxAlpha, 0.55f);
    for (int i = 0; i < 20; ++i) Step();
    EXPECT_EQ(g.panelGroup->Alpha(), 0);
    // A group at alpha 0 must leave no draw commands at all, not transparent ones.
    EXPECT_TRUE(ui().DrawList().commands.empty());

    TweenFade(*g.panelGroup, 1, 0.25f);
    for (int i = 0; i < 20; ++i) Step();
    EXPECT_EQ(g.panelGroup->Alpha(), 1);
    // Destroying the group kills its tween silently.
    TweenFade(*g.panelGroup, 0, 1);
    // The panel goes while its one-second fade has just begun, so the tween still has a target to
    // lose.
    app.DestroyNow(*g.panel);
    Step();
    EXPECT_EQ(app.GetService<Tweens>().ActiveCount(), 0);
}

TEST_F(UiTest, AnchoredPositionTweensSlideAnElement) {
    GalleryFixture::Gallery g = GalleryFixture::BuildGallery(app);
    RectTransform& rect = RectOf(g.centerButton->GetObject());
    TweenAnchorX(rect, -300, 0.25f).SetEase(Ease::Linear);
    TweenAnchorPos(RectOf(g.dropdown->GetObject()), {100, -500}, 0.25f);
    // 20 steps outlast both 0.25 s tweens, so the end positions can be compared exactly.
    for (int i = 0; i < 20; ++i) Step();
    EXPECT_EQ(rect.AnchoredPosition(), Vec2(-300, 0));
    EXPECT_EQ(RectOf(g.dropdown->GetObject()).AnchoredPosition(), Vec2(100, -500));
    // The button is anchored to the centre, so its world x is 540 - 300 = 240.
    EXPECT_EQ(rect.Position().x, 240);
}
