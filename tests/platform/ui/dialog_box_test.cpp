/*
 * Builds dialogs from test window templates and checks how user input, posted commands, timers and
 * exceptions steer a modal run. The fixture installs the templates, and a test then queues a
 * lambda with AnswerNextDialog that plays the user once the run has begun. The queueing has to
 * come before RunModal, because that call returns only when the dialog has ended, with the end
 * code as its result. Commands travel through the virtual HandleCommand, so the local dialog
 * classes override it to log, redirect or throw.
 */
#include "platform/ui/dialog_box.h"

#include "platform/core/library_errors.h"
#include "platform/ui/check_box.h"
#include "platform/ui/draw_text.h"
#include "platform/ui/edit_control.h"
#include "platform/ui/list_box.h"
#include "platform/ui/password_field.h"
#include "platform/ui/postable.h"
#include "platform/ui/push_button.h"
#include "platform/ui/radio_group.h"
#include "platform/ui/template_item.h"
#include "platform/ui/text_item_helper.h"
#include "platform/ui/time_field.h"
#include "platform/ui/timer.h"
#include "tests/fixtures/ui/test_resources.h"
#include "tests/fixtures/ui/ui_test.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr uint16_t kLogin = 9626;
constexpr uint16_t kPassword = 12985;

// Registers four windows under 9626, 12985, 300 and 301. Number 302 stays unregistered on purpose:
// ClassThatNobodyMakesIsAResourceError needs one id that is missing altogether.
void AddTemplates(cTestResources& theResources)
{
    cTestWindow theLogin;
    theLogin.myCaption = "Login";
    theLogin.myWidth = 220;
    theLogin.myHeight = 120;
    // Each row gives class name, id, position, size and text. A leading "@" marks the default
    // button and is stripped from the label, so "@Connect" makes 8702 the default with the text
    // "Connect".
    theLogin.myControls = {
        {"cDrawText", 9627, 8, 8, 120, 10, "name"},
        {"cPasswordField", 9628, 8, 22, 120, 12},
        {"cStaticText", 0xFFFF, 8, 40, 120, 10, "Please confirm your name and password"},
        {"cPushButton", 8702, 8, 90, 50, 14, "@Connect"},
        {"cPushButton", 8703, 62, 90, 50, 14, "Don't Connect"},
        {"cPushButton", 8704, 116, 90, 50, 14, "Quit"},
        {"cCheckBox", 10257, 8, 60, 120, 10, "&Enter password automatically..."},
    };
    cTestWindow thePasswordWindow;
    thePasswordWindow.myCaption = "Enter Password Automatically";
    // The row order is the tab order, which the Tab test relies on: 10266 gets the first focus, 2
    // comes next, and 10259 is last, where Shift+Tab from the first control lands. Moving a row
    // changes that test.
    thePasswordWindow.myControls = {
        {"cPasswordField", 10266, 50, 30, 100, 12},
        {"cPushButton", 2, 40, 60, 50, 14, "@OK"},
        {"cPushButton", 3, 100, 60, 50, 14, "Cancel"},
        {"cTimeField", 10259, 50, 46, 60, 12},
    };
    cTestWindow theGroups;
    theGroups.myCaption = "Groups";
    // Mixes classes the library makes itself with zOwnControl, which only cFactoryApp can make.
    // The cTextItemHelper row does not become a control of its own but ends up as the helper of
    // the list box in the row before it.
    theGroups.myControls = {
        {"cRadioGroup", 10214, 8, 8, 100, 40, "Dial Type"},
        {"cRadioButton", 10215, 4, 10, 40, 10, "&Tone", 0x50000000, 0},
        {"cRadioButton", 10216, 50, 10, 40, 10, "&Pulse", 0x50000000, 0},
        {"cListBox", 9817, 110, 8, 80, 60},
        {"cTextItemHelper", 0xFFFF, 0, 0, 0, 0, "", 0, 3},
        {"zOwnControl", 777, 8, 60, 40, 12, "own"},
    };
    cTestWindow theUnknown;
    theUnknown.myCaption = "Unknown";
    theUnknown.myControls = {{"zNobodyMakesThis", 1, 0, 0, 10, 10}};
    // Install closes the chain after every window has been added. Window 301 exists but holds a
    // class that no factory makes, so it fails in another way than the absent 302.
    theResources.Window(kLogin, theLogin).Window(kPassword, thePasswordWindow).Window(300, theGroups).Window(301, theUnknown).Install();
}

// A dialog of the program's kind: it runs in its own constructor and writes down what reaches it.
class cLoginDialog : public cDialogBox {
public:
    // RunModal is called inside this constructor, and the overrides below still take effect: once
    // the body runs, the cDialogBox base is complete and virtual calls reach cLoginDialog. Both
    // members are initialised before the body too, so the handlers can write to myLog during the
    // run.
    cLoginDialog(std::vector<std::string>& theLog, bool theIsCancelledEarly = false) : cDialogBox(nullptr, kLogin), myLog(theLog)
    {
        SetControlText(9627, "Member");
        GetEditControl(9628)->SetTextLimit(31);
        // The password is still empty here, so Connect starts disabled. The Enter test depends on
        // that.
        UpdateButtons();
        // Command 3 ends the dialog before RunModal is reached, which must then return 3 at once
        // instead of waiting for input.
        if (theIsCancelledEarly)
            SendCommand(3);
        myAnswer = RunModal();
    }
    // Logs the command first, so that even those passed on to the base class appear in the log. A
    // return of 1 marks the command as handled; whatever this class does not know goes to
    // cDialogBox.
    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override
    {
        myLog.push_back("command " + std::to_string(theCommand));
        switch (theCommand) {
        case 8702:
            // Connect disables itself but leaves the dialog open, as the run is meant to go on
            // until a later command brings the answer.
            GetPushButton(8702)->Enable(0);
            return 1;
        case 8703:
            EndDialog(8703);
            return 1;
        case 8705:
            // Translates 8705 into the base class's OK command, so the run ends with 2 and not
            // with 8705.
            return cDialogBox::HandleCommand(2, theArgument, theWord);
        default:
            return cDialogBox::HandleCommand(theCommand, theArgument, theWord);
        }
    }
    // Runs after the edit's command 12, once for each typed character, and brings the Connect
    // button into line with the new password.
    void ControlChanged() override
    {
        myLog.push_back("changed");
        UpdateButtons();
    }
    // Connect is enabled exactly while field 9628 holds text: an empty field disables it, and the
    // first typed letter enables it.
    void UpdateButtons()
    {
        cDynString thePassword;
        GetControlText(9628, thePassword);
        GetPushButton(8702)->Enable(!thePassword.IsEmpty());
    }
    // A reference to the test's own vector, which must be declared before the dialog so that it
    // outlives it.
    std::vector<std::string>& myLog;
    int myAnswer = 0;
};

class DialogBoxTest : public cUiTest {
protected:
    // The templates go in before the base set-up, so they are already in place for whatever that
    // starts.
    void SetUp() override
    {
        AddTemplates(myResources);
        cUiTest::SetUp();
    }
    cTestResources myResources;
};

TEST_F(DialogBoxTest, TemplateBuildsEachControlAsItsClassFindableById)
{
    cDialogBox theDialog(nullptr, kLogin);
    EXPECT_EQ(theDialog.GetTitle(), "Login");
    EXPECT_NE(dynamic_cast<cDrawText*>(theDialog.FindSubview(9627)), nullptr);
    EXPECT_NE(dynamic_cast<cPasswordField*>(theDialog.GetEditControl(9628)), nullptr);
    EXPECT_NE(theDialog.GetCheckBox(10257), nullptr);
    // The typed getters give null both for an id that exists with another class, as here, and for
    // an id that is not in the dialog at all, as 4711 below.
    EXPECT_EQ(theDialog.GetCheckBox(8702), nullptr) << "a push button is no check box";
    EXPECT_EQ(theDialog.GetControl(4711), nullptr);
    ASSERT_NE(theDialog.GetDefaultButton(), nullptr);
    EXPECT_EQ(theDialog.GetDefaultButton()->GetId(), 8702);
    EXPECT_EQ(theDialog.GetPushButton(8702)->GetText(), "Connect") << "the default mark is no part of the label";
    cDynString theText;
    // GetControlText returns the length of the text as well as filling the string: 4 for "name",
    // then 6 once "Member" has replaced it.
    EXPECT_EQ(theDialog.GetControlText(9627, theText), 4u);
    EXPECT_EQ(theText, "name");
    EXPECT_TRUE(theDialog.SetControlText(9627, "Member"));
    EXPECT_EQ(theDialog.GetControlText(9627, theText), 6u);
}

TEST_F(DialogBoxTest, ButtonsEndTheDialogWithTwoAndThree)
{
    struct Case {
        uint16_t myButton;
        int myEndCode;
    };
    for (Case theCase : {Case{2, 2}, Case{3, 3}}) {
        SCOPED_TRACE(theCase.myButton);
        // Capturing theCase by reference is sound because RunModal below finishes within the same
        // turn of the loop, while the variable still exists.
        Driver().AnswerNextDialog([&](cDialogBox& d) { cUiDriver::PressButton(d, theCase.myButton); });
        cDialogBox theDialog(nullptr, kPassword);
        EXPECT_EQ(theDialog.RunModal(), theCase.myEndCode);
        EXPECT_FALSE(theDialog.IsVisible());
    }
}

TEST_F(DialogBoxTest, RunsModallyInItsConstructorAndTakesCommandsThatArriveMeanwhile)
{
    std::vector<std::string> theLog;
    // A callback's command arrives while the dialog waits, as the connection's answer would.
    struct cCallback : cPostable {
        int Run() override
        {
            // Looks the dialog up at the moment of delivery instead of storing a pointer, so a
            // callback that arrives when no dialog is active does nothing.
            if (cDialogBox* d = cApplication::GetCurrent()->GetActiveDialog())
                d->HandleCommand(8705, this, 0);
            return 1;
        }
    };
    // The order matters: typing enables Connect, the press then disables it, and the posted object
    // runs later from the waiting loop, where its 8705 ends the dialog.
    Driver().AnswerNextDialog([](cDialogBox& d) {
        cUiDriver::TypeText(*d.GetEditControl(9628), "secret");
        cUiDriver::PressButton(d, 8702);
        cApplication::GetCurrent()->PostLater(new cCallback());
    });
    cLoginDialog theDialog(theLog);
    EXPECT_EQ(theDialog.myAnswer, 2);
    std::vector<std::string> theExpected;
    // "secret" has six letters and each one logs a command and a change, which makes 12 entries
    // before the two commands that follow.
    for (int i = 0; i < 6; ++i) {
        theExpected.push_back("command 12");   // the edit's notice, naming it
        theExpected.push_back("changed");
    }
    theExpected.push_back("command 8702");   // a press is no change of a value
    theExpected.push_back("command 8705");
    EXPECT_EQ(theLog, theExpected);
    // The password is not empty, so a ControlChanged after the press would have enabled Connect
    // again. That it is still disabled confirms the press caused none.
    EXPECT_FALSE(theDialog.GetPushButton(8702)->IsEnabled());
}

TEST_F(DialogBoxTest, CancelledDuringConstructionEndsWithoutShowing)
{
    std::vector<std::string> theLog;
    // No answer is queued, because the early command 3 must keep the driver from ever seeing this
    // dialog.
    cLoginDialog theDialog(theLog, true);
    EXPECT_EQ(theDialog.myAnswer, 3);
    EXPECT_TRUE(Driver().GetSeen().empty()) << "no modal run began";
}

TEST_F(DialogBoxTest, EnterGivesTheDefaultButtonEscapeCancels)
{
    std::vector<std::string> theLog;
    Driver().AnswerNextDialog([](cDialogBox& d) {
        cUiDriver::SendKey(*d.GetEditControl(9628), VK_RETURN);   // Connect is disabled: nothing
        // Moves the default mark from 8702 to 8703, so the second Enter takes the "Don't Connect"
        // branch of HandleCommand and ends the run with 8703.
        d.SetDefaultButton(8703);
        EXPECT_FALSE(d.GetPushButton(8702)->IsDefault());
        cUiDriver::SendKey(*d.GetEditControl(9628), VK_RETURN);
    });
    cLoginDialog theDialog(theLog);
    EXPECT_EQ(theDialog.myAnswer, 8703);

    // A plain cDialogBox has no handler of its own, so this shows that Escape gives the same end
    // code as the Cancel button, 3.
    Driver().AnswerNextDialog([](cDialogBox& d) { cUiDriver::SendKey(d, VK_ESCAPE); });
    cDialogBox theSecond(nullptr, kPassword);
    EXPECT_EQ(theSecond.RunModal(), 3);
}

TEST_F(DialogBoxTest, TabMovesTheFocusThroughTheControlsInTemplateOrder)
{
    Driver().AnswerNextDialog([](cDialogBox& d) {
        EXPECT_EQ(cView::GetFocus(), d.GetEditControl(10266)) << "the first control has the focus";
        cUiDriver::SendKey(d, VK_TAB);
        EXPECT_EQ(cView::GetFocus(), d.GetPushButton(2));
        cUiDriver::SendKey(d, VK_TAB, MK_SHIFT);
        EXPECT_EQ(cView::GetFocus(), d.GetEditControl(10266));
        cUiDriver::SendKey(d, VK_TAB, MK_SHIFT);
        EXPECT_EQ(cView::GetFocus(), d.GetEditControl(10259)) << "Shift+Tab wraps to the last";
        // Nothing above ends the dialog, so without this call the modal run would keep waiting.
        d.EndDialog(3);
    });
    cDialogBox theDialog(nullptr, kPassword);
    theDialog.RunModal();
}

TEST_F(DialogBoxTest, ControlThatRefusesItsTextKeepsTheDialogOpen)
{
    Driver().AnswerNextDialog([](cDialogBox& d) {
        // 25:99 is no time of day, so the field refuses it and OK must not end the run. After 9:30
        // the same press gives 2.
        d.SetControlText(10259, "25:99");
        cUiDriver::PressButton(d, 2);
        EXPECT_FALSE(d.IsEnded()) << "the time field refused";
        d.SetControlText(10259, "9:30");
        cUiDriver::PressButton(d, 2);
    });
    cDialogBox theDialog(nullptr, kPassword);
    EXPECT_EQ(theDialog.RunModal(), 2);
}

TEST_F(DialogBoxTest, TimersAndPostedObjectsRunWhileADialogWaits)
{
    // Ends the active dialog on its third tick. The comparison is for equality, so later ticks
    // leave the dialog alone.
    struct cEnder : cTimer {
        cEnder() : cTimer(nullptr, 2) {}
        void Tick() override
        {
            if (++myTicks == 3)
                if (cDialogBox* d = cApplication::GetCurrent()->GetActiveDialog())
                    d->EndDialog(8621);
        }
        int myTicks = 0;
    };
    // The answer does nothing, which leaves the timer as the one thing that can end this run. The
    // code 8621 therefore proves that ticks arrive while the dialog waits.
    Driver().AnswerNextDialog([](cDialogBox&) {});
    cEnder theTimer;
    cDialogBox theDialog(nullptr, kPassword);
    EXPECT_EQ(theDialog.RunModal(), 8621);
}

TEST_F(DialogBoxTest, HiddenModalRunHoldsInputAwayAndEndsOnItsCommand)
{
    struct cHidden : cDialogBox {
        cHidden() : cDialogBox(nullptr, kPassword) {}
        int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override
        {
            if (theCommand == 8621) {
                // Passes the current end code back unchanged. The run thus returns the value that
                // was set before it began, 3, and not the command number 8621.
                EndDialog(GetEndCode());
                return 1;
            }
            return cDialogBox::HandleCommand(theCommand, theArgument, theWord);
        }
    };
    Driver().AnswerNextDialog([](cDialogBox& d) {
        EXPECT_FALSE(d.IsVisible());
        cUiDriver::PressButton(d, 2);   // input is held: the click goes nowhere
        EXPECT_FALSE(d.IsEnded());
        // A posted command still gets through while input is held, and it is what ends the hidden
        // run.
        d.PostMessage(WM_POSTEDCOMMAND, 8621, 0);
    });
    cHidden theDialog;
    EXPECT_EQ(theDialog.RunModalHidden(), 3) << "the preset end code";
}

TEST_F(DialogBoxTest, ExceptionOfAHandlerLeavesTheModalRunAndReachesTheCaller)
{
    struct cThrowing : cDialogBox {
        cThrowing() : cDialogBox(nullptr, kPassword) {}
        int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override
        {
            // Throws from inside the modal run when OK is pressed. The exception has to leave
            // through RunModal, and the checks below require that the dialog is by then hidden, no
            // longer running and no longer the active one.
            if (theCommand == 2)
                throw std::runtime_error("handler failed");
            return cDialogBox::HandleCommand(theCommand, theArgument, theWord);
        }
    };
    Driver().AnswerNextDialog([](cDialogBox& d) { cUiDriver::PressButton(d, 2); });
    cThrowing theDialog;
    EXPECT_THROW(theDialog.RunModal(), std::runtime_error);
    EXPECT_FALSE(theDialog.IsRunning());
    EXPECT_FALSE(theDialog.IsVisible());
    EXPECT_EQ(App().GetActiveDialog(), nullptr);
}

// The program's control factory, asked for the names the library does not know.
class cFactoryApp : public cApplication {
public:
    // Records the name before deciding, so myAsked shows every class that reached the factory.
    // Names it does not know go on to the base class; for zNobodyMakesThis that ends in
    // xResourceNotLoaded.
    cObject* CreateControl(const cTemplateItem& theItem, uint16_t theValue) override
    {
        myAsked.emplace_back(theItem.GetClassName());
        if (theItem.IsClass("zOwnControl"))
            return new cDrawText(theItem);
        return cApplication::CreateControl(theItem, theValue);
    }
    std::vector<std::string> myAsked;
};

class DialogFactoryTest : public DialogBoxTest {
protected:
    // Puts cFactoryApp in place of the usual application, which is what makes the static_cast of
    // App() in the test below valid.
    std::unique_ptr<cApplication> MakeApplication() override { return std::make_unique<cFactoryApp>(); }
};

TEST_F(DialogFactoryTest, UnknownClassesGoToTheApplicationsFactoryAndHelpersToTheirList)
{
    cDialogBox theDialog(nullptr, 300);
    // Window 300 has six rows, yet only one name was asked for: the library makes its own classes
    // without consulting the application.
    EXPECT_EQ(static_cast<cFactoryApp&>(App()).myAsked, std::vector<std::string>{"zOwnControl"});
    EXPECT_NE(theDialog.GetControl(777), nullptr);
    cRadioGroup* theGroup = theDialog.GetRadioGroup(10214);
    ASSERT_NE(theGroup, nullptr);
    EXPECT_EQ(theGroup->GetButtons().size(), 2u);
    EXPECT_TRUE(theGroup->Select(10216));
    EXPECT_EQ(theGroup->GetCheckedId(), 10216);
    cListBox* theList = theDialog.GetListBox(9817);
    ASSERT_NE(theList, nullptr);
    EXPECT_NE(dynamic_cast<cTextItemHelper*>(theList->GetHelper()), nullptr);
}

TEST_F(DialogFactoryTest, ClassThatNobodyMakesIsAResourceError)
{
    // 301 is found but one of its controls cannot be made, hence NotLoaded; 302 was never
    // registered, hence NotFound.
    EXPECT_THROW(cDialogBox(nullptr, 301), xResourceNotLoaded);
    EXPECT_THROW(cDialogBox(nullptr, 302), xResourceNotFound);
}

TEST_F(DialogBoxTest, LayoutRectangleIsInDialogUnits)
{
    cDialogBox theDialog(nullptr, kPassword);
    // Width is 190 - 40 = 150 and height is 51 + 24 - 20 = 55, in dialog units. The comparison
    // allows a difference of 1 for rounding on the way to pixels and back.
    theDialog.SetLayoutRect(cRect(40, 20, 190, 51 + 12 * 2));
    cRect theUnits = theDialog.GetLayoutRect();
    EXPECT_NEAR(theUnits.GetWidth(), 150, 1);
    EXPECT_NEAR(theUnits.GetHeight(), 55, 1);
}

}   // namespace
