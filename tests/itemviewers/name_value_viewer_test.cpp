// The name/value viewers' layout and values, built from a stored design under a window's pane:
// where NAMEPOS puts the name and the value, how extents are measured and clamped, and what goes
// back to the item when the tree saves.

#include "itemviewers/name_value_list_box.h"
#include "itemviewers/name_value_text_viewer.h"
#include "platform/core/dyn_string_list.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/edit_control.h"
#include "tests/text/text_viewer_fixture.h"
#include "viewers/name_pane.h"

#include <gtest/gtest.h>

namespace {

constexpr uint16_t kNAMEPOS = 285, kTITLE = 294, kVALUE = 492, kLIST = 283, kISEDITABLE = 280, kNAMEWIDTH = 325,
                   kNAMEWIDTHINPIX = 359, kNAMEHEIGHTINPIX = 358, kVALWIDTHINPIX = 361, kVALHEIGHTINPIX = 360,
                   kLISTBOXTYPE = 338;

using NameValueTest = TextViewerTest;

cRect RectOf(const cView& theView)
{
    return theView.GetRect();
}

TEST_F(NameValueTest, NamePositionsPlaceTheNameAndTheValueAsTheDesignAsks)
{
    // A name 40 by 30 and a value 100 by 50, 6 pixels apart when side by side.
    struct Case {
        const char* myName;
        uint16_t myPosition;
        cRect myNameRect, myValueRect;
        int32_t myWidth, myHeight;
    };
    const Case cases[] = {
        {"left: the lower name moves down to the value's bottom line", zVWNameVal::NTOR_LEFT, {0, 20, 40, 50},
         {46, 0, 146, 50}, 146, 50},
        {"right", zVWNameVal::NTOR_RIGHT, {106, 20, 146, 50}, {0, 0, 100, 50}, 146, 50},
        {"top", zVWNameVal::NTOR_TOP, {0, 0, 40, 30}, {0, 30, 100, 80}, 100, 80},
        {"bottom", zVWNameVal::NTOR_BOTTOM, {0, 50, 40, 80}, {0, 0, 100, 50}, 100, 80},
        {"automatic, with room above", zVWNameVal::NTOR_DONTCARE, {0, 0, 40, 30}, {0, 30, 100, 80}, 100, 80},
        {"no text: sized to the name alone", zVWNameVal::NTOR_NOTEXT, {0, 0, 40, 30}, {0, 0, 100, 50}, 40, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.myName);
        TextTopViewer& top = Show(zVWNameValueText::kViewerType, "",
                                  {{kNAMEPOS, uint32_t(c.myPosition)}, {kTITLE, std::string("Name")},
                                   {kVALUE, std::string("v")}, {kNAMEWIDTHINPIX, 40u}, {kNAMEHEIGHTINPIX, 30u},
                                   {kVALWIDTHINPIX, 100u}, {kVALHEIGHTINPIX, 50u}});
        auto* viewer = top.Viewer<zVWNameValueText>();
        ASSERT_NE(viewer, nullptr);
        ASSERT_NE(viewer->GetNamePane(), nullptr);
        ASSERT_NE(viewer->GetValuePane(), nullptr);
        EXPECT_EQ(RectOf(*viewer->GetNamePane()), c.myNameRect);
        EXPECT_EQ(RectOf(*viewer->GetValuePane()), c.myValueRect);
        EXPECT_EQ(viewer->GetBounds().GetWidth(), c.myWidth);
        EXPECT_EQ(viewer->GetBounds().GetHeight(), c.myHeight);
        LetGo();
    }
}

TEST_F(NameValueTest, AWidthInUnitsOfMIsClampedInsteadOfWrappingAround)
{
    // 4000 "M"s are far wider than a 16-bit size holds: the old arithmetic wrapped to a narrow field.
    TextTopViewer& top = Show(zVWNameValueText::kViewerType, "",
                              {{kNAMEPOS, uint32_t(zVWNameVal::NTOR_TOP)}, {kTITLE, std::string("Name")},
                               {kVALUE, std::string("v")}, {kNAMEWIDTH, 4000u}});
    auto* viewer = top.Viewer<zVWNameValueText>();
    ASSERT_NE(viewer, nullptr);
    int32_t width = 0, height = 0;
    viewer->MeasureName(width, height);
    EXPECT_EQ(width, zVWNameVal::kMaxExtent);
    EXPECT_GT(height, 0);
}

TEST_F(NameValueTest, TheBlanksAValueIsShownWithAreNotSavedWithIt)
{
    struct Case {
        const char* myName;
        std::vector<KV> myKeys;
        std::string myShown, mySaved;
    };
    const Case cases[] = {
        {"read-only: three blanks after the value", {{kVALUE, std::string("Storms")}, {kTITLE, std::string("Title:")}},
         "Storms   ", "Storms"},
        {"editable: the value as it is",
         {{kVALUE, std::string("Storms")}, {kTITLE, std::string("Title:")}, {kISEDITABLE, 1u}}, "Storms", "Storms"},
        // Without a caption the value pane stands alone, and without a value it holds the filler.
        {"no value: thirty blanks that save as nothing", {{kISEDITABLE, 1u}}, std::string(30, ' '), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.myName);
        TextTopViewer& top = Show(zVWNameValueText::kViewerType, "", c.myKeys);
        auto* viewer = top.Viewer<zVWNameValueText>();
        ASSERT_NE(viewer, nullptr);
        auto* pane = dynamic_cast<cEditControl*>(viewer->GetValuePane());
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(pane->GetText().View(), c.myShown);
        zAttributeValue value;
        ASSERT_TRUE(viewer->GetValueForKey(zBDKey(kVALUE), 0, value));
        EXPECT_EQ(value.GetPointer<cString>()->View(), c.mySaved);
        LetGo();
    }
}

TEST_F(NameValueTest, AListManagerAddsAndRemovesEntriesAndAnswersThemAll)
{
    TextTopViewer& top = Show(zVWNameValueListManager::kViewerType, "",
                              {{kTITLE, std::string("Keywords")}, {kLIST, std::vector<std::string>{"one", "two"}},
                               {kVALUE, std::string("two")}, {kLISTBOXTYPE, uint32_t(zVWNameValueListBox::LBTYPE_ENTRYLISTBOX)}},
                              {}, {{kISEDITABLE, 1u}});
    auto* viewer = top.Viewer<zVWNameValueListManager>();
    ASSERT_NE(viewer, nullptr);
    cComboBox& box = *viewer->GetComboBox();
    EXPECT_EQ(box.GetCurrentText().View(), "two");
    // A drop-down box is as high as EXTENDEDHEIGHT's default, whatever the value's height.
    EXPECT_EQ(box.GetRect().GetHeight(), zVWNameValueListBox::kDefaultExtendedHeight);

    box.SetEditText("three");
    EXPECT_EQ(viewer->HandleCommand(zVWNameValueListManager::ID_VIEW_ADD, nullptr, 0), 1);
    EXPECT_EQ(viewer->HandleCommand(zVWNameValueListManager::ID_VIEW_ADD, nullptr, 0), 1);   // already there
    box.SetCurrent(box.FindExact("one"));
    // REMOVE takes the entry out and goes no further: above it, REMOVE removes the document.
    EXPECT_EQ(viewer->HandleCommand(zVWNameValueListManager::ID_VIEW_REMOVE, nullptr, 0), 1);

    zAttributeValue list;
    ASSERT_TRUE(viewer->GetValueForKey(zBDKey(kLIST), 0, list));
    const auto* entries = list.GetPointer<cDynStringList>();
    ASSERT_EQ(entries->GetCount(), 2);
    EXPECT_EQ(entries->GetAt(0)->View(), "two");
    EXPECT_EQ(entries->GetAt(1)->View(), "three");
}

}   // namespace
