// Pointer ray casts: topmost first, and which elements accept them.
#include "UiTestSupport.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UiImage.h"

using namespace Engine;
using UiTesting::UiTest;

namespace {
// Builds small canvases at known pixel positions and asks the EventSystem what lies under a point.
// The helper turns a hit list into names in the same order, so one vector comparison checks both
// which elements were hit and their stacking. The tests go from full hit lists, through sibling
// and canvas order, to rotated, moved and clipped shapes, and end with queries at the pointer's
// own position. Elements are centred on a 1080x1920 canvas, so offset (0, 0) is screen point (540,
// 960).
std::vector<std::string> Names(const std::vector<UiHit>& hits) {
    std::vector<std::string> out;
    for (const UiHit& h : hits) out.push_back(h.object->Name());
    return out;
}
}  // namespace

TEST_F(UiTest, RaycastsListOverlappingElementsTopmostFirstUnderTheirGroups) {
    struct Case {
        const char* name;
        bool frontIsTarget;
        bool groupBlocks;
        bool groupInteractable;
        bool middleActive;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"all accept", true, true, true, true, {"Front", "Middle", "Back"}},
        {"front is no ray-cast target", false, true, true, true, {"Middle", "Back"}},
        {"group does not block the pointer", true, false, true, true, {"Front", "Back"}},
        {"group not interactable still blocks", true, true, false, true, {"Front", "Middle", "Back"}},
        {"inactive element is not hit", true, true, true, false, {"Front", "Back"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas& canvas = MakeCanvas(1080, 1920, 0, c.name);
        // Back spans x 340 to 740, Middle 440 to 640 and Front 490 to 690, so x 560 lies in all
        // three and x 730 in Back alone.
        Object& back = Centered("Back", canvas.GetObject(), {0, 0}, {400, 400});
        back.AddComponent<UiImage>();
        // The group carries no image or label, so it never shows up in a hit list itself; it only
        // affects Middle, its child.
        Object& group = Centered("Group", canvas.GetObject(), {0, 0}, {400, 400});
        auto& g = group.AddComponent<CanvasGroup>();
        g.SetBlocksRaycasts(c.groupBlocks);
        g.SetInteractable(c.groupInteractable);
        Object& middle = Centered("Middle", group, {0, 0}, {200, 200});
        middle.AddComponent<UiImage>();
        middle.SetActive(c.middleActive);
        Object& front = Centered("Front", canvas.GetObject(), {50, 0}, {200, 200});
        front.AddComponent<TextLabel>().SetRaycastTarget(c.frontIsTarget);

        EXPECT_EQ(Names(events->RaycastAll({560, 960})), c.expected);
        EXPECT_EQ(Names(events->RaycastAll({730, 960})), std::vector<std::string>{"Back"}) << "only the back reaches x 730";
        EXPECT_TRUE(events->RaycastAll({100, 100}).empty());
        // Without this, the canvas of one case would still be there to be hit in the next.
        app.DestroyNow(canvas.GetObject());
    }
}

TEST_F(UiTest, SiblingOrderAndCanvasSortingOrderDecideWhatIsOnTop) {
    Canvas& low = MakeCanvas(1080, 1920, 0, "Low");
    Object& a = Centered("A", low.GetObject(), {0, 0}, {300, 300});
    a.AddComponent<UiImage>();
    Object& b = Centered("B", low.GetObject(), {0, 0}, {300, 300});
    b.AddComponent<UiImage>();
    EXPECT_EQ(events->RaycastTop({540, 960}).object, &b);
    // B was on top as the later sibling; moving it to the front of the child list draws it first
    // and leaves A on top.
    b.SetFirstSibling();
    Step();
    EXPECT_EQ(events->RaycastTop({540, 960}).object, &a);

    Canvas& high = MakeCanvas(1080, 1920, 0, "High");
    Object& c = Centered("C", high.GetObject(), {0, 0}, {100, 100});
    c.AddComponent<UiImage>();
    // A negative order puts C below A although its canvas was made later.
    high.SetSortingOrder(-1);
    EXPECT_EQ(events->RaycastTop({540, 960}).object, &a);
    high.SetSortingOrder(5);
    EXPECT_EQ(events->RaycastTop({540, 960}).object, &c);
}

TEST_F(UiTest, RaycastsFollowRotationMovesAndClipping) {
    Canvas& canvas = MakeCanvas();
    Object& diamond = Centered("Diamond", canvas.GetObject(), {0, 0}, {200, 200});
    diamond.AddComponent<UiImage>();
    RectOf(diamond).SetLocalEulerAngles({0, 0, 45});
    EXPECT_TRUE(events->IsOver({540, 960 + 130}));   // the tip of the diamond reaches 141 up
    // Relative to the centre, |95| + |95| = 190 is beyond the 141 reach of the diamond, while the
    // unturned square, reaching 100 each way, would contain the point.
    EXPECT_FALSE(events->IsOver({540 + 95, 960 + 95}));  // the square's corner is cut off

    RectOf(diamond).SetAnchoredPosition({300, 0});
    EXPECT_FALSE(events->IsOver({540, 960})) << "a move in the same frame is seen";

    Object& viewport = Centered("Viewport", canvas.GetObject(), {0, -500}, {200, 100});
    viewport.AddComponent<UiClip>();
    // The viewport shows y 410 to 510 while the content runs from 260 to 660, so y 580 is on the
    // content but outside the clip.
    Object& inside = Centered("Content", viewport, {0, 0}, {200, 400});
    inside.AddComponent<UiImage>();
    EXPECT_TRUE(events->IsOver({540, 460}));
    EXPECT_FALSE(events->IsOver({540, 460 + 120})) << "clipped part of the content";
}

TEST_F(UiTest, PointerOverQueriesUseThePointerPosition) {
    Canvas& canvas = MakeCanvas();
    Object& panel = Centered("Panel", canvas.GetObject(), {0, 0}, {300, 300});
    panel.AddComponent<UiImage>();
    Object& other = Centered("Other", canvas.GetObject(), {0, 600}, {300, 300});
    other.AddComponent<UiImage>();
    Move(540, 960);
    EXPECT_TRUE(events->IsPointerOverUI());
    EXPECT_TRUE(events->IsPointerOverAny({&panel}));
    EXPECT_FALSE(events->IsPointerOverAny({&other}));
    // An empty list matches nothing, even with the pointer over the panel.
    EXPECT_FALSE(events->IsPointerOverAny({}));
    Move(20, 20);
    EXPECT_FALSE(events->IsPointerOverUI());
    EXPECT_FALSE(events->IsPointerOverAny({&panel, &other}));
}
