/*
 * One of three commands and the modifier key held choose a test. HandleCommand sorts out the empty
 * entries, has the scratch store opened, and checks the line where the test needs it, before
 * RunTest starts the work. A test that must wait for the line is remembered and started by the
 * connection notice. The two tests that go through all clipboard links give their waiters to
 * Watch, which assigns an id; the answer returns to HandleCommand as a command with that id, and
 * OnReplicationComplete strikes it off. This bookkeeping belongs to the program, not to one
 * object.
 */
#include "testharness/replication_test.h"

#include "documents/clipboard_formats.h"
#include "documents/link_element.h"
#include "documents/ordered_collection.h"
#include "items/attribute_ids.h"
#include "items/item.h"
#include "items/item_locker.h"
#include "items/storable.h"
#include "platform/core/profile.h"
#include "platform/frame/app_holders.h"
#include "platform/frame/date.h"
#include "platform/frame/time_stamp.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/command_status.h"
#include "platform/ui/show_message.h"
#include "platform/ui/system_metrics.h"
#include "platform/ui/win_constants.h"
#include "protocol/connection_helper.h"
#include "protocol/replicate_parameters.h"
#include "protocol/replicate_waiter.h"
#include "protocol/waiter.h"
#include "protocol/waiter_notifyee.h"
#include "store/data_recovery.h"
#include "store/object_store.h"
#include "store/object_store_settings.h"
#include "tasks/replicate_task.h"
#include "tasks/task_manager.h"
#include "testharness/scratch_store.h"
#include "testharness/test_report.h"

#include <algorithm>
#include <string>
#include <utility>

namespace {

constexpr std::string_view kTestName = "Replication";

// The rows are indexed by Keys, so they must stay in the order Alt, Ctrl, Shift, none; the columns
// are the three commands in order.
const std::array<std::array<std::string_view, 3>, 4> kEntryTexts = {{
    {"Deep Replicate", "xxx", "xxx"},
    {"Replicate Clipboard", "Pause Object Store", "Update Clipboard"},
    {"Data Dump", "Check Pod Files", "Compact Test 2"},
    {"Check Data Integrity", "Update item", "Dump Hash Table"},
}};

// The program-wide state of the replication tests.
uint16_t theLastNotification = zzReplicationTest::kFirstNotification;
// An id is in here from Watch until its answer arrives. When the list runs empty the batch is
// over, and the id counter and failure count start again.
std::vector<uint16_t> thePending;
uint16_t theFailures = 0;
// Goes up with each "Update item" run, so successive titles differ: "New Title 2", then "New Title
// 3".
char theRetitleCharacter = '2';

// The entries that do nothing by design: the Alt case's "xxx", "Compact Test 2", "Dump Hash Table".
bool IsEmptyEntry(zzReplicationTest::Keys theKeys, uint16_t theIndex)
{
    // The first column has a test under every key. The second is empty only under Alt, the third
    // under everything but Ctrl.
    return theIndex != 0 &&
           (theKeys == zzReplicationTest::AltKey || (theIndex == 2 && theKeys != zzReplicationTest::CtrlKey));
}

// The tests that ask the service for something once the line is up.
bool NeedsLine(zzReplicationTest::Keys theKeys, uint16_t theIndex)
{
    // These are "Replicate Clipboard", "Update Clipboard" and "Update item". "Deep Replicate" is
    // not among them, since it only puts a task in a list.
    return (theKeys == zzReplicationTest::CtrlKey && theIndex != 1) || (theKeys == zzReplicationTest::NoKey && theIndex == 1);
}

bool AskYes(std::string_view theQuestion, std::string_view theCaption)
{
    return MessageBox(theQuestion, theCaption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void Report(const std::string& theLine) { zzTestReport::Write(std::string(kTestName) + ": " + theLine); }

// The recovery tool's report lines, as one line of the log and the pane.
std::string OneLine(std::string theText)
{
    // Newlines at both ends go first, so that the loop below makes separators between lines only:
    // "\na\nb\n" becomes "a; b". The empty test comes before front() and back(), which need a
    // character.
    while (!theText.empty() && (theText.front() == '\n' || theText.back() == '\n'))
        theText.erase(theText.front() == '\n' ? theText.begin() : theText.end() - 1);
    // The search resumes at the replaced position, where a semicolon now stands, so it moves on to
    // the next newline.
    for (size_t at = theText.find('\n'); at != std::string::npos; at = theText.find('\n', at))
        theText.replace(at, 1, "; ");
    return theText;
}

}   // namespace

zzReplicationTest::zzReplicationTest(cBureaucrat* theSuperior)
    : zzTestObj(theSuperior, "Replication", kFirstCommand, {{kFirstCommand, kFirstCommand + 2}})
{
}

zzReplicationTest::Keys zzReplicationTest::GetHeldKeys()
{
    // GetKeyState sets the high bit while a key is down, which makes the result negative. The
    // order of the tests decides when several keys are held.
    if (GetKeyState(VK_MENU) < 0)
        return AltKey;
    if (GetKeyState(VK_CONTROL) < 0)
        return CtrlKey;
    if (GetKeyState(VK_SHIFT) < 0)
        return ShiftKey;
    return NoKey;
}

const std::array<std::string_view, 3>& zzReplicationTest::GetEntryTexts(Keys theKeys)
{
    return kEntryTexts[theKeys];
}

const std::vector<uint16_t>& zzReplicationTest::GetPending() { return thePending; }

uint16_t zzReplicationTest::GetLastNotification() { return theLastNotification; }

int zzReplicationTest::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    // The answers count whatever keys are held when they arrive, failed ones as failures.
    if (theCommand >= kFirstNotification && theCommand <= kLastNotification) {
        // An argument that is not a waiter counts as a success; a failure needs a waiter with a
        // status other than 0.
        auto* theWaiter = dynamic_cast<zWaiter*>(theArgument);
        OnReplicationComplete(theCommand, theWaiter && theWaiter->GetStatus() != 0);
    } else if (theCommand == zConnectionHelper::kConnected || theCommand == zConnectionHelper::kConnectFailed) {
        // The index is cleared before the test runs, so one connection notice starts it once and
        // later notices find nothing waiting.
        const int theIndex = std::exchange(myAwaitedIndex, -1);
        if (theIndex >= 0) {
            if (theCommand == zConnectionHelper::kConnected)
                RunTest(myAwaitedKeys, uint16_t(theIndex));
            else
                Report(std::string(GetEntryTexts(myAwaitedKeys)[theIndex]) + ": not run: not connected");
        }
    } else if (theCommand >= kFirstCommand && theCommand <= kFirstCommand + 2) {
        // The keys are read again here, so the test that runs follows the keys held when the
        // command arrives, even if the menu showed other texts.
        const Keys theKeys = GetHeldKeys();
        const uint16_t theIndex = theCommand - kFirstCommand;
        const std::string theName(GetEntryTexts(theKeys)[theIndex]);
        if (IsEmptyEntry(theKeys, theIndex)) {
            Report(theName + ": nothing to do");
        } else if (zzScratchStore::Enter(std::string(kTestName) + ": " + theName)) {
            // The scratch store has to come before the line: Enter refuses to change stores while
            // connected. Once the scratch store is open, it accepts a line that is up.
            if (!NeedsLine(theKeys, theIndex) || zzScratchStore::IsLineUp(*this, std::string(kTestName) + ": " + theName)) {
                RunTest(theKeys, theIndex);
            } else {
                // The keys are kept with the entry because they will probably be released by the
                // time the line is up. There is room for one waiting test, and a newer choice
                // replaces it.
                myAwaitedKeys = theKeys;
                myAwaitedIndex = theIndex;
            }
        }
    }
    return zzTestObj::HandleCommand(theCommand, theArgument, theWord);
}

void zzReplicationTest::RunTest(Keys theKeys, uint16_t theIndex)
{
    const std::string theName(GetEntryTexts(theKeys)[theIndex]);
    // Three entries for each key give every pair its own number: Ctrl (1) with entry 2 is 1 * 3 +
    // 2 = 5.
    switch (theKeys * 3 + theIndex) {
    case AltKey * 3:
        DeepReplicate();
        return;
    case CtrlKey * 3:
        ReplicateClipboard();
        return;
    case CtrlKey * 3 + 1:
        // Every access to a paused store raises, from the toolbar's next picture to the exit: the
        // store is written back and closed, and opened again at once.
        if (zObjectStore* theStore = zObjectStore::Get(); theStore && theStore->Pause()) {
            theStore->Resume();
            Report(theName + ": the store was written back, closed and opened again");
        }
        return;
    case CtrlKey * 3 + 2:
        UpdateClipboard();
        return;
    case ShiftKey * 3: {
        zDataRecoveryTool theTool;
        zItemLocker theRoot(kDesktopzOID);
        // The walk starts at the desktop with depth argument 0, and theRoot stays in scope until
        // it has finished.
        theTool.WalkItemTree(theRoot, 0);
        Report(theName + ": " + std::to_string(theTool.GetWalkedCount()) + " items walked");
        return;
    }
    case ShiftKey * 3 + 1: {
        zDataRecoveryTool theTool;
        theTool.CheckPodFiles();
        Report(theName + ": " + OneLine(theTool.GetReportText()));
        return;
    }
    case NoKey * 3: {
        zDataRecoveryTool theTool;
        theTool.Run(zDataRecoveryTool::Forced);
        Report(theName + ": " + OneLine(theTool.GetReportText()));
        return;
    }
    case NoKey * 3 + 1:
        UpdateClipboardItem();
        return;
    // The empty entries would land here, but HandleCommand has already answered them with "nothing
    // to do".
    default:
        return;
    }
}

void zzReplicationTest::UpdateCommandState(cCommandStatus& theStatus, uint16_t theWord)
{
    zzTestObj::UpdateCommandState(theStatus, theWord);
    // Only the second and third entries are enabled here; the first is left to the base class,
    // which was given kFirstCommand in the constructor.
    theStatus.Enable(kFirstCommand + 1);
    theStatus.Enable(kFirstCommand + 2);
    const std::array<std::string_view, 3>& theTexts = GetEntryTexts(GetHeldKeys());
    for (uint16_t i = 0; i < 3; ++i)
        theStatus.SetText(uint16_t(kFirstCommand + i), theTexts[i]);
}

void zzReplicationTest::DeepReplicate()
{
    const zOID theLog = zObjectStoreSettings::Get().myLogzOID;
    const zOID theTask = zSMReplicateTask::Create(theLog, 0x22C0, 0xFFFF, false, 0);
    {
        // The inner block lets go of the task before the task list is locked and takes it in.
        zItemLocker theLocker(theTask);
        if (auto* theReplicate = theLocker.GetPtrAs<zSMTask>())
            theReplicate->SetName("Deep Replicate");
    }
    bool isQueued = false;
    {
        zItemLocker theList(kSystemTaskManagerzOID);
        if (auto* theManager = theList.GetPtrAs<zSMTaskManager>(); theManager && !theTask.IsNull()) {
            theManager->AddTask(theTask, false, true);
            // The list itself is asked whether the task is in it, so the report tells the outcome
            // and not just that AddTask was called.
            isQueued = theManager->IndexOf(theTask) >= 0;
        }
    }
    Report(isQueued ? "Deep Replicate: queued in the system task list" : "Deep Replicate: no task could be queued");
}

namespace {

std::unique_ptr<cObject> TakeClipboardLinks()
{
    const uint16_t theFormats[] = {GetProgramClipboardFormat(kLinksClipboardFormat)};
    return cClipboard::Get().GetScrap(theFormats);
}

}   // namespace

std::optional<std::vector<zOID>> zzReplicationTest::GetClipboardLinkTargets()
{
    std::unique_ptr<cObject> theScrap = TakeClipboardLinks();
    auto* theCollection = dynamic_cast<zOrderedCollection*>(theScrap.get());
    // No collection gives nullopt, while a collection without links gives an empty vector.
    // ReplicateClipboard reports the first and treats the second as zero requests.
    if (!theCollection)
        return std::nullopt;
    std::vector<zOID> theTargets;
    // The elements belong to theScrap, so the ids are copied out before it is destroyed. Elements
    // that are not links are passed over.
    for (int32_t i = 0; i < theCollection->GetCount(); ++i)
        if (auto* theLink = dynamic_cast<zLinkElement*>(theCollection->GetAt(i)))
            theTargets.push_back(*theLink->GetTargetzOID());
    return theTargets;
}

zOID zzReplicationTest::GetClipboardLinkTarget()
{
    std::unique_ptr<cObject> theScrap = TakeClipboardLinks();
    auto* theCollection = dynamic_cast<zOrderedCollection*>(theScrap.get());
    // Only the first element is looked at: a link further down is not found when something else
    // comes first.
    auto* theLink = theCollection && theCollection->GetCount() > 0 ? dynamic_cast<zLinkElement*>(theCollection->GetAt(0)) : nullptr;
    return theLink ? *theLink->GetTargetzOID() : zOID();
}

bool zzReplicationTest::Watch(zWaiter& theWaiter)
{
    // Beyond the last id the answers would reach no counter: the request goes uncounted.
    if (theLastNotification == kLastNotification) {
        Report("240 requests are outstanding; this one is not counted");
        return false;
    }
    // The step comes before the use, so the first id is 0xFF01 and the last 0xFFF0, which makes
    // 240. Answered ids are not used again until the whole batch is done, so the limit counts the
    // ids handed out since the counter was last reset.
    ++theLastNotification;
    theWaiter.AddBureaucratNotifyee(this, theLastNotification, zWaiterNotifyee::kWhenDone);
    thePending.push_back(theLastNotification);
    return true;
}

void zzReplicationTest::ReplicateClipboard()
{
    // These are the values used when the profile cannot be had; the mode stays 6 when the
    // questions are answered instead.
    uint16_t theExtent = 0, thePriority = 0, theDepth = 0, theMode = 6;
    if (AskYes("Use ini file parameters?", "Replicate")) {
        // The keys fill the fields as named: "Depth" is the priority, "Update" the depth level.
        if (const cProfile* theProfile = GetAppProfile()) {
            auto read = [&](std::string_view theKey, uint16_t& theField) {
                // Reading goes through a 32-bit value that starts as the field's present one.
                // Storing it back keeps the low 16 bits, so 65537 becomes 1.
                int32_t theValue = theField;
                theProfile->ProfileReadInt("UnitTest", theKey, &theValue);
                theField = uint16_t(theValue);
            };
            read("Update", theDepth);
            read("Extent", theExtent);
            read("Depth", thePriority);
            // The shift in names goes on: "Priority" sets the mode. With Depth=3 and Priority=4 in
            // the profile, thePriority is 3 and theMode is 4.
            read("Priority", theMode);
        }
    } else {
        theExtent = AskYes("Full contents?", "Replicate") ? 2 : 1;
        thePriority = 0;
        theDepth = AskYes("Session update (vs. Live)?", "Replicate") ? 1 : 2;
    }
    const std::optional<std::vector<zOID>> theTargets = GetClipboardLinkTargets();
    if (!theTargets) {
        Report("Replicate Clipboard: no links on the clipboard");
        return;
    }
    zReplicateParameters theParameters(0, thePriority);
    theParameters.SetExtent(theExtent);
    theParameters.SetDepth(theDepth);
    size_t theSent = 0;
    for (const zOID& theTarget : *theTargets) {
        uint16_t theStatus = 0;
        // A link without a waiter is left out of theSent, and so is one that Watch turns down,
        // though its request has been made.
        if (zWaiter* theWaiter = zReplicateWaiter::ReplicateWithParameters(theTarget, theParameters, theMode, theStatus))
            theSent += Watch(*theWaiter) ? 1 : 0;
    }
    Report("Replicate Clipboard: " + std::to_string(theSent) + " of " + std::to_string(theTargets->size()) + " links asked for");
    // With nothing outstanding no answer will come to close the batch, so it is closed here. Id 0
    // is not a handed-out id: it strikes nothing off and just brings up the final message.
    if (thePending.empty())
        OnReplicationComplete(0, false);
}

void zzReplicationTest::UpdateClipboard()
{
    // The title is made once, so all items of one run carry the same date and time.
    const std::string theTitle = cDate::Today().GetText(0).Std() + " " + cTimeStamp::Now().GetTimeText(true, true).Std();
    const bool isFull = AskYes("Full contents?", "Update");
    size_t theSent = 0;
    // A clipboard without a link collection is treated as an empty list and ends in a report of 0
    // uploads.
    for (const zOID& theTarget : GetClipboardLinkTargets().value_or(std::vector<zOID>())) {
        if (!theTarget.IsInStore())
            continue;
        zItemLocker theLocker(theTarget);
        auto* theItem = theLocker.GetPtrAs<zItem>();
        if (!theItem)
            continue;
        // The changes are made before the upload is asked for, and theLocker holds the item across
        // both.
        theItem->SetTitle(theTitle);
        if (isFull) {
            cTimeStamp theToday = cTimeStamp::Now();
            theItem->SetAttribute(zAttributeValue(&theToday), aidDiscardDate);
        }
        if (zWaiter* theWaiter = theItem->SendAddToFolderNow(zOID(), zOID()))
            theSent += Watch(*theWaiter) ? 1 : 0;
    }
    Report("Update Clipboard: " + std::to_string(theSent) + " uploads sent, titled \"" + theTitle + "\"");
}

void zzReplicationTest::UpdateClipboardItem()
{
    const std::string theTitle = std::string("New Title ") + theRetitleCharacter;
    // The character moves on even when no item is found below, so a failed run uses up a title.
    ++theRetitleCharacter;
    const zOID theTarget = GetClipboardLinkTarget();
    const bool isWhole = AskYes("Modify entire item?", "Update Item");
    zItemLocker theLocker;
    // The locker stays empty for a null id or an item that is not stored, and the test below then
    // ends the run.
    if (!theTarget.IsNull() && theTarget.IsInStore())
        theLocker.Lock(theTarget);
    auto* theItem = theLocker.GetPtrAs<zItem>();
    if (!theItem) {
        Report("Update item: the clipboard's link names no stored item");
        return;
    }
    theItem->SetTitle(theTitle);
    if (isWhole) {
        // The item's secondary record is marked as changed before the upload is asked for. Its
        // locker ends with this block, while the item stays locked.
        zItemLocker theSecondary(theTarget, kSecondaryIndex);
        if (zStorable* theRecord = theSecondary.GetPtr())
            theRecord->SetStateFlags(zStorable::kChanged | zStorable::kChangedLocally, true);
    }
    // This waiter does not go through Watch: 0xFFFF lies above kLastNotification, so its answer is
    // not counted and brings up no "Operation Complete".
    if (zWaiter* theWaiter = theItem->SendAddToFolderNow(zOID(), zOID()))
        theWaiter->AddBureaucratNotifyee(this, kUpdateItemNotification, zWaiterNotifyee::kAlways);
    Report("Update item: \"" + theTitle + "\" sent");
}

void zzReplicationTest::OnReplicationComplete(uint16_t theNotification, bool theIsFailed)
{
    // An id that is not pending changes neither the list nor the failures. Of three requests with
    // one failed, the first two answers return below, and the third shows "Operation Complete: 1
    // failed".
    if (auto at = std::find(thePending.begin(), thePending.end(), theNotification); at != thePending.end()) {
        thePending.erase(at);
        theFailures += theIsFailed ? 1 : 0;
    }
    if (!thePending.empty())
        return;
    // The text is built before the count is cleared, and both counters are reset before the box
    // opens, so requests made after this point start a new batch at 0xFF01.
    theLastNotification = kFirstNotification;
    const std::string theText = theFailures == 0 ? "Operation Complete"
                                                 : "Operation Complete: " + std::to_string(theFailures) + " failed";
    theFailures = 0;
    Report(theText);
    MessageBox(theText, "Test", MB_OK | MB_ICONINFORMATION);
}
