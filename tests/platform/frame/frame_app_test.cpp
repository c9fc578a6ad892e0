/*
 * Runs a whole application with a main window and checks that chores, framing events and modal
 * boxes work together in its message loop. Each test starts the application, schedules chores or
 * posts events, and steps the loop until a condition holds. For a modal box, Run() itself keeps
 * the loop going, so the answer has to come from inside: from the modal observer or from a chore
 * that runs while the box is open. The chore scheduler and the event queue are shared by all tests
 * and are emptied around each one.
 */
#include "platform/frame/frame_app.h"

#include "platform/core/resource_store.h"
#include "platform/frame/app_holders.h"
#include "platform/frame/chore_scheduler.h"
#include "platform/frame/error_message.h"
#include "platform/frame/frame_event.h"
#include "platform/frame/message_box.h"
#include "platform/frame/notice_texts.h"
#include "platform/ui/dialog_box.h"
#include "platform/ui/push_button.h"
#include "platform/ui/view.h"
#include "platform/ui/win_constants.h"
#include "resources/program_resources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

// A main window that notes the framing events it receives.
class EventWindow : public cView {
public:
    EventWindow() : cView(nullptr, cRect(0, 0, 400, 300)) {}
    intptr_t HandleMessage(uint16_t theMessage, uint16_t theWParam, intptr_t theLParam, uint16_t theWord) override
    {
        // Framing events are noted, handled and consumed here. Handling matters as much as noting:
        // it is the step through which a chore notice reaches its sleeper. Everything else goes on
        // to cView.
        if (cFrameEvent::IsFrameEventNumber(theMessage)) {
            myEvents.push_back(theMessage);
            cFrameEvent(theMessage, theWParam, theLParam).Handle();
            return 0;
        }
        return cView::HandleMessage(theMessage, theWParam, theLParam, theWord);
    }
    std::vector<uint16_t> myEvents;
};

class TestApp : public cFrameApp {
public:
    cView* CreateMainWindow() override
    {
        myWindow = new EventWindow;
        return myWindow;
    }
    EventWindow* myWindow = nullptr;
};

// A chore that runs theStep each step until it answers true.
class LambdaChore : public cChore {
public:
    explicit LambdaChore(std::function<bool()> theStep) : myStep(std::move(theStep)) {}
    // Overrides the form of DoStep without the wake argument. Writing no answer keeps the chore
    // scheduled for another step.
    void DoStep(StepAnswer& theAnswer) override
    {
        if (myStep())
            theAnswer.myAnswer = Finished;
    }
    std::function<bool()> myStep;
};

class FrameAppTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InstallProgramResources(); }
    void SetUp() override
    {
        // Events left in the queue by earlier code would otherwise reach this test's window and
        // spoil its list.
        cFrameEvent::DiscardPending();
        ASSERT_NE(myApp.InitInstance(), 0);
    }
    void TearDown() override
    {
        // Leftover chores may refer to locals of the test body, which has already returned, so
        // they are ended before the application shuts down and can no longer be stepped.
        GetChoreScheduler().StopAll();
        myApp.ExitInstance();
        cFrameEvent::DiscardPending();
    }
    // Runs the loop until theDone holds, at most theSteps steps without waiting.
    bool RunUntil(const std::function<bool()>& theDone, int theSteps = 1000)
    {
        // The condition is tested before each step, so nothing runs if it already holds. A
        // condition that is always false turns this into a plain run of theSteps steps.
        for (int i = 0; i < theSteps && !theDone(); ++i)
            myApp.RunOneStep(myApp.GetMainLoop(), 0);
        return theDone();
    }

    TestApp myApp;
};

TEST_F(FrameAppTest, TheApplicationIsInTheHolderWhileItLives)
{
    EXPECT_EQ(GetApplication(), &myApp);
    EXPECT_NE(GetAppWindowHandle(), 0);
    EXPECT_EQ(GetAppWindowHandle(), myApp.GetMainWindow()->GetHandle());
}

TEST_F(FrameAppTest, ChoresRunInTheApplicationsIdleTime)
{
    int steps = 0;
    cChore* chore = GetChoreScheduler().Schedule(std::make_unique<LambdaChore>([&] { return ++steps == 3; }));
    EXPECT_TRUE(RunUntil([&] { return !GetChoreScheduler().Contains(chore); }));
    EXPECT_EQ(steps, 3);
}

TEST_F(FrameAppTest, FramingEventsArePostedToTheMainWindow)
{
    cFrameEvent(cFrameEvent::AfterStart).Post();
    cFrameEvent(cFrameEvent::Nothing).Post();
    EXPECT_TRUE(RunUntil([&] { return myApp.myWindow->myEvents.size() == 2; }));
    EXPECT_EQ(myApp.myWindow->myEvents, (std::vector<uint16_t>{1539, 1536}));
}

TEST_F(FrameAppTest, AChoresNoticeWakesTheSleeperThroughTheMainWindow)
{
    uint32_t woken = 0;
    class Sleeper : public cChore {
    public:
        explicit Sleeper(uint32_t& theWoken) : myWoken(theWoken) {}
        void DoStep(uint32_t theWake, StepAnswer& theAnswer) override
        {
            // A wake argument of 0 means an ordinary step, so the first step goes to sleep; the
            // notice must carry a non-zero argument to finish the chore.
            theAnswer.myAnswer = theWake ? Finished : Sleep;
            myWoken = theWake;
        }
        uint32_t& myWoken;
    };
    cChore* sleeper = GetChoreScheduler().Schedule(std::make_unique<Sleeper>(woken));
    sleeper->SetWakeUpId(GetChoreScheduler().NewWakeUpId());
    GetChoreScheduler().RegisterWakeUp(*sleeper);
    // Lets the sleeper reach its sleep before the notice is sent.
    RunUntil([] { return false; }, 5);

    // Never scheduled; it serves only to send the notice. The argument comes from SendNotice, so
    // the last field can start as 0.
    cChore notifier;
    notifier.GetNotice() = {cChore::kWakeUpNotice, sleeper->GetWakeUpId(), 0};
    notifier.SendNotice(724000000);
    EXPECT_TRUE(RunUntil([&] { return woken != 0; }));
    EXPECT_EQ(woken, 724000000u);
    EXPECT_EQ(myApp.myWindow->myEvents, (std::vector<uint16_t>{1537}));
}

TEST_F(FrameAppTest, AMessageBoxIsAModalDialogThatTheTestDriverAnswers)
{
    cMessageBox box(nullptr, "Surcharge", "This costs %%1.");
    box.SetArgument(1, "$2.00");
    box.SetButtonLabel(0, "Pay");
    cDynString shownText;
    // Called while Run() is showing the box. The command sent at its end closes the dialog and
    // becomes the result of Run().
    myApp.SetModalObserver([&](cDialogBox& theDialog) {
        EXPECT_EQ(theDialog.GetTitle(), "Surcharge");
        cPushButton* button = theDialog.GetPushButton(cMessageBox::kOk);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetText(), "Pay");
        theDialog.SendCommand(cMessageBox::kOk);
    });
    EXPECT_EQ(box.Run(), cMessageBox::kOk);
    // Removed because the function refers to locals of this test.
    myApp.SetModalObserver({});
}

TEST_F(FrameAppTest, ACommandPostedToTheBoxsWindowAnswersIt)
{
    // The idle warning's count-down posts command 3 to the notice's window.
    cErrorMessage warning(13185, cErrorMessage::Form::Dialog);
    warning.SetParameter(1, "20");
    int ticks = 0;
    // Stepped by the box's own loop. It holds back until the window has a handle and at least
    // three ticks have passed, then posts once and finishes.
    GetChoreScheduler().Schedule(std::make_unique<LambdaChore>([&] {
        if (++ticks < 3 || warning.GetWindowHandle() == 0)
            return false;
        myApp.PostMessage(warning.GetWindowHandle(), WM_POSTEDCOMMAND, 3, 0);
        return true;
    }));
    EXPECT_EQ(warning.Run(), 3);
    EXPECT_EQ(warning.GetWindowHandle(), 0);
}

TEST_F(FrameAppTest, EnterPressesTheBoxsFocusedButton)
{
    // Builds a template by hand: the button count at offset 320, then one 36-byte record per
    // button from 322, so the second starts at 358. A record holds the index, the id with its low
    // byte first (13654 is 0x3556, stored as 0x56, 0x35) and the label at offset 4. Bytes not
    // written stay zero and end the label.
    const uint8_t bytes[64 + 256 + 2 + 2 * 36] = {'Q', 0};
    std::vector<uint8_t> layout(std::begin(bytes), std::end(bytes));
    layout[320] = 2;
    auto button = [&](size_t theIndex, uint16_t theId, const char* theLabel) {
        uint8_t* at = layout.data() + 322 + 36 * theIndex;
        at[0] = uint8_t(theIndex);
        at[2] = uint8_t(theId & 0xFF);
        at[3] = uint8_t(theId >> 8);
        std::memcpy(at + 4, theLabel, std::strlen(theLabel));
    };
    button(0, 13654, "Yes");
    button(1, 13652, "No");
    // The entry points into the layout's memory, so the vector must not be resized until the table
    // is uninstalled.
    const cResourceStore::Entry table[] = {{cResourceStore::MessageBoxTemplate, 7005, layout.data(), uint32_t(layout.size())}};
    cResourceStore::Program().Install(table);
    cMessageBox box(nullptr, 7005);
    // Index 1 is the "No" button. Enter must therefore return 13652, not the id of the first
    // button.
    box.SetFocusButton(1);
    int steps = 0;
    GetChoreScheduler().Schedule(std::make_unique<LambdaChore>([&] {
        if (++steps < 3)
            return false;
        cView::GetFocus()->GetTopView()->HandleKey(VK_RETURN, 1, 0);
        return true;
    }));
    EXPECT_EQ(box.Run(), 13652);
    cResourceStore::Program().Uninstall(table);
}

TEST_F(FrameAppTest, ANoticeShowsItsTextInAWindow)
{
    // Copied out by the observer, as the dialog is gone when the check runs. Constructing the
    // notice is enough to show it; no Run() is called.
    cDynString title;
    myApp.SetModalObserver([&](cDialogBox& theDialog) {
        title = theDialog.GetTitle();
        theDialog.SendCommand(cMessageBox::kOk);
    });
    { cErrorMessage notice(13167); }
    EXPECT_EQ(title, cNoticeTexts::kTitle);
    myApp.SetModalObserver({});
}

} // namespace
