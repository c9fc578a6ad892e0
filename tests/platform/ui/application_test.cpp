/*
 * Drives the application object through its message loop and checks what comes out and in which
 * order. Most tests post messages or objects, run the loop a step at a time or until a condition
 * holds, and compare a log of strings that the helper windows and objects write. The log belongs
 * to the test and the helpers hold only a reference to it, so it has to be declared before them.
 * Others cover idle work, exceptions, memory pressure and command state, and one runs a whole
 * application from start to exit.
 */
#include "platform/ui/application.h"

#include "platform/core/global_memory.h"
#include "platform/ui/command_status.h"
#include "platform/ui/postable.h"
#include "platform/ui/view.h"
#include "tests/fixtures/ui/ui_test.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A window that writes down the messages it gets.
class cRecordingView : public cView {
public:
    cRecordingView(std::vector<std::string>& theLog) : cView(nullptr, cRect(0, 0, 100, 100)), myLog(theLog) {}
    intptr_t HandleMessage(uint16_t theMessage, uint16_t theWParam, intptr_t theLParam, uint16_t theWord) override
    {
        // Messages below WM_USER can reach a window without being posted by a test, and logging
        // them would upset the exact comparisons.
        if (theMessage >= WM_USER)
            myLog.push_back("message " + std::to_string(theMessage) + ":" + std::to_string(theWParam));
        // The base class turns WM_POSTEDCOMMAND into a call of HandleCommand. Without this call
        // the log would show the message but no command.
        return cView::HandleMessage(theMessage, theWParam, theLParam, theWord);
    }
    int HandleCommand(uint16_t theCommand, cObject*, uint16_t theWord) override
    {
        myLog.push_back("command " + std::to_string(theCommand) + " word " + std::to_string(theWord));
        return 1;
    }
    std::vector<std::string>& myLog;
};

class cRecordingPostable : public cPostable {
public:
    // The deletion counter may be left out; a null pointer means that nobody counts.
    cRecordingPostable(std::vector<std::string>& theLog, std::string theName, int* theDeletions = nullptr)
        : myLog(theLog), myName(std::move(theName)), myDeletions(theDeletions) {}
    // The count goes up however the object ends, whether the application deletes it after its run
    // or the test deletes it while it is still queued.
    ~cRecordingPostable() override
    {
        if (myDeletions)
            ++*myDeletions;
    }
    int Run() override
    {
        myLog.push_back(myName);
        return 1;
    }
    std::vector<std::string>& myLog;
    std::string myName;
    int* myDeletions;
};

class ApplicationTest : public cUiTest {};

TEST_F(ApplicationTest, PostedMessagesAndObjectsArriveInPostingOrder)
{
    std::vector<std::string> theLog;
    cRecordingView theView(theLog);
    App().PostMessage(&theView, WM_POSTEDCOMMAND, 8468, 0);
    // The object is handed over: the application deletes it after Run, so the test keeps no
    // pointer to it.
    App().PostLater(new cRecordingPostable(theLog, "object"));
    App().PostMessage(&theView, WM_USER + 7, 3, 0);
    // Three posts make four entries, because the posted command is logged once as a message and
    // once as the command it becomes. The number 1031 is WM_USER, 1024, plus 7.
    ASSERT_TRUE(Driver().RunUntil([&] { return theLog.size() == 4; }));
    EXPECT_EQ(theLog, (std::vector<std::string>{"message 1281:8468", "command 8468 word 1", "object", "message 1031:3"}));
}

TEST_F(ApplicationTest, EntryPostedDuringDeliveryRunsInALaterStep)
{
    std::vector<std::string> theLog;
    struct cReposter : cPostable {
        explicit cReposter(std::vector<std::string>& theLog) : myLog(theLog) {}
        int Run() override
        {
            myLog.push_back("first");
            // Posting from inside Run adds to the queue while it is being delivered. If the same
            // step took the new entry too, an object that reposts itself would keep the step from
            // ever returning.
            cApplication::GetCurrent()->PostLater(new cRecordingPostable(myLog, "second"));
            return 1;
        }
        std::vector<std::string>& myLog;
    };
    App().PostLater(new cReposter(theLog));
    App().RunOneStep(App().GetMainLoop(), 0);
    // The first step delivers just what was queued when it began; "second" waits for the next one.
    EXPECT_EQ(theLog, std::vector<std::string>{"first"});
    App().RunOneStep(App().GetMainLoop(), 0);
    EXPECT_EQ(theLog, (std::vector<std::string>{"first", "second"}));
}

TEST_F(ApplicationTest, PostedObjectIsDeletedAfterItsRunAndNeverRunWhenDeletedBefore)
{
    std::vector<std::string> theLog;
    int theDeletions = 0;
    auto* theKept = new cRecordingPostable(theLog, "kept", &theDeletions);
    auto* theDropped = new cRecordingPostable(theLog, "dropped", &theDeletions);
    App().PostLater(theKept);
    App().PostLater(theDropped);
    EXPECT_TRUE(theDropped->IsPosted());
    // Deleting a queued object must take it out of reach of the loop, which would otherwise call
    // Run on freed memory. The count is 1 here and reaches 2 when the kept object is deleted after
    // its run.
    delete theDropped;   // made inert before its turn
    EXPECT_EQ(theDeletions, 1);
    ASSERT_TRUE(Driver().RunUntilIdle());
    EXPECT_EQ(theLog, std::vector<std::string>{"kept"});
    EXPECT_EQ(theDeletions, 2);
}

TEST_F(ApplicationTest, MessageToAWindowThatIsGoneIsDropped)
{
    std::vector<std::string> theLog;
    auto theView = std::make_unique<cRecordingView>(theLog);
    // The handle is kept as a number because the window is gone before the second post, and a
    // pointer to it would dangle.
    uint16_t theHandle = theView->GetHandle();
    EXPECT_TRUE(App().PostMessage(theHandle, WM_USER + 1, 0, 0));
    theView.reset();
    // Two cases meet here: the first message was accepted while the window lived and is dropped at
    // delivery, the second is refused at once because the handle no longer names a window.
    EXPECT_FALSE(App().PostMessage(theHandle, WM_USER + 1, 0, 0));
    ASSERT_TRUE(Driver().RunUntilIdle());
    EXPECT_TRUE(theLog.empty());
}

TEST_F(ApplicationTest, ExceptionFromACallOfTheWindowSystemReachesRunOneStepFirstOneOnly)
{
    // Guarded catches what the callable throws and stores it until the loop is back in C++ code
    // that can let it through. The first exception is kept and the second dropped, as the first is
    // nearer to the cause.
    cApplication::Guarded([] { throw std::runtime_error("first"); });
    cApplication::Guarded([] { throw std::runtime_error("second"); });
    try {
        App().RunOneStep(App().GetMainLoop(), 0);
        FAIL() << "RunOneStep did not rethrow";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "first");
    }
    // The stored exception was cleared when it was rethrown, and the second one must not turn up
    // late.
    EXPECT_NO_THROW(App().RunOneStep(App().GetMainLoop(), 0));
}

TEST_F(ApplicationTest, IdleHookRunsOnlyWhenNothingIsPending)
{
    int theIdleSteps = 0;
    int32_t theAnswer = cApplication::kIdleNothingDue;
    // The hook reads theAnswer by reference, so the test can change its reply between steps.
    App().SetIdleHook([&] {
        ++theIdleSteps;
        return theAnswer;
    });
    std::vector<std::string> theLog;
    App().PostLater(new cRecordingPostable(theLog, "work"));
    App().RunOneStep(App().GetMainLoop(), 0);
    EXPECT_EQ(theIdleSteps, 0) << "a step that delivered something ran the idle step too";
    App().RunOneStep(App().GetMainLoop(), 0);
    EXPECT_EQ(theIdleSteps, 1);
    EXPECT_TRUE(App().WasLastStepIdle());
    theAnswer = 0;   // more work: the next step calls again, and the step is not idle
    // An answer of 0 means that more work is due at once, so the hook runs again, its second call,
    // and the step does not count as idle. The step after it makes the third call.
    App().RunOneStep(App().GetMainLoop(), 0);
    EXPECT_FALSE(App().WasLastStepIdle());
    App().RunOneStep(App().GetMainLoop(), 0);
    EXPECT_EQ(theIdleSteps, 3);
    // The hook refers to local variables of this test and must be gone before they are.
    App().SetIdleHook({});
}

TEST_F(ApplicationTest, IdleHookDelayWakesTheLoopWithoutAnyEvent)
{
    using Clock = std::chrono::steady_clock;
    Clock::time_point theWanted;
    int theCalls = 0;
    App().SetIdleHook([&]() -> int32_t {
        if (++theCalls == 1) {
            // The earliest allowed time is taken before the hook returns, so a correct wait of 30
            // ms cannot end ahead of it.
            theWanted = Clock::now() + std::chrono::milliseconds(30);
            return 30;
        }
        return cApplication::kIdleNothingDue;
    });
    // Nothing is posted, so a second call can come only from the loop waking by itself when the
    // delay has run out.
    ASSERT_TRUE(Driver().RunUntil([&] { return theCalls >= 2; }));
    EXPECT_GE(Clock::now(), theWanted);
    App().SetIdleHook({});
}

TEST_F(ApplicationTest, ExitCommandEndsTheLoopOnlyWithWordOne)
{
    EXPECT_EQ(App().HandleCommand(kCmdExit, nullptr, 0), 0);
    EXPECT_FALSE(App().IsQuitting());
    EXPECT_EQ(App().HandleCommand(kCmdExit, nullptr, 1), 1);
    EXPECT_TRUE(App().IsQuitting());
    // This loop state is fresh and was never told to end, so IsDone can be true only because the
    // application is quitting.
    cApplication::cLoopState theModalLoop;
    EXPECT_TRUE(App().IsDone(theModalLoop)) << "a nested loop must end with the application";
}

TEST_F(ApplicationTest, HeapDebuggingCommandsAreTakenAndDoNothing)
{
    // Each number from 497 to 502 answers 1, which means taken. The unknown command 8466 answers
    // 0, which shows that the application does not simply accept everything.
    for (uint16_t theCommand = 497; theCommand <= 502; ++theCommand) {
        SCOPED_TRACE(theCommand);
        EXPECT_EQ(App().HandleCommand(theCommand, nullptr, 1), 1);
    }
    EXPECT_FALSE(App().IsQuitting());
    EXPECT_EQ(App().HandleCommand(8466, nullptr, 1), 0);
}

TEST_F(ApplicationTest, RegisteredMessagesShareANumberPerNameWithoutRegardToCase)
{
    uint16_t theDaemon = cApplication::RegisterWindowMessage("KestrinDaemonMsg");
    EXPECT_GE(theDaemon, WM_REGISTERED_FIRST);
    EXPECT_EQ(cApplication::RegisterWindowMessage("kestrindaemonmsg"), theDaemon);
    EXPECT_NE(cApplication::RegisterWindowMessage("commdlg_FileNameOK"), theDaemon);
    // The name keeps the spelling of the first registration, though the second one used lower
    // case. An empty name gets 0, which lies below the registered range.
    EXPECT_EQ(cApplication::GetRegisteredMessageName(theDaemon), "KestrinDaemonMsg");
    EXPECT_EQ(cApplication::RegisterWindowMessage(""), 0);
}

// Records the calls of TrimMemory instead of freeing anything, so a test can see how many came and
// with what amount.
struct cTrimmingApp : cApplication {
    int myTrimCalls = 0;
    uint16_t myLastAmount = 0;
    void TrimMemory(uint16_t theAmount) override
    {
        ++myTrimCalls;
        myLastAmount = theAmount;
    }
};

class TrimMemoryTest : public cUiTest {
protected:
    std::unique_ptr<cApplication> MakeApplication() override { return std::make_unique<cTrimmingApp>(); }
    // The cast holds because MakeApplication above creates the application as a cTrimmingApp; the
    // two must change together.
    cTrimmingApp& Trimmer() { return static_cast<cTrimmingApp&>(App()); }
};

TEST_F(TrimMemoryTest, MemoryPressureReachesTrimMemoryFromTheLoopOncePerReport)
{
    // A report only makes a note, so the count stays 0 until the loop runs. Both reports then end
    // in one call, which carries 700 from the later one.
    Trimmer().ReportMemoryPressure(100, 1);
    Trimmer().ReportMemoryPressure(700, 1);   // reports before the loop runs make one call
    EXPECT_EQ(Trimmer().myTrimCalls, 0);
    ASSERT_TRUE(Driver().RunUntilIdle());
    EXPECT_EQ(Trimmer().myTrimCalls, 1);
    EXPECT_EQ(Trimmer().myLastAmount, 700);
    EXPECT_EQ(Trimmer().GetMemoryPressureField(), 1);
}

TEST_F(TrimMemoryTest, TheMemoryBudgetReportsPressureToTheApplication)
{
    cGlobalMemory& theMemory = cGlobalMemory::Get();
    // The budget belongs to the one shared memory object, so the old value is kept and put back at
    // the end for the tests that follow.
    uint64_t theBudget = theMemory.GetBudget();
    theMemory.SetBudget(theMemory.GetAccountedBytes() + 64 * 1024);
    HGLOBAL theBlock = nullptr;
    try {
        // With 64 KB of room, a 60 KB block leaves 4 KB at most. The budget is at least 64 KB, so
        // an eighth of it is at least 8 KB and the threshold is crossed.
        theBlock = GlobalAlloc(GMEM_MOVEABLE, 60 * 1024);   // leaves less than 1/8 free
    } catch (...) {
    }
    EXPECT_TRUE(Driver().RunUntilIdle());
    EXPECT_EQ(Trimmer().myTrimCalls, 1);
    if (theBlock)
        GlobalFree(theBlock);
    theMemory.SetBudget(theBudget);
}

// The whole run in the library's order, ended by the Exit command posted from inside.
class cRunOrderApp : public cApplication {
public:
    explicit cRunOrderApp(std::vector<std::string>& theLog) : cApplication("-b /UC"), myLog(theLog) {}
    int InitInstance() override
    {
        myLog.push_back("InitInstance");
        // The base class calls CreateMainWindow from here, so the window can be looked for only
        // after this call.
        int theResult = cApplication::InitInstance();
        myLog.push_back(GetMainWindow() ? "main window made" : "no main window");
        return theResult;
    }
    cView* CreateMainWindow() override
    {
        myLog.push_back("CreateMainWindow");
        return new cView(nullptr, cRect(0, 0, 320, 200), 0, WS_OVERLAPPEDWINDOW);
    }
    void ParseCommandLine() override
    {
        myLog.push_back("ParseCommandLine " + GetCommandLine().Std());
        // The command is posted, not called, because the loop has not started yet: it waits in the
        // queue until Run delivers it. A posted command arrives with word 1, the word that Exit
        // needs to end the loop.
        PostMessage(GetMainWindow(), WM_POSTEDCOMMAND, kCmdExit, 0);
    }
    void Run(cLoopState& theLoop) override
    {
        myLog.push_back("Run");
        cApplication::Run(theLoop);
    }
    int ExitInstance() override
    {
        myLog.push_back("ExitInstance");
        return cApplication::ExitInstance();
    }
    std::vector<std::string>& myLog;
};

TEST(ApplicationRunTest, RunsInitParseLoopAndExitInOrder)
{
    std::vector<std::string> theLog;
    cRunOrderApp theApp(theLog);
    // The static Run is called through cApplication because the Run declared in cRunOrderApp hides
    // the other overload.
    EXPECT_EQ(cApplication::Run(theApp), 0);
    EXPECT_EQ(theLog, (std::vector<std::string>{"InitInstance", "CreateMainWindow", "main window made",
                                                "ParseCommandLine -b /UC", "Run", "ExitInstance"}));
    EXPECT_EQ(theApp.GetMainWindow(), nullptr) << "ExitInstance destroys the main window";
}

TEST_F(ApplicationTest, StatePassAsksTheMainWindowFirstAndLaterTargetsWin)
{
    std::vector<std::string> theLog;
    struct cMainWindow : cView {
        cMainWindow() : cView(nullptr, cRect(0, 0, 100, 100)) {}
        void UpdateCommandState(cCommandStatus& theStatus, uint16_t) override
        {
            // The application enables Exit after the window has disabled it, so the final state
            // shows who spoke last. For 8466 the window is the only one to speak, and its answer
            // stays.
            theStatus.Disable(kCmdExit);
            theStatus.Enable(8466);
        }
    };
    App().SetMainWindow(new cMainWindow());
    cCommandStatus theStatus;
    App().RunCommandStatePass(theStatus);
    EXPECT_TRUE(theStatus.IsEnabled(kCmdExit)) << "the application comes after the main window";
    EXPECT_TRUE(theStatus.IsEnabled(8466)) << "what the application does not speak of stays as the window said";
    EXPECT_TRUE(theStatus.IsEnabled(kCmdDumpHeap));
    EXPECT_EQ(theStatus.Find(8467), nullptr) << "nobody spoke of 8467";
}

}   // namespace
