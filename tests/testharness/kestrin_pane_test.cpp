// The test pane: the first report of a test opens the program's document window with the pane,
// which shows the line centred; later reports change the line in the same window.

#include "shell/kestrin_document.h"
#include "testharness/kestrin_pane.h"
#include "platform/ui/win_constants.h"
#include "tests/testharness/test_menu_fixture.h"

namespace {

zzKestrinPane* FindPane(cView& theView)
{
    for (cView* theChild : theView.GetChildren())
        if (auto* thePane = dynamic_cast<zzKestrinPane*>(theChild))
            return thePane;
    return nullptr;
}

// Whether any pixel of the picture's middle band differs from its corner: text was drawn there.
bool HasInkInTheMiddle(cView& theView)
{
    const cUiDriver::Picture thePicture = cUiDriver::TakePicture(theView);
    const int32_t theMiddle = thePicture.myHeight / 2;
    for (int32_t y = theMiddle - 4; y <= theMiddle + 4; ++y)
        for (int32_t x = thePicture.myWidth / 4; x < thePicture.myWidth * 3 / 4; ++x)
            if (thePicture.At(x, y) != thePicture.At(0, 0))
                return true;
    return false;
}

TEST_F(TestMenuTest, TheFirstReportOpensTheTestPaneAndLaterOnesChangeItsLine)
{
    StartWithTestMenu();
    ASSERT_EQ(myApp->GetDocWindowCount(), 0u);
    ASSERT_TRUE(Choose(8227));   // "Dump Hash Table" reports that it has nothing to do
    ASSERT_EQ(myApp->GetDocWindowCount(), 1u);
    auto* theDocument = dynamic_cast<zzKestrinDocument*>(myApp->GetDocWindows().front());
    ASSERT_NE(theDocument, nullptr);
    EXPECT_EQ(theDocument->GetFrame()->GetTitle().View(), "Kestrin Window");
    zzKestrinPane* thePane = FindPane(*theDocument->GetFrame());
    ASSERT_NE(thePane, nullptr);
    EXPECT_EQ(zzKestrinPane::GetLine(), "Replication: Dump Hash Table: nothing to do");
    EXPECT_TRUE(HasInkInTheMiddle(*thePane));

    ASSERT_TRUE(Choose(8227, MK_SHIFT));   // "Compact Test 2" has nothing to do either
    EXPECT_EQ(myApp->GetDocWindowCount(), 1u);
    EXPECT_EQ(zzKestrinPane::GetLine(), "Replication: Compact Test 2: nothing to do");
    theDocument->CloseAll();
    EXPECT_TRUE(myDriver->RunUntil([&] { return myApp->GetDocWindowCount() == 0; }));
}

}   // namespace
