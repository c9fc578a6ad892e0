// The named sub-tests palette, the query-manager test and the top-folder test, chosen from the
// Test menu and pressed on the palette as the developer does.

#include "items/folder.h"
#include "items/item_locker.h"
#include "items/item_surrogate.h"
#include "platform/ui/pane.h"
#include "platform/ui/picture_popup.h"
#include "platform/ui/view_peer.h"
#include "platform/ui/push_button.h"
#include "tasks/subscription.h"
#include "tasks/task.h"
#include "tasks/task_manager.h"
#include "tasks/task_token.h"
#include "shell/kes_app.h"
#include "shell/toolbar.h"
#include "testharness/kestrin_pane.h"
#include "testharness/named_subtests_test.h"
#include "tests/testharness/test_menu_fixture.h"
#include "viewers/inspector_director.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

using zzSubtests = zzNamedSubtestsTest;

class NamedSubtestsTest : public TestMenuTest {
protected:
    zzSubtests& Subtests() { return *dynamic_cast<zzSubtests*>(myApp->GetTestObject(21)); }
    // The palette's buttons in palette order.
    std::vector<cPushButton*> Buttons()
    {
        std::vector<cPushButton*> theButtons;
        if (cPane* thePalette = Subtests().GetPalette())
            for (cView* theChild : thePalette->GetChildren())
                if (auto* theButton = dynamic_cast<cPushButton*>(theChild))
                    theButtons.push_back(theButton);
        return theButtons;
    }
    void Press(uint16_t theCommand)
    {
        for (cPushButton* theButton : Buttons())
            if (theButton->GetId() == theCommand) {
                cUiDriver::Click(*theButton);
                EXPECT_TRUE(myDriver->RunUntilIdle());
                return;
            }
        ADD_FAILURE() << "no button " << theCommand;
    }
};

TEST_F(NamedSubtestsTest, TheFirstEntryBuildsThePaletteOnceTheSecondHidesIt)
{
    StartWithTestMenu();
    ASSERT_TRUE(Choose(zzSubtests::kShowPalette));
    ASSERT_NE(Subtests().GetPalette(), nullptr);
    std::vector<uint16_t> theIds;
    for (cPushButton* theButton : Buttons())
        theIds.push_back(theButton->GetId());
    EXPECT_EQ(theIds, (std::vector<uint16_t>{0, 8963, 3, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
    EXPECT_TRUE(Subtests().GetPalette()->IsVisible());
    EXPECT_TRUE(IsCheckedOnOpening(zzSubtests::kShowPalette));
    ASSERT_TRUE(Choose(zzSubtests::kHidePalette));
    EXPECT_FALSE(Subtests().GetPalette()->IsVisible());
    cPane* theFirst = Subtests().GetPalette();
    ASSERT_TRUE(Choose(zzSubtests::kShowPalette));
    EXPECT_EQ(Subtests().GetPalette(), theFirst) << "shown again, not built again";
    EXPECT_TRUE(theFirst->IsVisible());
    EXPECT_FALSE(IsCheckedOnOpening(zzSubtests::kShowPalette));
}

TEST_F(NamedSubtestsTest, TheButtonsRunTheirSubtestsAndRepeatingThemAddsNothing)
{
    StartWithTestMenu();
    // The Custom folder's own design, as the installed store holds it.
    StoreBuiltInDesign(35);
    ASSERT_TRUE(Choose(zzSubtests::kShowPalette));
    // "CUST" opens the Custom folder in its window.
    Press(0);
    EXPECT_TRUE(myDriver->RunUntil([] { return zInspectorDirector::FindForItem(kCustomFolderzOID) != nullptr; }));
    // "sys" and "reg" switch the subscriptions' task list.
    Press(8);
    EXPECT_EQ(zSubscription::GetTaskList(), kSystemTaskManagerzOID);
    Press(9);
    EXPECT_EQ(zSubscription::GetTaskList(), kTaskManagerzOID);
    // "stat" twice: one status object.
    Press(10);
    zKesStatusObj* theStatus = zzSubtests::GetTestStatusObject();
    EXPECT_NE(theStatus, nullptr);
    Press(10);
    EXPECT_EQ(zzSubtests::GetTestStatusObject(), theStatus);
    // "suritm" twice: the service item stands once at the head of Custom.
    constexpr zOID kTarget{4101, 0, 0, 0, 0x23, 0x72};
    for (int i = 0; i < 2; ++i) {
        myRecorder->AnswerNextBox(2);
        Press(12);
    }
    const std::vector<zOID> theCustom = ChildrenOf(kCustomFolderzOID);
    EXPECT_EQ(std::count(theCustom.begin(), theCustom.end(), kTarget), 1);
    ASSERT_FALSE(theCustom.empty());
    EXPECT_EQ(theCustom.front(), kTarget);
    EXPECT_NE(zItemLocker(kTarget).GetPtrAs<zItemSurrogate>(), nullptr);
    // "ddict" queues the named retrieve task in the system task list.
    Press(13);
    std::vector<std::string> theNames;
    {
        zItemLocker theList(kSystemTaskManagerzOID);
        auto* theManager = theList.GetPtrAs<zSMTaskManager>();
        for (uint16_t i = 0; i < theManager->GetTaskCount(); ++i) {
            zItemLocker theLocker(theManager->GetToken(i).GetTaskzOID());
            if (auto* theItem = theLocker.GetPtrAs<zSMTask>())
                theNames.push_back(theItem->GetName().Std());
        }
    }
    EXPECT_NE(std::find(theNames.begin(), theNames.end(), "Deep Replicate System Data Fldr"), theNames.end());
    // "dlg" shows one box per button of the test template.
    const size_t theBefore = myRecorder->GetRecords().size();
    Press(11);
    std::vector<std::string> theTexts;
    for (size_t i = theBefore; i < myRecorder->GetRecords().size(); ++i)
        theTexts.push_back(myRecorder->GetRecords()[i].myTitle.Std() + ": " + myRecorder->GetRecords()[i].myText.Std());
    EXPECT_EQ(theTexts, (std::vector<std::string>{"Button Number 0: Button Text = Yes. *** Button ID = 6",
                                                   "Button Number 1: Button Text = No. *** Button ID = 7",
                                                   "Button Number 2: Button Text = Cancel. *** Button ID = 3"}));
}

// "intst" drops the Inbox button's new-mail picture down under the button, at the picture's own
// size; the popup takes the keys and the presses, and Escape or a press outside it closes it.
TEST_F(NamedSubtestsTest, IntstDropsThePictureUnderTheInboxButtonUntilEscapeOrAClickOutside)
{
    StartWithTestMenu();
    ASSERT_TRUE(Choose(zzSubtests::kShowPalette));
    zKesToolbar* theToolbar = myApp->GetToolbar();
    ASSERT_NE(theToolbar, nullptr);
    QWidget* theInbox = theToolbar->FindSubview(zKesToolbar::kInboxButton)->GetPeer()->GetWidget();
    const QPoint theBelow = theInbox->mapToGlobal(QPoint(0, theInbox->height()));
    const auto thePressOutside = [](QWidget* thePopup) {
        const QPointF theOutside(thePopup->width() + 20, thePopup->height() + 20);
        QMouseEvent thePress(QEvent::MouseButtonPress, theOutside, thePopup->mapToGlobal(theOutside), Qt::LeftButton,
                             Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(thePopup, &thePress);
    };
    const auto thePressEscape = [](QWidget* thePopup) {
        QKeyEvent thePress(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(thePopup, &thePress);
    };
    const std::vector<std::pair<const char*, std::function<void(QWidget*)>>> theClosings{
        {"Escape", thePressEscape}, {"a press outside", thePressOutside}};
    for (const auto& [theName, theClose] : theClosings) {
        SCOPED_TRACE(theName);
        Press(15);
        ASSERT_TRUE(cPicturePopup::IsShown());
        EXPECT_EQ(cPicturePopup::GetShownBitmap(), zKesToolbar::kInboxNewPicture);
        EXPECT_EQ(cPicturePopup::GetTarget(), static_cast<cBureaucrat*>(myApp.get()));
        const cRect theRect = cPicturePopup::GetShownRect();
        EXPECT_EQ(theRect.GetLeft(), theBelow.x());
        EXPECT_EQ(theRect.GetTop(), theBelow.y());
        // The toolbar's five frames of 62 x 46.
        EXPECT_EQ(theRect.GetWidth(), 5 * 62);
        EXPECT_EQ(theRect.GetHeight(), 46);
        QWidget* thePopup = QApplication::activePopupWidget();
        ASSERT_NE(thePopup, nullptr) << "the popup takes the input";
        theClose(thePopup);
        EXPECT_TRUE(myDriver->RunUntil([] { return !cPicturePopup::IsShown(); }));
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }
}

TEST_F(TestMenuTest, TheQueryManagerAndTopFolderEntriesOpenTheirItems)
{
    StartWithTestMenu();
    StoreBuiltInDesign();
    // The top-folder test opens the local top folder and takes no mark.
    ASSERT_TRUE(Choose(8222));
    EXPECT_TRUE(myDriver->RunUntil([] { return zInspectorDirector::FindForItem(kTopzOID) != nullptr; }));
    EXPECT_FALSE(IsCheckedOnOpening(8222));
    // Offline, a new query manager goes into the local top folder; its window asks for a name.
    std::vector<std::string> theTitles;
    auto cancelName = [&](cDialogBox& theDialog) {
        theTitles.push_back(theDialog.GetTitle().Std());
        cUiDriver::PressButton(theDialog, 3);
    };
    myDriver->AnswerNextDialog(cancelName);
    ASSERT_TRUE(Choose(9693));
    EXPECT_EQ(zzKestrinPane::GetLine(), "Query Manager: a new one, opened");
    EXPECT_FALSE(IsCheckedOnOpening(9693));
    myDriver->AnswerNextDialog(cancelName);
    ASSERT_TRUE(Choose(9695));
    EXPECT_EQ(zzKestrinPane::GetLine(), "Query Manager: the default one, opened");
    EXPECT_EQ(theTitles, (std::vector<std::string>{"Creating Query Manager", "Creating Query Manager"}));
}

}   // namespace
