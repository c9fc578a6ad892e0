/*
 * Runs the program's life from start-up to teardown around one loop, whose steps take window
 * events, due timers, posted work, memory trimming and idle chores in that order, and sleep only
 * when nothing is left to do. Posted objects and window messages share one queue in the peer,
 * which keeps them in posting order. Exceptions raised inside window-system callbacks are stored
 * and rethrown by the step. Modal dialogs run nested steps over the same queue and timers, and
 * ending the main loop ends them as well. Teardown takes the windows first, then the queue, then
 * the peer.
 */
#include "platform/ui/application.h"

#include "platform/core/codepage.h"
#include "platform/core/global_memory.h"
#include "platform/core/library_errors.h"
#include "platform/ui/application_peer.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/check_box.h"
#include "platform/ui/command_status.h"
#include "platform/ui/date_field.h"
#include "platform/ui/dialog_box.h"
#include "platform/ui/doc_window.h"
#include "platform/ui/edit_text.h"
#include "platform/ui/mdi_frame.h"
#include "platform/ui/multi_scroll_pane.h"
#include "platform/ui/number_field.h"
#include "platform/ui/password_field.h"
#include "platform/ui/postable.h"
#include "platform/ui/static_text.h"
#include "platform/ui/template_item.h"
#include "platform/ui/time_field.h"
#include "platform/ui/verify_p.h"
#include "platform/ui/view_peer.h"

#include <algorithm>
#include <string>

namespace {

cApplication* theCurrentApplication = nullptr;
// Holds the first exception not yet rethrown. It belongs to no one application object, so the
// static functions can reach it from a callback.
std::exception_ptr theKeptException;

// Made at first use, so a name can be registered before any application exists. A name's index
// determines its number, so names are only appended and never reordered or removed.
std::vector<std::string>& RegisteredNames()
{
    static std::vector<std::string> theNames;
    return theNames;
}

// Clears the depth on the way out, also when a step throws.
class cStepDepth {
public:
    // Counts rather than flags, because steps nest: an outer step makes the depth 1, a modal
    // dialog's step inside it 2, and leaving that one restores 1.
    explicit cStepDepth(int& theDepth) : myDepth(theDepth) { ++myDepth; }
    ~cStepDepth() { --myDepth; }
    cStepDepth(const cStepDepth&) = delete;
    cStepDepth& operator=(const cStepDepth&) = delete;
private:
    int& myDepth;
};

}   // namespace

cApplication::cApplication(std::string_view theCommandLine)
    : cBureaucrat(nullptr), myCommandLine(theCommandLine)
{
    UI_VERIFY(theCurrentApplication == nullptr);   // one application at a time
    cApplicationPeer::EnsureQtApplication();
    myPeer = std::make_unique<cApplicationPeer>(*this);
    theCurrentApplication = this;
    cGlobalMemory::Get().SetPressureCallback(
        [this](uint16_t theAmount, uint16_t theField) { ReportMemoryPressure(theAmount, theField); });
}

cApplication::~cApplication()
{
    // The callback captured this object, so it has to go before anything it reaches is torn down.
    cGlobalMemory::Get().SetPressureCallback({});
    DestroyWindows();
    myClipboard.reset();
    // Reads the front anew each round, so an entry posted by a destructor during this loop is
    // drained as well. Message entries are simply dropped.
    while (!myPeer->GetQueue().empty()) {
        cApplicationPeer::Posted theEntry = myPeer->GetQueue().front();
        myPeer->GetQueue().pop_front();
        if (theEntry.myObject) {
            theEntry.myObject->myQueue = nullptr;
            delete theEntry.myObject;
        }
    }
    myPeer->ReapAll();
    myPeer.reset();
    theKeptException = nullptr;
    // Cleared at the end, so that windows and objects destroyed above can still find the
    // application through GetCurrent.
    theCurrentApplication = nullptr;
}

cApplication* cApplication::GetCurrent()
{
    return theCurrentApplication;
}

// ExitInstance also runs when InitInstance answers 0, in which case the loop and the command line
// are skipped. An exception that leaves the loop bypasses it; the windows then go in the
// destructor.
int cApplication::Run(cApplication& theApplication)
{
    int theExitCode = 0;
    theApplication.myPeer->InstallSessionSignal();
    if (theApplication.InitInstance()) {
        theApplication.ParseCommandLine();
        theApplication.Run(theApplication.myMainLoop);
    }
    theExitCode = theApplication.ExitInstance();
    return theExitCode;
}

int cApplication::InitInstance()
{
    cView* theWindow = CreateMainWindow();
    // An override of CreateMainWindow may already have called SetMainWindow itself. A null answer
    // leaves a window set earlier in place.
    if (theWindow && theWindow != myMainWindow.get())
        SetMainWindow(theWindow);
    if (!myClipboard)
        myClipboard.reset(InitClipboard());
    if (myMainWindow)
        myMainWindow->Show(1);
    return 1;
}

cView* cApplication::CreateMainWindow()
{
    return nullptr;
}

void cApplication::Run(cLoopState& theLoop)
{
    while (!IsDone(theLoop))
        RunOneStep(theLoop);
}

int cApplication::ExitInstance()
{
    DestroyWindows();
    return 0;
}

void cApplication::SetMainWindow(cView* theWindow)
{
    // Needed for ownership: resetting the pointer to the window it already holds would delete that
    // window and keep its dangling address.
    if (theWindow == myMainWindow.get())
        return;
    myMainWindow.reset(theWindow);
    // A window that already has a supervisor keeps it; otherwise the application becomes the next
    // link for what the window does not handle.
    if (theWindow && !theWindow->GetSupervisor())
        theWindow->SetSupervisor(this);
}

// Made on first use, and again after SetHelp was given null. The reference lasts only until the
// next SetHelp.
cHelp& cApplication::GetHelp()
{
    if (!myHelp)
        myHelp = std::make_unique<cHelp>();
    return *myHelp;
}

void cApplication::SetHelp(std::unique_ptr<cHelp> theHelp)
{
    myHelp = std::move(theHelp);
}

cMDIFrame* cApplication::GetMDIFrame() const
{
    return dynamic_cast<cMDIFrame*>(myMainWindow.get());
}

int cApplication::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    (void)theArgument;
    if (theCommand == kCmdExit) {
        // Any other word leaves the command unhandled, so the loop goes on.
        if (theWord != 1)
            return 0;
        Quit();
        return 1;
    }
    if (theCommand >= kCmdDumpHeap && theCommand <= kCmdEnterDebugger)
        return 1;   // the heap debugging commands have nothing to act on here
    if (theCommand == kCmdCascadeWindows || theCommand == kCmdTileWindows) {
        cMDIFrame* theFrame = GetMDIFrame();
        if (!theFrame)
            return 0;
        if (theCommand == kCmdCascadeWindows)
            theFrame->Cascade();
        else
            theFrame->Tile();
        return 1;
    }
    return 0;
}

int cApplication::HandleKey(uint16_t theKey, uint16_t theRepeat, uint16_t theFlags)
{
    (void)theKey;
    (void)theRepeat;
    (void)theFlags;
    return 0;
}

int cApplication::HandleChar(uint8_t theChar, uint16_t theRepeat, uint16_t theFlags)
{
    (void)theChar;
    (void)theRepeat;
    (void)theFlags;
    return 0;
}

// Only enables, and leaves the two window commands untouched without an MDI frame. The commands
// here, in QueryCommand and in HandleCommand have to stay in step, or a menu would offer what
// nothing handles.
void cApplication::UpdateCommandState(cCommandStatus& theStatus, uint16_t theWord)
{
    (void)theWord;
    theStatus.Enable(kCmdExit);
    for (uint16_t theCommand = kCmdDumpHeap; theCommand <= kCmdEnterDebugger; ++theCommand)
        theStatus.Enable(theCommand);
    if (GetMDIFrame()) {
        theStatus.Enable(kCmdCascadeWindows);
        theStatus.Enable(kCmdTileWindows);
    }
}

int cApplication::QueryCommand(uint16_t theCommand)
{
    if (theCommand == kCmdExit || (theCommand >= kCmdDumpHeap && theCommand <= kCmdEnterDebugger))
        return 1;
    if (theCommand == kCmdCascadeWindows || theCommand == kCmdTileWindows)
        return GetMDIFrame() ? 1 : 0;
    return 0;
}

int cApplication::CanClose()
{
    // Walks a copy, because a document's CanClose may run code that adds or removes document
    // windows. The first refusal ends the questions.
    for (cDocWindow* theDoc : std::vector<cDocWindow*>(myDocWindows))
        if (!theDoc->CanClose())
            return 0;
    return 1;
}

cObject* cApplication::CreateControl(const cTemplateItem& theItem, uint16_t theValue)
{
    (void)theValue;
    if (theItem.IsClass("cMultiScrollPane"))
        return new cMultiScrollPane(theItem);
    if (theItem.IsClass("cPasswordField"))
        return new cPasswordField(theItem);
    if (theItem.IsClass("cNumberField"))
        return new cNumberField(theItem);
    if (theItem.IsClass("cTimeField"))
        return new cTimeField(theItem);
    if (theItem.IsClass("cDateField"))
        return new cDateField(theItem);
    if (theItem.IsClass("cStaticText"))
        return new cStaticText(theItem);
    if (theItem.IsClass("cEditText"))
        return new cEditText(theItem);
    return nullptr;
}

int cApplication::LoadResourceImage(uint16_t theId, cObject* theTarget)
{
    // Only a bitmap takes an image; a missing or broken resource raises the resource error.
    auto* theBitmap = dynamic_cast<cBitmap*>(theTarget);
    // A null target ends here too, since dynamic_cast passes null through.
    if (!theBitmap)
        return 0;
    *theBitmap = *cBitmap::FromResource(theId);
    return 1;
}

// The main loop is tested as well, so Quit also ends the nested loop of a modal dialog.
bool cApplication::IsDone(const cLoopState& theLoop) const
{
    return theLoop.IsEnded() || myMainLoop.IsEnded();
}

void cApplication::RunOneStep(cLoopState& theLoop, int32_t theMaxWaitMs)
{
    cStepDepth theDepth(myStepDepth);
    myLastStepWasIdle = false;
    // The depth tells the peer how deeply steps are nested at this moment, so it has to be raised
    // before this call.
    myPeer->ReapGraveyard(myStepDepth);

    bool theDidWork = myPeer->ProcessEvents();
    // Callbacks run by ProcessEvents cannot throw through the window system, so what they stored
    // comes out here, before timers or posted work run.
    RethrowKept();
    if (myPeer->FireDueTimers())
        theDidWork = true;
    // Entries still queued are not lost: they wait for another step, or for the destructor.
    if (IsDone(theLoop))
        return;
    // Only what was posted before this point: an entry that posts again runs in a later step.
    DeliverPosted(static_cast<uint32_t>(myPeer->GetQueue().size()), &theDidWork);
    if (myPeer->myPendingPressure) {
        // Copied and cleared before TrimMemory runs, so that a report made during the trimming
        // stays pending for a later step instead of being wiped.
        uint16_t theAmount = *myPeer->myPendingPressure;
        myPeer->myPendingPressure.reset();
        theDidWork = true;
        TrimMemory(theAmount);
    }
    if (theDidWork || IsDone(theLoop))
        return;

    // Reached only when this step found no other work. Without a hook the answer is that nothing
    // is due.
    int32_t theIdle = myIdleHook ? myIdleHook() : kIdleNothingDue;
    // The hook may itself have posted something or ended the loop; sleeping now would delay that.
    if (theIdle == 0 || HasPendingWork() || IsDone(theLoop))
        return;
    // Set before the wait is worked out, so a caller that passes 0 for theMaxWaitMs can still see
    // that the step was idle.
    myLastStepWasIdle = true;
    int32_t theWait = theIdle;   // kIdleNothingDue is kWaitForever
    // A negative wait means no limit, so it must not enter std::min, where -1 would win over every
    // real time. With an idle answer of -1, a timer due in 20 ms and a limit of 50, the wait goes
    // from -1 to 20 and stays 20; with a limit of 5 it becomes 5.
    if (std::optional<int32_t> theTimer = myPeer->GetTimeToNextTimer())
        theWait = theWait < 0 ? *theTimer : std::min(theWait, *theTimer);
    if (theMaxWaitMs >= 0)
        theWait = theWait < 0 ? theMaxWaitMs : std::min(theWait, theMaxWaitMs);
    if (theWait == 0)
        return;
    myPeer->WaitForEvents(theWait);
    // The wait may have run callbacks as well, so a stored exception is raised now rather than one
    // step later.
    RethrowKept();
}

void cApplication::Quit()
{
    myMainLoop.End();
}

bool cApplication::HasPendingWork() const
{
    return !myPeer->GetQueue().empty() || myPeer->HasDueTimer() || myPeer->myPendingPressure.has_value();
}

// Later exceptions are dropped while one is waiting, as the first is the nearest to the cause.
void cApplication::KeepException(std::exception_ptr theException) noexcept
{
    if (!theKeptException)
        theKeptException = theException;
}

bool cApplication::HasKeptException()
{
    return static_cast<bool>(theKeptException);
}

void cApplication::RethrowKept()
{
    if (!theKeptException)
        return;
    std::exception_ptr theException = theKeptException;
    // Forgotten before the throw, which does not return; otherwise the next step would raise the
    // same exception again.
    theKeptException = nullptr;
    std::rethrow_exception(theException);
}

void cApplication::PostLater(cPostable* theObject)
{
    // A non-null myQueue marks an object that already waits. Queuing it twice would have it
    // deleted twice, as delivery deletes what it handles.
    if (!theObject || theObject->myQueue)
        return;
    theObject->myQueue = this;
    cApplicationPeer::Posted theEntry;
    theEntry.myObject = theObject;
    myPeer->GetQueue().push_back(theEntry);
}

bool cApplication::IsLastPosted(const cPostable* theObject) const
{
    const std::deque<cApplicationPeer::Posted>& theQueue = myPeer->GetQueue();
    return theObject && !theQueue.empty() && theQueue.back().myObject == theObject;
}

bool cApplication::HasPosted() const
{
    return !myPeer->GetQueue().empty();
}

bool cApplication::PostMessage(cView* theWindow, uint16_t theMessage, uint16_t theWParam, intptr_t theLParam)
{
    return theWindow && PostMessage(theWindow->GetHandle(), theMessage, theWParam, theLParam);
}

bool cApplication::PostMessage(uint16_t theWindowHandle, uint16_t theMessage, uint16_t theWParam, intptr_t theLParam)
{
    // Checks only that the window exists now. The entry keeps the handle, not a pointer, and
    // DeliverPosted looks it up again, so a window deleted in between is never touched.
    if (!cView::FromHandle(theWindowHandle))
        return false;
    cApplicationPeer::Posted theEntry;
    theEntry.myWindowHandle = theWindowHandle;
    theEntry.myMessage = {theMessage, theWParam, theLParam};
    myPeer->GetQueue().push_back(theEntry);
    return true;
}

intptr_t cApplication::SendMessage(cView* theWindow, uint16_t theMessage, uint16_t theWParam, intptr_t theLParam)
{
    return theWindow ? theWindow->HandleMessage(theMessage, theWParam, theLParam) : 0;
}

uint16_t cApplication::RegisterWindowMessage(std::string_view theName)
{
    std::vector<std::string>& theNames = RegisteredNames();
    for (size_t i = 0; i < theNames.size(); ++i)
        if (cString::CompareText(theNames[i], theName, cString::IgnoreCase) == 0)
            return static_cast<uint16_t>(WM_REGISTERED_FIRST + i);
    // The limit keeps the numbers within 16 bits: from 0xC000, the 0x4000th name gets 0xFFFF, and
    // one more would wrap to 0. That 0 is the answer for a refused name.
    if (theName.empty() || theNames.size() >= 0x4000)
        return 0;
    theNames.emplace_back(theName);
    return static_cast<uint16_t>(WM_REGISTERED_FIRST + theNames.size() - 1);
}

std::string_view cApplication::GetRegisteredMessageName(uint16_t theMessage)
{
    const std::vector<std::string>& theNames = RegisteredNames();
    if (theMessage < WM_REGISTERED_FIRST || static_cast<size_t>(theMessage - WM_REGISTERED_FIRST) >= theNames.size())
        return {};
    // A view into the stored string, to be copied if it is kept: a later registration may move the
    // strings.
    return theNames[theMessage - WM_REGISTERED_FIRST];
}

void cApplication::ReportMemoryPressure(uint16_t theAmount, uint16_t theField)
{
    myMemoryPressureField = theField;
    // Reports merge until the loop trims, and the largest amount wins: 300 followed by 200 stays
    // 300, and 500 then replaces it.
    if (!myPeer->myPendingPressure || *myPeer->myPendingPressure < theAmount)
        myPeer->myPendingPressure = theAmount;
}

void cApplication::RunCommandStatePass(cCommandStatus& theStatus, uint16_t theWord)
{
    // The main window first: what it greys (the viewers' commands) the application's routing to
    // the viewers that handle them may enable again.
    cView* theMain = myMainWindow.get();
    if (theMain)
        theMain->UpdateCommandState(theStatus, theWord);
    UpdateCommandState(theStatus, theWord);
    if (cMDIFrame* theFrame = GetMDIFrame()) {
        if (cView* theChild = theFrame->GetActiveChild()) {
            // The document window goes before its active view, so the view has the last word on a
            // command that both know.
            if (cDocWindow* theDoc = theChild->GetDocWindow())
                theDoc->UpdateCommandState(theStatus, theWord);
            theChild->UpdateCommandState(theStatus, theWord);
        }
    }
    if (cDialogBox* theDialog = GetActiveDialog())
        theDialog->UpdateCommandState(theStatus, theWord);
}

void cApplication::EndSession()
{
    if (myMainWindow)
        myMainWindow->HandleMessage(WM_ENDSESSION, 1, 0);
}

void cApplication::DeliverPosted(uint32_t theCount, bool* theDidWork)
{
    std::deque<cApplicationPeer::Posted>& theQueue = myPeer->GetQueue();
    // Both limits matter. The count leaves entries posted by these handlers for a later step, and
    // the empty test covers a handler that ran a nested step and drained the queue itself.
    for (uint32_t i = 0; i < theCount && !theQueue.empty(); ++i) {
        cApplicationPeer::Posted theEntry = theQueue.front();
        // Taken out before it is handled, so that a nested step cannot deliver the same entry
        // again.
        theQueue.pop_front();
        *theDidWork = true;
        if (theEntry.myObject) {
            theEntry.myObject->myQueue = nullptr;
            // Deletes the object after its turn, also when HandlePosted throws.
            std::unique_ptr<cPostable> theObject(theEntry.myObject);
            theObject->HandlePosted();
            continue;
        }
        if (cView* theWindow = cView::FromHandle(theEntry.myWindowHandle))
            theWindow->HandleMessage(theEntry.myMessage.myId, theEntry.myMessage.myWParam, theEntry.myMessage.myLParam);
    }
}

// Withdraws an object without deleting it, so ownership returns to the caller.
void cApplication::Unpost(cPostable* theObject)
{
    std::deque<cApplicationPeer::Posted>& theQueue = myPeer->GetQueue();
    theQueue.erase(std::remove_if(theQueue.begin(), theQueue.end(),
                                  [theObject](const cApplicationPeer::Posted& e) { return e.myObject == theObject; }),
                   theQueue.end());
    theObject->myQueue = nullptr;
}

void cApplication::AddDocWindow(cDocWindow* theDoc)
{
    myDocWindows.push_back(theDoc);
}

void cApplication::RemoveDocWindow(cDocWindow* theDoc)
{
    myDocWindows.erase(std::remove(myDocWindows.begin(), myDocWindows.end(), theDoc), myDocWindows.end());
}

void cApplication::BeginModal(cDialogBox& theDialog)
{
    // Pushed before the observer is told, so GetActiveDialog already answers this dialog there.
    myModalDialogs.push_back(&theDialog);
    if (myModalObserver)
        myModalObserver(theDialog);
}

void cApplication::EndModal(cDialogBox& theDialog)
{
    // Erases by address rather than popping the last, so a dialog that TakeDownModalRuns already
    // removed is simply not found.
    myModalDialogs.erase(std::remove(myModalDialogs.begin(), myModalDialogs.end(), &theDialog), myModalDialogs.end());
}

void cApplication::TakeDownModalRuns()
{
    while (!myModalDialogs.empty()) {
        cDialogBox* theDialog = myModalDialogs.back();
        // Taken off the list before its loop and window end, so the active dialog is no longer
        // this one while that code runs, and the while loop is sure to advance.
        myModalDialogs.pop_back();
        theDialog->EndDialog(kCmdCancel);
        if (cViewPeer* thePeer = theDialog->GetPeer())
            delete thePeer->GetOuter();   // its controls' widgets go with it
    }
}

// Runs from ExitInstance and again from the destructor; the second time it finds the windows gone.
void cApplication::DestroyWindows()
{
    // Document windows first: they let go of their views, which the main window then takes down.
    while (!myDocWindows.empty())
        delete myDocWindows.back();
    myMainWindow.reset();
    myPeer->ReapAll();
}
