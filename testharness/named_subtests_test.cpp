/*
 * Menu entries and palette buttons both end in HandleCommand, which treats the three menu ids
 * itself and gives other numbers to RunSubtest before the base class sees them. kPalette ties a
 * short name to a command number and RunSubtest's switch gives that number its effect, so the two
 * must be changed together. The palette is remembered by its view handle instead of a pointer,
 * because the main window may destroy it first. Stored items are reached through zItemLocker, and
 * a step is skipped when the item cannot be had as the type it needs.
 */
#include "testharness/named_subtests_test.h"

#include "documents/link_element.h"
#include "items/folder.h"
#include "items/item_locker.h"
#include "items/item_surrogate.h"
#include "items/list_folder.h"
#include "items/oid.h"
#include "platform/frame/error_message.h"
#include "platform/frame/kes_general.h"
#include "platform/frame/message_box.h"
#include "platform/ui/application.h"
#include "platform/ui/colors.h"
#include "platform/ui/command_status.h"
#include "platform/ui/pane.h"
#include "platform/ui/push_button.h"
#include "platform/ui/static_text.h"
#include "shell/drop_button.h"
#include "shell/kes_app.h"
#include "shell/status_object.h"
#include "shell/toolbar.h"
#include "tasks/replicate_task.h"
#include "tasks/subscription.h"
#include "tasks/task_manager.h"
#include "testharness/test_report.h"

#include <cstdlib>
#include <string>

namespace {

constexpr uint16_t kCrashNotice = 13257;
// The service's system data folder, and the item the surrogate stands for.
constexpr zOID kSystemDataFolderOnServicezOID{4101, 0, 0, 0, 0, 22};
constexpr zOID kSurrogateTargetzOID{4101, 0, 0, 0, 0x23, 0x72};
constexpr int32_t kPaletteWidth = 120, kPaletteHeight = 320, kLineHeight = 13;

// Set by the first "stat" run and not cleared here. It is shared by the whole program, so a later
// press adds no second status object, whichever test object handles it.
zKesStatusObj* theTestStatusObject = nullptr;

struct Subtest {
    const char* myName;
    uint16_t myCommand;
};
// The numbers must match the cases of RunSubtest. The switch also has cases 1, 2, 4 and 5, which
// have no button here and run when a command with that number reaches HandleCommand.
constexpr Subtest kPalette[] = {
    {"CUST", 0},  {"ARCH", 8963}, {"DSKTP", 3},   {"SYSTK", 7},  {"sys", 8},    {"reg", 9},
    {"stat", 10}, {"dlg", 11},    {"suritm", 12}, {"ddict", 13}, {"CRASH!", 14}, {"intst", 15},
};

void Report(const std::string& theLine) { zzTestReport::Write("Sub-tests: " + theLine); }

void OpenFolder(const zOID& theFolder)
{
    // The locker has to outlive the use of theItem, so Open is called while it is still in scope.
    zItemLocker theLocker(theFolder);
    if (auto* theItem = theLocker.GetPtrAs<zFolder>())
        theItem->Open(-1, -1, 0, 0);
}

zKesToolbar* Toolbar()
{
    // Null when the running application is not a zzKesApp; callers test the result before using
    // it.
    auto* theApp = dynamic_cast<zzKesApp*>(cApplication::GetCurrent());
    return theApp ? theApp->GetToolbar() : nullptr;
}

}   // namespace

zzNamedSubtestsTest::zzNamedSubtestsTest(cBureaucrat* s)
    : zzTestObj(s, "NothingButInitials", kShowPalette, {{kShowPalette, kThird}})
{
}

// Once the main window has destroyed the palette the lookup gives null, and deleting null does
// nothing, so the palette is not freed twice.
zzNamedSubtestsTest::~zzNamedSubtestsTest() { delete GetPalette(); }

cPane* zzNamedSubtestsTest::GetPalette() const { return dynamic_cast<cPane*>(cView::FromHandle(myPalette)); }

zKesStatusObj* zzNamedSubtestsTest::GetTestStatusObject() { return theTestStatusObject; }

int zzNamedSubtestsTest::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    if (theCommand == kShowPalette) {
        // A palette that exists is simply shown again. Building needs myPalette to be 0, so one
        // that was built and has since gone with its window is not built anew: its old handle is
        // still stored.
        if (cPane* thePalette = GetPalette())
            thePalette->Show();
        else if (myPalette == 0)
            BuildPalette();
    } else if (theCommand == kHidePalette) {
        if (cPane* thePalette = GetPalette())
            thePalette->Hide();
    } else if (theCommand != kThird) {
        // The result is not needed: a number that is no sub-test goes on to the base class like
        // the others. "CRASH!" throws out of this call, so the base class does not get that
        // command.
        RunSubtest(theCommand);
    }
    return zzTestObj::HandleCommand(theCommand, theArgument, theWord);
}

void zzNamedSubtestsTest::UpdateCommandState(cCommandStatus& theStatus, uint16_t theWord)
{
    // The base class goes first, so the three entries end up enabled whatever it decided.
    zzTestObj::UpdateCommandState(theStatus, theWord);
    for (uint16_t theCommand : {kShowPalette, kHidePalette, kThird})
        theStatus.Enable(theCommand);
}

void zzNamedSubtestsTest::BuildPalette()
{
    cApplication* theApp = cApplication::GetCurrent();
    cView* theMain = theApp ? theApp->GetMainWindow() : nullptr;
    // myPalette is still 0 here, so the next show command tries again.
    if (!theMain)
        return;
    auto* thePalette = new cPane(theMain, 10, 10, kPaletteWidth, kPaletteHeight, 0, 0, 0, this);
    myPalette = thePalette->GetHandle();
    thePalette->SetBackground(GetSysColor(COLOR_BTNFACE));
    for (const Subtest& theSubtest : kPalette)
        AddPaletteButton(thePalette, theSubtest.myName, theSubtest.myCommand);
    thePalette->Show();
}

void zzNamedSubtestsTest::AddPaletteButton(cPane* thePalette, const char* theName, uint16_t theCommand)
{
    // The button's command comes straight to the test object.
    auto* theButton = new cPushButton(thePalette, cRect(myButtonX, myButtonY, myButtonX + 30, myButtonY + 10), "", theCommand);
    theButton->SetOwner(this);
    new cStaticText(thePalette, cRect(myLabelX, myLabelY, myLabelX + 60, myLabelY + kLineHeight), theName);
    // Button and label move down 29 together: after 10 and 23, the next button is at 23 + 13 + 3 =
    // 39 and its label at 39 + 13 = 52. The positions are kept in the object and not reset, which
    // suits a palette built once.
    myButtonY = myLabelY + kLineHeight + 3;
    myLabelY = myButtonY + 13;
}

bool zzNamedSubtestsTest::RunSubtest(uint16_t theCommand)
{
    switch (theCommand) {
    case 0: OpenFolder(kCustomFolderzOID); break;
    case 8963: OpenFolder(kArchiveFolderzOID); break;
    case 3: OpenFolder(kDesktopzOID); break;
    case 2: OpenFolder(kListFolderzOID); break;
    case 5: OpenFolder(kInboxFolderzOID); break;
    case 7: {
        zItemLocker theLocker(kSystemTaskManagerzOID);
        if (auto* theList = theLocker.GetPtrAs<zSMTaskManager>())
            theList->OpenWindow();
        break;
    }
    case 8:
    case 9:
        zSubscription::SetTaskList(theCommand == 8 ? kSystemTaskManagerzOID : kTaskManagerzOID);
        Report(theCommand == 8 ? "subscriptions use the system task list" : "subscriptions use the Task List");
        break;
    case 10:
        if (!theTestStatusObject) {
            if (zKesToolbar* theToolbar = Toolbar()) {
                theTestStatusObject = new zKesStatusObj();
                theToolbar->ShowStatusObject(theTestStatusObject, true);
            }
        }
        break;
    case 11: {
        // The template is not run, just read for its buttons. Then one box after another is run,
        // each with a button's number and id in its text and the label filled in as argument 1.
        cMessageBox theTemplate(nullptr, kTestBoxTemplate);
        for (size_t i = 0; i < theTemplate.GetButtonCount(); ++i) {
            const cMessageBox::Button& theButton = theTemplate.GetButton(i);
            cMessageBox theBox(nullptr, "Button Number " + std::to_string(i),
                               "Button Text = %%1. *** Button ID = " + std::to_string(theButton.myId));
            theBox.SetArgument(1, theButton.myLabel.View());
            theBox.Run();
        }
        break;
    }
    case 12: MakeSurrogate(); break;
    case 13: {
        // The task gets its name before it is queued. With a null id the queueing and the report
        // line are both left out.
        const zOID theTask = zSMReplicateTask::Create(kSystemDataFolderOnServicezOID, 0x12C0, 0xFFFF, true, 0);
        zItemLocker theTaskLocker(theTask);
        if (auto* theItem = theTaskLocker.GetPtrAs<zSMTask>())
            theItem->SetName("Deep Replicate System Data Fldr");
        zItemLocker theLocker(kSystemTaskManagerzOID);
        if (auto* theList = theLocker.GetPtrAs<zSMTaskManager>(); theList && !theTask.IsNull()) {
            theList->AddTask(theTask, false, true);
            Report("the system data folder's retrieve task is queued");
        }
        break;
    }
    case 14:
        // The line is written before the throw, which leaves both RunSubtest and HandleCommand at
        // once.
        Report("CRASH!");
        throw xKesGeneral(kCrashNotice, xKesGeneral::KeepRunning, "the sub-tests' CRASH! button was pressed");
    case 15:
        if (zKesToolbar* theToolbar = Toolbar())
            if (auto* theButton = dynamic_cast<zDropButton*>(theToolbar->FindSubview(zKesToolbar::kInboxButton)))
                theButton->DropDown(zKesToolbar::kInboxNewPicture, cApplication::GetCurrent());
        break;
    case 1: {
        // GetRunCount counts just this sub-test, and counts it even when the Task List cannot be
        // had.
        ++myRunCount;
        zItemLocker theLocker(kTaskManagerzOID);
        if (auto* theList = theLocker.GetPtrAs<zSMTaskManager>())
            theList->AddTask(kNullzOID, true, true);
        break;
    }
    case 4: {
        const zOID theFolder = zListFolder::CreateNew();
        zItemLocker theList(kListFolderzOID);
        zItemLocker theLocker(theFolder);
        auto* theItem = theLocker.GetPtrAs<zItem>();
        // Both items must be there before either changes, so the new folder is not listed without
        // its title. The number in the title is between 0 and 32767 and may repeat.
        if (auto* theListFolder = theList.GetPtrAs<zFolder>(); theListFolder && theItem) {
            theListFolder->AddChild(theFolder, kNullzOID, 1);
            theItem->SetTitle("User List Folder id# " + std::to_string(std::rand() % 32768));
        }
        break;
    }
    default: return false;
    }
    return true;
}

void zzNamedSubtestsTest::MakeSurrogate()
{
    // A stored copy goes first, unless a window or a row still holds it: deleting it under them
    // would leave them with a freed object. The surrogate then refreshes the copy kept.
    if (kSurrogateTargetzOID.IsInStore() && !kSurrogateTargetzOID.IsInUse())
        zOID(kSurrogateTargetzOID).DeleteFromStore(zOID::Removal::WithItem);
    cMessageBox theBox(nullptr, "Surrogate Created. OK Adds it to custom", "Title: %%1\nPrice: %%2\nIconID: %%3");
    const zOID theSurrogate = zItemSurrogate::EnsureForItem(kSurrogateTargetzOID);
    // theItem is used down to the last line, so this lock has to last as long as the method.
    zItemLocker theLocker(theSurrogate);
    auto* theItem = theLocker.GetPtrAs<zItem>();
    if (!theItem)
        return;
    theItem->SetStateFlags(0x0001, true);
    theBox.SetArgument(1, theItem->GetTitle().View());
    theBox.SetArgument(2, "0");
    theBox.SetArgument(3, std::to_string(theItem->GetIconID()));
    // The box only shows the values; the target is added to the Custom folder after it closes.
    theBox.Run();
    zItemLocker theCustom(kCustomFolderzOID);
    if (auto* theFolder = theCustom.GetPtrAs<zFolder>())
        theFolder->AddChild(kSurrogateTargetzOID, kNullzOID, 1);
    Report("surrogate \"" + theItem->GetTitle().Std() + "\" in Custom");
}
