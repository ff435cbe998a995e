// Dropdown: options and value, the open list over the canvas, picking, closing, scrolling.
#include "UiTestSupport.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/ScrollArea.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UiImage.h"

using namespace Engine;
using UiTesting::UiTest;

namespace {

// Fixture with a dropdown in the upper half of the canvas and a plain image, Other, centred at
// (540, 160) for the tests of what lies behind an open list. Each notified value is appended to
// changes, so both the number and the order of notifications can be checked.
class DropdownTest : public UiTest {
protected:
    DropdownTest() {
        Canvas& canvas = MakeCanvas();
        Object& o = Centered("Levels", canvas.GetObject(), {0, 400}, {400, 100});  // y 1310..1410
        o.AddComponent<UiImage>();
        // The dropdown shows the chosen option in this child label, which is in place before the
        // Dropdown component is added.
        caption = &Centered("Caption", o, {0, 0}, {380, 90}).AddComponent<TextLabel>();
        dropdown = &o.AddComponent<Dropdown>();
        dropdown->OnValueChanged.Subscribe([this](int v) { changes.push_back(v); });
        Object& other = Centered("Other", canvas.GetObject(), {0, -800}, {200, 100});
        other.AddComponent<UiImage>();
    }

    /// Screen centre of an open list entry.
    Vec2 ItemCenter(int index) {
        // Corners 0 and 2 are diagonal, so their average is the centre. The item object is
        // dereferenced unchecked, so call this only while the list is open and with a valid index.
        auto c = RectOf(*dropdown->ItemObject(index)).GetWorldCorners();
        return {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
    }

    Dropdown* dropdown = nullptr;
    TextLabel* caption = nullptr;
    std::vector<int> changes;
};

constexpr Vec2 kOnDropdown{540, 1360};

}  // namespace

TEST_F(DropdownTest, OptionsAndValueStayConsistent) {
    dropdown->SetOptions({"Level 1", "Level 2", "Level 3"});
    EXPECT_EQ(caption->Text(), "Level 1");
    dropdown->SetValue(2);
    dropdown->SetValue(2);
    dropdown->SetValue(9);
    EXPECT_EQ(dropdown->Value(), 2);
    EXPECT_EQ(changes, std::vector<int>{2}) << "same value twice and a clamped value raise nothing more";
    EXPECT_EQ(caption->Text(), "Level 3");
    // Changes the value without raising the event, so changes still holds only the earlier 2.
    dropdown->SetValueWithoutNotify(0);
    EXPECT_EQ(changes.size(), 1u);
    dropdown->AddOptions({"Level 4"});
    EXPECT_EQ(dropdown->Options().size(), 4u);
    dropdown->SetOptions({"Only"});
    EXPECT_EQ(dropdown->Value(), 0);
    dropdown->ClearOptions();
    EXPECT_EQ(caption->Text(), "");
}

TEST_F(DropdownTest, PickingAnEntryRaisesItsIndexAndClosesTheList) {
    dropdown->SetOptions({"Level 1", "Level 2", "Level 3", "Level 4"});
    Tap(kOnDropdown.x, kOnDropdown.y);
    ASSERT_TRUE(dropdown->IsExpanded());
    Object* list = dropdown->ListObject();
    // The list is attached to the canvas object and not to the dropdown, and as the last sibling
    // it is drawn after, and so above, the other children.
    EXPECT_EQ(list->Parent(), &dropdown->GetObject().GetComponentInParent<Canvas>()->GetObject());
    EXPECT_EQ(list->SiblingIndex(), static_cast<int>(list->Parent()->Children().size()) - 1) << "drawn over everything";
    // Taken before the tap, because picking closes the list and its items can no longer be asked
    // for their place.
    Vec2 third = ItemCenter(2);
    EXPECT_LT(third.y, 1310) << "the list hangs below the dropdown";
    Tap(third.x, third.y);
    EXPECT_FALSE(dropdown->IsExpanded());
    EXPECT_EQ(dropdown->Value(), 2);
    EXPECT_EQ(changes, std::vector<int>{2});
    EXPECT_EQ(caption->Text(), "Level 3");
}

TEST_F(DropdownTest, PressingOutsideClosesWithoutChangeAndBlocksWhatIsBehind) {
    dropdown->SetOptions({"A", "B"});
    Tap(kOnDropdown.x, kOnDropdown.y);
    ASSERT_TRUE(dropdown->IsExpanded());
    ASSERT_NE(events->RaycastTop({540, 160}).object, nullptr);
    EXPECT_EQ(events->RaycastTop({540, 160}).object->Name(), "Blocker") << "the element behind is covered";
    // This press only closes the list. The Blocker takes it, so Other is not reached until the
    // list is gone, as the last check shows.
    Tap(540, 160);
    EXPECT_FALSE(dropdown->IsExpanded());
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(events->RaycastTop({540, 160}).object->Name(), "Other");
}

TEST_F(DropdownTest, LongListClipsAndScrollsByDragWithoutPicking) {
    std::vector<std::string> options;
    for (int i = 1; i <= 30; ++i) options.push_back("Level " + std::to_string(i));
    dropdown->SetOptions(options);
    dropdown->SetItemHeight(90);
    dropdown->SetListMaxHeight(900);
    Tap(kOnDropdown.x, kOnDropdown.y);
    ASSERT_TRUE(dropdown->IsExpanded());
    auto* area = dropdown->ListObject()->GetComponent<ScrollArea>();
    ASSERT_NE(area, nullptr);
    // Thirty entries of 90 make 2700 units of content; the window shows 900, leaving 1800 to
    // scroll.
    EXPECT_FLOAT_EQ(area->MaxOffset(), 30 * 90 - 900);
    // Twelve entries above it take 1080 units, more than the 900 visible, so entry 12 starts below
    // the window and a ray at its centre hits the Blocker instead.
    Vec2 hidden = ItemCenter(12);
    ASSERT_NE(events->RaycastTop(hidden).object, nullptr);
    EXPECT_EQ(events->RaycastTop(hidden).object->Name(), "Blocker") << "entry 12 starts clipped away";

    Vec2 start = ItemCenter(5);
    Down(start.x, start.y);
    // Drags upwards in ten steps of 120, 1200 in total, starting on an entry. The check for more
    // than 1000 leaves room for movement used up before the drag begins.
    for (int k = 1; k <= 10; ++k) Move(start.x, start.y + 120.0f * static_cast<float>(k));
    Up(start.x, start.y + 1200);
    EXPECT_TRUE(dropdown->IsExpanded()) << "a drag picks nothing";
    EXPECT_TRUE(changes.empty());
    EXPECT_GT(area->Offset(), 1000);
    Step();
    // Entry 20 has its centre 1845 units down the content, so at an offset from 1000 to the limit
    // of 1800 it lies 845 to 45 units below the window's top and can be tapped.
    Vec2 now = ItemCenter(20);
    Tap(now.x, now.y);
    EXPECT_EQ(dropdown->Value(), 20);
}

TEST_F(DropdownTest, ListOpensAboveWhenThereIsNoRoomBelow) {
    // Leaves only 30 units below the dropdown, too few for three entries, so the list has to go
    // above its top edge at 130.
    RectOf(dropdown->GetObject()).SetAnchoredPosition({0, -880});  // y 30..130
    dropdown->SetOptions({"A", "B", "C"});
    Tap(540, 60);
    ASSERT_TRUE(dropdown->IsExpanded());
    EXPECT_GT(ItemCenter(2).y, 130);
}
