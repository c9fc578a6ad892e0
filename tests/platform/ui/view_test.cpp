/*
 * Checks the basic behaviour of windows: state and style flags, handles, pictures, pane layout,
 * closing and dialog units. Most tests build a few views, change one and read its state back
 * directly. Where layout follows a resize, the event loop is run until idle before the rectangles
 * are read.
 */
#include "platform/ui/view.h"

#include "platform/ui/doc_window.h"
#include "platform/ui/draw_text.h"
#include "platform/ui/help.h"
#include "platform/ui/mdi_frame.h"
#include "platform/ui/multi_scroll_pane.h"
#include "tests/fixtures/ui/ui_test.h"

#include <QImage>

#include <unistd.h>

namespace {

class ViewTest : public cUiTest {};

TEST_F(ViewTest, ShowHideEnableAndSendMessageReachTheView)
{
    struct cAnswering : cView {
        cAnswering() : cView(nullptr, cRect(0, 0, 50, 50)) {}
        intptr_t OnOtherMessage(uint16_t theMessage, uint16_t theWParam, intptr_t) override
        {
            // Doubles wParam for one private message, so the 42 returned for 21 shows that
            // SendMessage reaches this override and brings its result back.
            return theMessage == WM_USER + 5 ? theWParam * 2 : 0;
        }
    };
    cAnswering theView;
    EXPECT_EQ(theView.SendMessage(WM_USER + 5, 21), 42);
    theView.Show();
    EXPECT_TRUE(theView.IsVisible());
    theView.Hide();
    EXPECT_FALSE(theView.IsVisible());
    theView.Enable(0);
    EXPECT_FALSE(theView.IsEnabled());
    // Enabling is mirrored in the style bits, so code that reads the style sees the same state as
    // IsEnabled.
    EXPECT_EQ(theView.GetStyle() & WS_DISABLED, WS_DISABLED);
    theView.Enable(1);
    EXPECT_TRUE(theView.IsEnabled());
    uint16_t theHandle = theView.GetHandle();
    EXPECT_EQ(cView::FromHandle(theHandle), &theView);
    EXPECT_TRUE(cView::IsWindow(theHandle));
}

TEST_F(ViewTest, PictureOfAWindowIsAPngOfItsSize)
{
    cView theView(nullptr, cRect(0, 0, 120, 80));
    new cDrawText(&theView, cRect(4, 4, 116, 24), "Kestrin Window");
    theView.Show();
    // The process id keeps test programs that run at the same time from writing the same picture.
    std::string thePath = ::testing::TempDir() + "ui-picture-" + std::to_string(getpid()) + ".png";
    ASSERT_TRUE(cUiDriver::SavePicture(theView, thePath));
    QImage thePicture(QString::fromStdString(thePath));
    EXPECT_EQ(thePicture.width(), 120);
    EXPECT_EQ(thePicture.height(), 80);
    std::remove(thePath.c_str());
}

TEST_F(ViewTest, MultiScrollPaneKeepsItsHeaderAboveItsBodyAtItsWidth)
{
    cView theWindow(nullptr, cRect(0, 0, 300, 200));
    theWindow.Show();
    auto* thePane = new cMultiScrollPane(&theWindow, cRect(0, 0, 300, 200), 9109);
    auto* theHeader = new cView(thePane, cRect(0, 0, 10, 10));
    auto* theBody = new cView(thePane, cRect(0, 0, 10, 10));
    thePane->SetHeaderHeight(20);
    thePane->SetPanes(theHeader, theBody);
    // The 10 by 10 rectangles given to the panes are replaced: the header takes the full width and
    // the top 20 pixels, the body the rest, from 20 to 200.
    EXPECT_EQ(theHeader->GetRect(), cRect(0, 0, 300, 20));
    EXPECT_EQ(theBody->GetRect(), cRect(0, 20, 300, 200));
    thePane->SetRect(cRect(0, 0, 240, 100));
    // The new layout is read after the loop has gone idle, so that resizing work still queued is
    // done.
    EXPECT_TRUE(Driver().RunUntilIdle());
    EXPECT_EQ(theBody->GetRect(), cRect(0, 20, 240, 100));
}

TEST_F(ViewTest, HelpShowsANoticeThatThereIsNoHelp)
{
    // Queued before Show, which puts up a box and waits for its answer.
    Driver().AnswerNextMessageBox(IDOK);
    App().GetHelp().Show(1, 8528);
    ASSERT_EQ(Driver().GetSeen().size(), 1u);
    EXPECT_EQ(Driver().GetSeen()[0].myTitle, "Help");
}

TEST_F(ViewTest, CloseOfTheApplicationAsksEveryDocumentWindow)
{
    // A document whose consent the test can switch: the application may close when CanClose
    // answers 1 here and may not when it answers 0.
    struct cRefusing : cDocWindow {
        explicit cRefusing(cBureaucrat* theOwner) : cDocWindow(theOwner) {}
        int CanClose() override { return myCanClose; }
        int myCanClose = 0;
    };
    auto* theFrame = new cMDIFrame(&App(), 0);
    App().SetMainWindow(theFrame);
    auto* theDoc = new cRefusing(&App());
    (new cView(theFrame, "W", theDoc))->Show();
    EXPECT_EQ(App().CanClose(), 0);
    theDoc->myCanClose = 1;
    EXPECT_EQ(App().CanClose(), 1);
    EXPECT_TRUE(theDoc->CloseAll());
}

TEST_F(ViewTest, SystemCommandsCanBeTakenOutOfADesktopWindow)
{
    auto* theFrame = new cMDIFrame(&App(), 0);
    App().SetMainWindow(theFrame);
    auto* theView = new cView(theFrame, "Viewer", nullptr, cRect(0, 0, 200, 100));
    theView->Show();
    EXPECT_TRUE(theView->RemoveSystemCommand(SC_MAXIMIZE));
    EXPECT_TRUE(theView->RemoveSystemCommand(SC_SIZE));
    EXPECT_FALSE(theView->RemoveSystemCommand(SC_MOVE));
    // Taking out the maximize and size commands also drops their style bits. SC_MOVE is refused,
    // and Move from the program keeps working.
    EXPECT_EQ(theView->GetStyle() & (WS_MAXIMIZEBOX | WS_THICKFRAME), 0u);
    EXPECT_TRUE(theView->IsVisible());
    theView->Move(10, 10, 300, 150);
    EXPECT_EQ(theView->GetRect().GetWidth(), 300) << "the program still sizes it";
}

TEST(ViewUnitsTest, DialogUnitsFollowTheBaseUnitsOfTheFixedFont)
{
    // This test is outside the fixture, so it makes the application itself before asking for the
    // units.
    cApplication theApplication;
    uint32_t theUnits = cView::GetDialogBaseUnits();
    // The low word holds the horizontal base unit, the high word the vertical one.
    int32_t theX = static_cast<int32_t>(theUnits & 0xFFFF);
    int32_t theY = static_cast<int32_t>(theUnits >> 16);
    EXPECT_GT(theX, 3);
    EXPECT_GT(theY, 8);
    cRect thePixels = cView::DialogUnitsToPixels(cRect(0, 0, 104, 24));
    // A horizontal dialog unit is a quarter of the base width and a vertical one an eighth of the
    // base height, rounded to the nearest pixel. With a base of 8 by 16, 104 by 24 units become
    // 208 by 48 pixels.
    EXPECT_EQ(thePixels.GetWidth(), (104 * theX + 2) / 4);
    EXPECT_EQ(thePixels.GetHeight(), (24 * theY + 4) / 8);
}

}   // namespace
