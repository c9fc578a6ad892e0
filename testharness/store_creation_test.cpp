/*
 * Fills a store by asking the service for well-known items one numbered step at a time and linking
 * them into local folders. HandleCommand chooses the action from the keys held,
 * RunStoreCreationStep drives the steps, and RunStep maps each number to one of the Ensure
 * helpers. A helper that has to ask answers Waiting and the loop ends; the waiter's kResume
 * command later enters the loop again at the same step. Steps therefore have to bear repetition,
 * which is why the helpers look for an item or a child before asking for it or adding it.
 */
#include "testharness/store_creation_test.h"

#include "bookdesign/book_design_id.h"
#include "items/data_dictionary.h"
#include "items/folder.h"
#include "items/item.h"
#include "items/item_locker.h"
#include "items/package.h"
#include "platform/ui/show_message.h"
#include "platform/ui/system_metrics.h"
#include "platform/ui/win_constants.h"
#include "protocol/connection_helper.h"
#include "protocol/replicate_parameters.h"
#include "protocol/replicate_waiter.h"
#include "protocol/waiter.h"
#include "protocol/waiter_notifyee.h"
#include "tasks/replicate_task.h"
#include "tasks/task_manager.h"
#include "testharness/scratch_store.h"
#include "testharness/test_report.h"

#include <string>
#include <utility>

namespace {

constexpr std::string_view kTestName = "Store creation";
// The masks nest: 0x2C0 contains 0x40, and 0x12C0 is 0x2C0 plus 0x1000. EnsureReplicated compares
// its flags for equality with the first two, so a different combination skips the early tests and
// always asks.
constexpr uint16_t kItemFlags = 0x40, kCompleteFlags = 0x2C0, kKeptUpdatedFlags = 0x12C0;
constexpr uint16_t kAskPriority = 6;

// A well-known folder of the service by its number.
constexpr zOID ServiceFolder(uint8_t theNumber) { return zOID(4101, 0, 0, 0, 0, theNumber); }

constexpr zOID kSectionTablezOID = ServiceFolder(32);
constexpr zOID kStepTwozOID{4105, 0, 0, 0, 0, 10};

// Kept outside the object's commands because one run is spread over several callbacks. It stays on
// a step that waits or fails, and on 19 after the last step is done; a failed wait at step 19
// makes it 20, and the loop then has nothing to run.
uint16_t theStep = 0;

// GetKeyState sets the high bit while a key is down, which makes its signed result negative; the
// low toggle bit does not count here.
bool IsHeld(uint16_t theKey) { return GetKeyState(theKey) < 0; }

// Being in the store is not enough for a complete item: it can be there while its content is still
// to come, so the content is asked about separately.
bool IsComplete(const zOID& theID)
{
    if (!theID.IsInStore())
        return false;
    zItemLocker theLocker(theID);
    auto* theItem = theLocker.GetPtrAs<zItem>();
    return theItem && theItem->IsContentHeld();
}

// Appends theID to theFolder unless it is a child already.
void AddAtEnd(const zOID& theFolder, const zOID& theID)
{
    zItemLocker theLocker(theFolder);
    // The HasChild test is what lets a step run twice without listing theID twice. A folder that
    // is absent, or an item that is no folder, is passed over without a message.
    if (auto* theList = theLocker.GetPtrAs<zFolder>(); theList && !theList->HasChild(theID))
        theList->AddChild(theID, kEndPositionzOID, 1);
}

// Puts theID right after thePosition in theFolder unless it is a child already, under the
// folder's busy mark so that the list is not written back half changed; a mark set already stays.
void AddAfter(const zOID& theFolder, const zOID& theID, const zOID& thePosition)
{
    zItemLocker theLocker(theFolder);
    auto* theList = theLocker.GetPtrAs<zFolder>();
    if (!theList || theList->HasChild(theID))
        return;
    // No return may be put between this call and ClearBusy, or the folder would stay busy. The
    // mark is cleared only if this call set it, so a caller that marked the folder earlier keeps
    // its protection.
    const bool isMadeBusy = theList->SetBusy();
    theList->AddChild(theID, thePosition, 1);
    if (isMadeBusy)
        theList->ClearBusy();
}

// Marks theID out of date, and its key item too when theID is a package: a package stands for
// its key item.
void MarkOutOfDate(const zOID& theID)
{
    zItemLocker theLocker(theID);
    auto* theItem = theLocker.GetPtrAs<zItem>();
    if (!theItem)
        return;
    theItem->SetOutOfDate(true);
    auto* thePackage = dynamic_cast<zPackage*>(theItem);
    // An item that is no package gets a null key here, as does a package without a key item; in
    // both cases only theID itself is marked.
    if (const zOID theKey = thePackage ? thePackage->GetKeyItem() : zOID(); !theKey.IsNull()) {
        zItemLocker theKeyLocker(theKey);
        if (auto* theKeyItem = theKeyLocker.GetPtrAs<zItem>())
            theKeyItem->SetOutOfDate(true);
    }
}

void ShowOutcome(const std::string& theText)
{
    // The report gets the line before the box goes up. The box shows theText both as its message
    // and as its caption.
    zzTestReport::Write(std::string(kTestName) + ": " + theText);
    MessageBox(theText, theText, MB_OK | MB_ICONEXCLAMATION);
}

}   // namespace

// The range 8216 to 8218 takes in kResume (8217) besides the menu command. 8218 has no branch in
// HandleCommand and goes straight on to the base.
zzStoreCreationTest::zzStoreCreationTest(cBureaucrat* theSuperior)
    : zzTestObj(theSuperior, "Store Creation", kCreateStore, {{kCreateStore, 8218}})
{
}

uint16_t zzStoreCreationTest::GetStep() { return theStep; }

// Each branch ends in the base call, so choosing the menu entry flips its check mark whichever
// keys are held and even when Enter refuses, and the answer is the base's.
int zzStoreCreationTest::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    if (theCommand == kCreateStore) {
        // Shift and Ctrl together are asked first, then Alt, Ctrl and Shift alone.
        if (IsHeld(VK_SHIFT) && IsHeld(VK_CONTROL)) {
            // Neither this branch nor the Alt one calls Enter: the folder comes from the store
            // that is open at the moment, which is the scratch store only if an earlier command
            // has entered it.
            OpenFolder(kTopzOID, "local folder 0");
        } else if (IsHeld(VK_MENU)) {
            OpenFolder(kDesktopzOID, "local folder 12");
        } else if (IsHeld(VK_CONTROL)) {
            if (zzScratchStore::Enter(kTestName)) {
                // Read before the build, because afterwards the root would be there in either
                // case. The bootstrap is called whether or not the dictionary exists.
                const bool hadDictionary = kDDRootzOID.IsInStore();
                BootstrapDataDictionary();
                zzTestReport::Write(std::string(kTestName) + (hadDictionary ? ": the data dictionary was there"
                                                                             : ": data dictionary built"));
            }
        } else if (IsHeld(VK_SHIFT)) {
            if (zzScratchStore::Enter(kTestName)) {
                // ServiceFolder(11) as the parent marks the root of a walk: no request is made for
                // the root itself, only for what lies below it.
                SendAddRequestsForTree(kDDRootzOID, ServiceFolder(11));
                QueueAddTasksForTree(kDDMasterAttributeszOID, ServiceFolder(11));
                QueueAddTasksForTree(kDDExtendedAttributeszOID, ServiceFolder(11));
                zzTestReport::Write(std::string(kTestName) + ": the data dictionary's trees sent and queued");
            }
        } else if (zzScratchStore::Enter(kTestName)) {
            // Every step but the first few needs the service: the line comes up first.
            myAwaitsLine = !zzScratchStore::IsLineUp(*this, kTestName);
            // With the line down nothing has run yet, and theStep still holds its old value; the
            // kConnected branch below starts the run from step 0.
            if (!myAwaitsLine)
                RunStoreCreationStep(true, false);
        }
    } else if (theCommand == zConnectionHelper::kConnected || theCommand == zConnectionHelper::kConnectFailed) {
        // Connection notices that this object did not wait for are ignored. The exchange clears
        // the flag as it reads it, so one wait starts at most one run.
        if (std::exchange(myAwaitsLine, false)) {
            if (theCommand == zConnectionHelper::kConnected)
                RunStoreCreationStep(true, false);
            else
                ShowOutcome("Object Store Creation Error: not connected");
        }
    } else if (theCommand == kResume) {
        // An argument that is null or no waiter counts as success, since there is no status to
        // read.
        auto* theWaiter = dynamic_cast<zWaiter*>(theArgument);
        const bool isFailed = theWaiter && theWaiter->GetStatus() != 0;
        if (isFailed)
            ShowOutcome("Object Store Creation Error: " + std::to_string(theWaiter->GetStatus()));
        // After a success the same step runs again, finds the item and does the linking it had put
        // off. After a failure the step is skipped: a failed wait at step 5 shows the box and goes
        // on with step 6.
        RunStoreCreationStep(false, isFailed);
    }
    return zzTestObj::HandleCommand(theCommand, theArgument, theWord);
}

void zzStoreCreationTest::RunStoreCreationStep(bool theRestart, bool theAdvance)
{
    if (theRestart)
        theStep = 0;
    if (theAdvance)
        ++theStep;
    while (theStep <= kLastStep) {
        const Ready theAnswer = RunStep(theStep);
        if (theAnswer == Ready::Waiting)
            zzTestReport::Write(std::string(kTestName) + ": step " + std::to_string(theStep) + " waits for the service");
        // Waiting and Failed both leave theStep where it is. After Waiting a callback continues
        // from there; after Failed no callback is pending, and the next run of the command begins
        // again at 0.
        if (theAnswer != Ready::Yes || theStep == kLastStep)
            return;
        ++theStep;
    }
}

// Steps 0, 3, 7, 14 and 18 have no case and answer Yes at once, so a run that starts at 0 does its
// first work in step 1.
zzStoreCreationTest::Ready zzStoreCreationTest::RunStep(uint16_t theNumber)
{
    switch (theNumber) {
    case 1:
        return EnsureKeptUpdatedInHome(kSectionTablezOID, 1);
    case 2:
        if (const Ready theAnswer = EnsureReplicated(kCompleteFlags, kStepTwozOID); theAnswer != Ready::Yes)
            return theAnswer;
        AddAtEnd(kBookDesignsFolderzOID, kStepTwozOID);
        return Ready::Yes;
    case 4:
        return EnsureKeptUpdatedInHome(kQueryManagersFolderzOID, 1);
    case 5:
        return EnsureWithDesign(kCustomFolderzOID);
    case 6:
        return EnsureWithDesign(kArchiveFolderzOID);
    case 8:
        return EnsureWithDesign(kInboxFolderzOID);
    case 9:
        return EnsureWithDesign(kMailDraftsFolderzOID);
    case 10:
        return EnsureWithDesign(kMailSentFolderzOID);
    case 11:
        return EnsureWithDesign(kMailTopFolderzOID);
    case 12:
        return EnsureWithDesign(kMailOutgoingFolderzOID);
    case 13:
        return EnsureWithDesign(kPersonalAddressBookzOID);
    case 15:
        return EnsureWithDesign(kListFolderzOID);
    case 16: {
        const zOID theDirectory = ServiceFolder(26);
        if (const Ready theAnswer = EnsureInHomeFolder(kCompleteFlags, theDirectory); theAnswer != Ready::Yes)
            return theAnswer;
        // The directory is now in the top folder and goes into the mail folder as well. Step 11
        // has to come earlier, because AddAfter does nothing when the mail folder is not there.
        AddAfter(kMailTopFolderzOID, theDirectory, kPersonalAddressBookzOID);
        MarkOutOfDate(theDirectory);
        return Ready::Yes;
    }
    case 17:
        // Step 16 has already brought the item itself, so normally only its design is left to
        // fetch.
        return EnsureWithDesign(ServiceFolder(26));
    case 19: {
        const Ready theAnswer = EnsureKeptUpdatedInHome(ServiceFolder(2), 1);
        // The message depends on this step alone: steps skipped after a failed wait do not hold it
        // back.
        if (theAnswer == Ready::Yes)
            ShowOutcome("Object Store Creation Done!");
        return theAnswer;
    }
    default:
        return Ready::Yes;
    }
}

zzStoreCreationTest::Ready zzStoreCreationTest::EnsureReplicated(uint16_t theFlags, const zOID& theID)
{
    if (theFlags == kItemFlags && theID.IsInStore())
        return Ready::Yes;
    if (theFlags == kCompleteFlags && IsComplete(theID))
        return Ready::Yes;
    uint16_t theStatus = 0;
    // A waiter means that the request is under way. A null result means that there is nothing to
    // wait for, and the item's presence then decides between Yes and Failed.
    if (zWaiter* theWaiter = zReplicateWaiter::ReplicateWithParameters(theID, zReplicateParameters(theFlags, kAskPriority),
                                                                       kAskPriority, theStatus)) {
        theWaiter->AddBureaucratNotifyee(this, kResume, zWaiterNotifyee::kWhenDone);
        return Ready::Waiting;
    }
    if (theID.IsInStore())
        return Ready::Yes;
    // Nothing could be asked for (off line, or refused): the run stops at this step instead of
    // going on as if the item had come.
    ShowOutcome("Object Store Creation Error: " + std::to_string(theStatus));
    return Ready::Failed;
}

zzStoreCreationTest::Ready zzStoreCreationTest::EnsureInHomeFolder(uint16_t theFlags, const zOID& theID)
{
    const Ready theAnswer = EnsureReplicated(theFlags, theID);
    // While the item is still on its way nothing is linked; the repeated step comes through here
    // again with Yes.
    if (theAnswer == Ready::Yes)
        AddAtEnd(kTopzOID, theID);
    return theAnswer;
}

zzStoreCreationTest::Ready zzStoreCreationTest::EnsureKeptUpdatedInHome(const zOID& theID, uint16_t thePriority)
{
    if (const Ready theAnswer = EnsureReplicated(kCompleteFlags, theID); theAnswer != Ready::Yes)
        return theAnswer;
    {
        zItemLocker theLocker(theID);
        // The subscribed mark is set as soon as the task is queued, not when it has run, so a
        // repeated step or a second run queues no second task. The inner block releases the item
        // before the top folder is locked.
        if (auto* theItem = theLocker.GetPtrAs<zItem>(); theItem && !theItem->IsSubscribed()) {
            zSMTaskManager::QueueTask(kSystemTaskManagerzOID,
                                      zSMReplicateTask::Create(theID, kKeptUpdatedFlags, thePriority, false, 0));
            theItem->SetSubscribed(true);
        }
    }
    AddAtEnd(kTopzOID, theID);
    return Ready::Yes;
}

// One step can wait twice here. With the inbox absent, step 8 first asks for the item (0x40) and
// waits; the second pass reads its design ID and asks for the design (0x2C0); the third finds both
// and adds the design to the book designs folder.
zzStoreCreationTest::Ready zzStoreCreationTest::EnsureWithDesign(const zOID& theID)
{
    if (const Ready theAnswer = EnsureReplicated(kItemFlags, theID); theAnswer != Ready::Yes)
        return theAnswer;
    zOID theDesign;
    {
        zItemLocker theLocker(theID);
        if (auto* theItem = theLocker.GetPtrAs<zItem>())
            theDesign = zBookDesignID(theItem->GetDesignID()).GetzOID();
    }
    // Also null when the item could not be locked or is no zItem; the step then counts as done
    // without a design.
    if (theDesign.IsNull())
        return Ready::Yes;
    if (const Ready theAnswer = EnsureReplicated(kCompleteFlags, theDesign); theAnswer != Ready::Yes)
        return theAnswer;
    AddAtEnd(kBookDesignsFolderzOID, theDesign);
    return Ready::Yes;
}

// Walks depth first and sends a parent's request before those of its children. Each level keeps
// its item locked until its subtree is done, and the walk ends only at items without children, so
// the tree must not contain itself.
void zzStoreCreationTest::SendAddRequestsForTree(const zOID& theItem, const zOID& theParent)
{
    zItemLocker theLocker(theItem);
    auto* theObject = theLocker.GetPtrAs<zItem>();
    if (!theObject)
        return;
    if (theParent != ServiceFolder(11))
        theObject->SendAddToFolderNow(theParent, zOID());
    if (auto* theFolder = dynamic_cast<zFolder*>(theObject))
        for (const zOID& theChild : theFolder->GetChildIDs())
            SendAddRequestsForTree(theChild, theItem);
}

// Takes the same path as SendAddRequestsForTree, but here the parent folder queues a task for the
// child instead of the child sending its request at once. If the parent is no folder, nothing is
// queued for this item, yet its children are still visited.
void zzStoreCreationTest::QueueAddTasksForTree(const zOID& theItem, const zOID& theParent)
{
    zItemLocker theParentLocker(theParent);
    zItemLocker theLocker(theItem);
    if (theParent != ServiceFolder(11))
        if (auto* theFolder = theParentLocker.GetPtrAs<zFolder>())
            theFolder->QueueAddItemTask(theItem, zOID());
    if (auto* theFolder = theLocker.GetPtrAs<zFolder>())
        for (const zOID& theChild : theFolder->GetChildIDs())
            QueueAddTasksForTree(theChild, theItem);
}

void zzStoreCreationTest::OpenFolder(const zOID& theFolder, std::string_view theName)
{
    zItemLocker theLocker(theFolder);
    auto* theItem = theLocker.GetPtrAs<zItem>();
    zzTestReport::Write(std::string(kTestName) + ": " + std::string(theName) + (theItem ? " opened" : " is not in the store"));
    if (theItem)
        theItem->Open(-1, -1, 0, 0);
}
