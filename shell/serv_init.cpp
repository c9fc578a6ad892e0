/*
 * Brings the service layer up over an open object store and takes it down again. Start registers
 * the persistent classes first, then builds missing system folders, migrates an earlier outgoing
 * mail folder, prepares the task lists and ties the toolbar to the Inbox. The steps share nothing
 * but the store and its fixed ids, so a later start finds what an earlier one made and skips it.
 * Stop removes the hooks, controllers and toolbar link, while the folders stay in the store. Apart
 * from that sequence, the control factory turns class names of templates into new objects.
 */
#include "shell/serv_init.h"

#include "items/archive_folder.h"
#include "items/custom_folder.h"
#include "items/db_constructors.h"
#include "items/downloads_folder.h"
#include "items/folder.h"
#include "items/inbox_folder.h"
#include "items/item_locker.h"
#include "items/list_folder.h"
#include "items/mail_box_folder.h"
#include "items/mail_inbox_folder.h"
#include "items/mail_outbox_folder.h"
#include "items/null_item.h"
#include "items/registrar.h"
#include "items/simple_oid_list.h"
#include "messaging/address_book.h"
#include "messaging/address_item_helper.h"
#include "messaging/messaging_classes.h"
#include "messaging/note_message.h"
#include "platform/core/profile.h"
#include "platform/frame/app_holders.h"
#include "platform/ui/template_item.h"
#include "query/query_manager.h"
#include "query/query_messages.h"
#include "query/list_helpers.h"
#include "query/query_results_folder.h"
#include "query/search_dialog.h"
#include "query/term_row.h"
#include "documents/document.h"
#include "items/attribute_ids.h"
#include "items/pointer_list.h"
#include "shell/attach_dialog.h"
#include "shell/ctrl_app_desktop.h"
#include "shell/ctrl_find.h"
#include "shell/detach_dialog.h"
#include "shell/ctrl_item.h"
#include "shell/drop_button.h"
#include "shell/kes_app.h"
#include "shell/kes_panel.h"
#include "shell/time_field.h"
#include "shell/toolbar.h"
#include "store/decompressor.h"
#include "tasks/check_mail_task.h"
#include "tasks/connect_download.h"
#include "tasks/subscription.h"
#include "tasks/task.h"
#include "tasks/task_manager.h"
#include "tasks/todo_helper.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Design ids for the folders made here. A design of 0 is not in this list because Settle reads it
// as "leave the design alone".
constexpr int32_t kMailBoxDesign = 24;
constexpr int32_t kArchiveDesign = 26;
constexpr int32_t kCustomDesign = 35;
constexpr uint16_t kFolderItemType = 67;

// The settings of a folder made now: title, design and protection between its busy marks.
void Settle(const zOID& theID, std::string_view theTitle, int32_t theDesign, uint16_t theProtection = 0)
{
    // When the creation before this call failed, the locker yields no item and the settings are
    // dropped without an error.
    zItemLocker theLocker(theID);
    auto* theItem = theLocker.GetPtrAs<zItem>();
    if (!theItem)
        return;
    // The mark is cleared at the end only if this call set it, so an item that was busy already
    // stays busy for whoever marked it.
    const bool isMadeBusy = theItem->SetBusy();
    theItem->SetTitle(theTitle);
    // Zero skips the step: the desktop and The List pass 0 and set only a title, while Downloads
    // passes design 24 and protection 1 and gets the level {1, 0}.
    if (theDesign)
        theItem->SetDesignID(theDesign);
    if (theProtection)
        theItem->SetProtectionLevel({theProtection, 0});
    if (isMadeBusy)
        theItem->ClearBusy();
}

// The test that lets the builders run at every start: they make an item under a fixed id only when
// nothing is available there.
bool IsAbsent(const zOID& theID)
{
    return !theID.IsAvailable(kPrimaryIndex);
}

// A null position puts the child first in the folder. Nothing happens when the parent cannot be
// had as a folder.
void AddChild(const zOID& theFolder, const zOID& theChild, const zOID& thePosition)
{
    zItemLocker theLocker(theFolder);
    if (auto* theParent = theLocker.GetPtrAs<zFolder>())
        theParent->AddChild(theChild, thePosition, 1);
}

// Runs before the folder builders and the migration, which create items of these classes. The
// results folder's attributes are registered ahead of its class.
void RegisterServiceLayerClasses()
{
    zQueryResultsFolder::RegisterAttributes();
    zQueryResultsFolder::RegisterClass();
    zQueryManager::RegisterClass();
    zQueryResultSM::RegisterClass();
    zAttributeResultSM::RegisterClass();
    zInboxFolder::RegisterClass();
    zMailBoxFolder::RegisterClass();
    zMailInboxFolder::RegisterClass();
    zMailOutboxFolder::RegisterClass();
    zDownloadsFolder::RegisterClass();
    zListFolder::RegisterClass();
    zArchiveFolder::RegisterClass();
    zCustomFolder::RegisterClass();
    RegisterMessagingClasses();
    RegisterTaskClasses();
    zSMTaskManager::RegisterClass();
    RegisterSubscriptionClasses();
    zNullItem::RegisterClass();
}

// Drafts, outgoing and sent mail and the address book in the mail top folder, which goes with
// the downloads folder into the Inbox, which goes first on the desktop.
void BuildMailFolders(const zOID& theDesktop)
{
    // Works from the leaves up: each folder is made and settled before the parent that takes it by
    // id.
    zMailBoxFolder::CreateWithzOID(kMailDraftsFolderzOID, zMailBoxFolder::kClassID);
    Settle(kMailDraftsFolderzOID, "Drafts", kMailBoxDesign);
    zMailOutboxFolder::CreateWithzOID(kMailOutgoingFolderzOID, zMailOutboxFolder::kClassID);
    Settle(kMailOutgoingFolderzOID, "Outgoing Mail", kMailBoxDesign);
    zMailBoxFolder::CreateWithzOID(kMailSentFolderzOID, zMailBoxFolder::kClassID);
    Settle(kMailSentFolderzOID, "Sent Mail", kMailBoxDesign);
    zAddressBook::Create(1, kPersonalAddressBookzOID);
    zMailInboxFolder::CreateWithzOID(kMailTopFolderzOID);
    {
        zItemLocker theLocker(kMailTopFolderzOID);
        if (auto* theMail = theLocker.GetPtrAs<zFolder>()) {
            // One busy span covers the settings and all the children, so the folder is marked and
            // cleared once rather than for each change.
            const bool isMadeBusy = theMail->SetBusy();
            theMail->SetDesignID(kMailBoxDesign);
            theMail->SetTitle("Mail");
            theMail->SetProtectionLevel({1, 0});
            // Each child goes to the end, so the order of this list is the order in the folder.
            for (const zOID& theChild : {kMailDraftsFolderzOID, kMailOutgoingFolderzOID, kMailSentFolderzOID, kPersonalAddressBookzOID})
                theMail->AddChild(theChild, kEndPositionzOID, 1);
            if (isMadeBusy)
                theMail->ClearBusy();
        }
    }
    zDownloadsFolder::CreateWithzOID(kDownloadsFolderzOID, zDownloadsFolder::kClassID);
    // The last argument is the protection level, the same one ProtectDownloadsFolder gives a
    // Downloads folder that lacks it.
    Settle(kDownloadsFolderzOID, "Downloads", kMailBoxDesign, 1);
    zInboxFolder::CreateWithzOID(kInboxFolderzOID);
    {
        zItemLocker theLocker(kInboxFolderzOID);
        if (auto* theInbox = theLocker.GetPtrAs<zFolder>()) {
            const bool isMadeBusy = theInbox->SetBusy();
            theInbox->SetTitle("Inbox");
            theInbox->AddChild(kMailTopFolderzOID, kEndPositionzOID, 1);
            theInbox->AddChild(kDownloadsFolderzOID, kEndPositionzOID, 1);
            if (isMadeBusy)
                theInbox->ClearBusy();
        }
    }
    // Linked to the desktop last, when the Inbox already holds its mail and downloads folders.
    AddChild(theDesktop, kInboxFolderzOID, kNullzOID);
}

// Each missing folder is made, settled and then put first on the desktop. In a new store they are
// added as The List, Custom, Archives, Inbox, so they end up in the opposite order, with the Inbox
// on top.
void BuildSystemFolders()
{
    if (IsAbsent(kDesktopzOID)) {
        zFolder::CreateWithzOID(zItem::Secondary::With, kDesktopzOID, kFolderItemType);
        Settle(kDesktopzOID, "The Hidden Treasure Trove of Kestrin", 0);
    }
    // Held from here to the end, so the desktop stays in the cache while it gains its children.
    zItemLocker theDesktop(kDesktopzOID);
    // The folders below are all children of the desktop, so without it none of them is made.
    if (!theDesktop.GetPtr())
        return;
    // The creation stands behind the test for absence and runs only if that holds. A null id from
    // it skips the settings and the link, and the next start tries again.
    if (IsAbsent(kListFolderzOID) && !zListFolder::Create(kListFolderzOID).IsNull()) {
        Settle(kListFolderzOID, "The List", 0);
        AddChild(kDesktopzOID, kListFolderzOID, kNullzOID);
    }
    if (IsAbsent(kCustomFolderzOID) && !zCustomFolder::CreateWithzOID(kCustomFolderzOID).IsNull()) {
        Settle(kCustomFolderzOID, "Custom", kCustomDesign);
        AddChild(kDesktopzOID, kCustomFolderzOID, kNullzOID);
    }
    // Kept updated at every start, also when the user cleared it.
    if (zItemLocker theCustom(kCustomFolderzOID); auto* theFolder = theCustom.GetPtrAs<zItem>())
        theFolder->SetExplicitProtectionFlag(true);
    if (IsAbsent(kArchiveFolderzOID)) {
        if (!zArchiveFolder::CreateWithzOID(kArchiveFolderzOID).IsNull()) {
            Settle(kArchiveFolderzOID, "Archives", kArchiveDesign);
            AddChild(kDesktopzOID, kArchiveFolderzOID, kNullzOID);
        }
    } else if (zItemLocker theArchive(kArchiveFolderzOID); auto* theFolder = theArchive.GetPtrAs<zItem>()) {
        // An archive folder that is already there is touched only while its design is 0; it then
        // gets the standard title and design. With any other design both are left as they are.
        if (theFolder->GetDesignID() == 0)
            Settle(kArchiveFolderzOID, "Archives", kArchiveDesign);
    }
    // The Inbox stands for the whole mail tree: when it exists, none of the folders inside it is
    // checked or made here.
    if (IsAbsent(kInboxFolderzOID))
        BuildMailFolders(kDesktopzOID);
}

// Gives an existing Downloads folder the protection a new one is built with. At level 1 it returns
// before marking the folder busy, so later starts change nothing.
void ProtectDownloadsFolder()
{
    zItemLocker theLocker(kDownloadsFolderzOID);
    auto* theFolder = theLocker.GetPtrAs<zItem>();
    if (!theFolder || theFolder->GetProtectionLevel(0) == 1)
        return;
    const bool isMadeBusy = theFolder->SetBusy();
    theFolder->SetProtectionLevel({1, 0});
    if (isMadeBusy)
        theFolder->ClearBusy();
}

// Whether the outgoing folder of an earlier kind can be taken out and made again under its id:
// only when nothing but the mail top folder holds it and nobody has it in use. Deciding first
// means a folder that must stay keeps its children.
bool CanReplaceOutgoingFolder(zItem& theFolder)
{
    // Any parent other than the mail top folder refuses the replacement, since the migration
    // restores only that one link. A folder without parents passes this loop.
    const ListOfzOID& theParents = theFolder.GetParents();
    for (uint16_t i = 0; i < theParents.GetCount(); ++i)
        if (theParents.Get(i) != kMailTopFolderzOID)
            return false;
    // The migration's own locker is the only one allowed.
    return kMailOutgoingFolderzOID.GetLockCount() <= 1 && kMailOutgoingFolderzOID.GetReferenceCount() == 0;
}

// A child that passes from the old outgoing folder to the new one under the same id is never
// without a parent: while it moves it carries a second entry for the mail top folder, so taking
// it out of the old folder never puts it on the store's removal list.
class cParentGuard {
public:
    // The entry must be in place before the child is taken out of the old folder, so the guard is
    // made ahead of the removal.
    explicit cParentGuard(const zOID& theChild) : myChild(theChild)
    {
        if (auto* theItem = myChild.GetPtrAs<zItem>())
            theItem->AppendParentEntry(kMailTopFolderzOID);
    }
    // Takes the extra entry out again. By then the child must be in its new folder, or it would be
    // left without a parent.
    ~cParentGuard()
    {
        if (auto* theItem = myChild.GetPtrAs<zItem>())
            theItem->RemoveParentEntry(kMailTopFolderzOID);
    }
    // A copy would take the parent entry out a second time when it is destroyed.
    cParentGuard(const cParentGuard&) = delete;
    cParentGuard& operator=(const cParentGuard&) = delete;

private:
    // Keeps the child locked from the moment the entry is added until it is removed.
    zItemLocker myChild;
};

// Replaces an outgoing folder of another class by a zMailOutboxFolder under the same id. The
// title, design and children are saved, the old folder is emptied and deleted, and the new one
// gets them back. Once the class is right the function returns at its first test, so the work is
// done once.
void MigrateOutgoingMailFolder()
{
    std::string theTitle;
    int32_t theDesign = 0;
    std::vector<zOID> theChildren;
    // Held by pointer because a guard cannot be copied or moved when the vector grows.
    std::vector<std::unique_ptr<cParentGuard>> theGuards;
    {
        zItemLocker theLocker(kMailOutgoingFolderzOID);
        auto* theOld = theLocker.GetPtrAs<zFolder>();
        if (!theOld || theOld->GetClassID() == zMailOutboxFolder::kClassID || !CanReplaceOutgoingFolder(*theOld))
            return;
        // A copy of its own, since the text is needed after the old folder has been deleted.
        theTitle = std::string(theOld->GetTitle().View());
        theDesign = theOld->GetDesignID();
        // The loop runs over this copy, not the folder's own list, which RemoveChild changes along
        // the way.
        theChildren = theOld->GetChildIDs();
        const bool isMadeBusy = theOld->SetBusy();
        for (const zOID& theChild : theChildren) {
            theGuards.push_back(std::make_unique<cParentGuard>(theChild));
            theOld->RemoveChild(theChild);
        }
        if (isMadeBusy)
            theOld->ClearBusy();
    }
    zItemLocker theMailLocker(kMailTopFolderzOID);
    auto* theMail = theMailLocker.GetPtrAs<zFolder>();
    // The mail folder stays busy from the removal of the old outgoing folder until the new one is
    // back in place.
    const bool isMailMadeBusy = theMail && theMail->SetBusy();
    if (theMail)
        theMail->RemoveChild(kMailOutgoingFolderzOID);
    // Asked only now, after the block above has let go of its locker and the mail folder has
    // dropped the child. A folder still in use stays in the store; the next test then finds the id
    // present and creates nothing.
    if (!kMailOutgoingFolderzOID.IsInUse())
        kMailOutgoingFolderzOID.DeleteFromStore(zOID::Removal::WithItem);
    if (IsAbsent(kMailOutgoingFolderzOID))
        zMailOutboxFolder::CreateWithzOID(kMailOutgoingFolderzOID, zMailOutboxFolder::kClassID);
    {
        // The new folder, or the old one when it could not go after all: either way it gets the
        // children back.
        zItemLocker theLocker(kMailOutgoingFolderzOID);
        if (auto* theNew = theLocker.GetPtrAs<zFolder>()) {
            const bool isMadeBusy = theNew->SetBusy();
            theNew->SetDesignID(theDesign);
            theNew->SetTitle(theTitle);
            // A child whose item can no longer be fetched is passed over instead of being added as
            // an empty entry.
            for (const zOID& theChild : theChildren)
                if (zItemLocker theItem(theChild); theItem.GetPtr())
                    theNew->AddChild(theChild, kNullzOID, 1);
            if (isMadeBusy)
                theNew->ClearBusy();
        }
    }
    // The children have their parent back, so the extra entries can go. Cleared by hand, because
    // left to the end of the function they would outlast the changes to the mail folder below.
    theGuards.clear();
    if (theMail) {
        // Goes behind Drafts, the place it has in a newly built mail folder.
        theMail->AddChild(kMailOutgoingFolderzOID, kMailDraftsFolderzOID, 1);
        if (isMailMadeBusy)
            theMail->ClearBusy();
    }
}

// Runs unless the profile holds an explicit 0. The value starts as 1, so a missing profile or a
// missing entry lets the migration go on, as does a stored 1.
void MigrateMailFolders()
{
    const cProfile* theProfile = GetAppProfile();
    int32_t theValue = 1;
    if (theProfile && theProfile->ProfileReadInt("SERVICES", "MigrateInbox", &theValue) && theValue == 0)
        return;
    ProtectDownloadsFolder();
    MigrateOutgoingMailFolder();
}

void MakeTaskLists()
{
    // Both lists must exist before they are locked. The lock lasts until Stop.
    EnsureTaskList();
    EnsureSystemTaskList();
    zSMTaskManager::LockTaskLists();
    // The check-mail task is made once and kept in the store. Returning here also keeps it from
    // being added to the list again at each start.
    if (!IsAbsent(kCheckMailTaskzOID))
        return;
    if (zSMCheckMailTask::Create().IsNull())
        return;
    zItemLocker theLocker(kTaskManagerzOID);
    if (auto* theList = theLocker.GetPtrAs<zSMTaskManager>())
        // Its token deletes the task when the task leaves the list, as every token read back from
        // the stored list does; the permanent task never leaves: it repeats, so Start Over keeps
        // it, and the window offers no Delete for it.
        theList->AddTask(kCheckMailTaskzOID, false, true);
}

// Null when the application is not a zzKesApp or has no toolbar, so both callers test the answer.
zKesToolbar* FindToolbar()
{
    auto* theApp = dynamic_cast<zzKesApp*>(GetApplication());
    return theApp ? theApp->GetToolbar() : nullptr;
}

void InstallAttachmentDialogs()
{
    zDocument::SetAttachDialog([](zDocument& theDocument, cObject* theParent) {
        // The iterator is taken out of the attribute into a local owner, which outlives the dialog
        // that uses it and then frees it. Without one there is nothing to attach and the answer is
        // false.
        std::unique_ptr<zPointerListIterator> theCursor = theDocument.GetAttribute(aidFileNames).TakeObject<zPointerListIterator>();
        if (!theCursor)
            return false;
        zAttachDialog theDialog(dynamic_cast<cBureaucrat*>(theParent), *theCursor);
        // Only end code 2 counts as agreement; any other way of closing the dialog answers false.
        return theDialog.Run() == 2;
    });
    // Unlike the attach hook, this one answers true whatever code the dialog ends with.
    zDocument::SetDetachDialog([](zDocument& theDocument, cObject* theParent) {
        zDetachDialog theDialog(dynamic_cast<cBureaucrat*>(theParent), theDocument);
        theDialog.Run();
        return true;
    });
}

}   // namespace

namespace {
// The Find dialog, for the results folders.
zFindDialogOpener theFindDialogOpener;
} // namespace

// The order matters: classes come before the items made of them, folders before their migration,
// and the Inbox before the toolbar is registered on it.
void zServInit::Start()
{
    RegisterServiceLayerClasses();
    InstallAttachmentDialogs();
    zCtrlAppDesktop::Create();
    zCtrlFind::Create();
    zCtrlItem::Create();
    BuildSystemFolders();
    MigrateMailFolders();
    MakeTaskLists();
    InstallConnectDownloads();
    zSearchDialogOpener::Install(&theFindDialogOpener);
    if (zKesToolbar* theToolbar = FindToolbar()) {
        // From here on a change among the Inbox's children reaches the toolbar as kInboxChanged.
        zRegistrar::RegisterWithValue(kInboxFolderzOID, theToolbar, zKesToolbar::kInboxChanged, zRegistrar::kChildrenAttribute);
        // Sent once by hand, since the registration reports later changes and the toolbar has yet
        // to hear about the Inbox as it stands.
        theToolbar->HandleCommand(zKesToolbar::kInboxChanged, this, 1);
    }
}

void zServInit::Stop()
{
    zSearchDialogOpener::Install(nullptr);
    UninstallConnectDownloads();
    zSMTaskManager::UnlockTaskLists();
    // An empty function takes the hook out, so documents no longer call into dialogs of a stopped
    // layer.
    zDocument::SetAttachDialog({});
    zDocument::SetDetachDialog({});
    zKesToolbar* theToolbar = FindToolbar();
    zCtrlAppDesktop::Destroy();
    zCtrlFind::Destroy();
    zCtrlItem::Destroy();
    // Undoes the registration made in Start, with the same id and toolbar; without a toolbar none
    // is looked for.
    if (theToolbar)
        zRegistrar::Unregister(kInboxFolderzOID, theToolbar, zRegistrar::Registry::Values);
}

// Compares the template's class with the names known here and answers null for any other. A new
// control or helper needs its own line.
cObject* zServInit::CreateControl(const cTemplateItem& theItem, uint16_t)
{
    if (theItem.IsClass("zKesToolbar"))
        return new zKesToolbar(theItem);
    if (theItem.IsClass("zStatusPanel"))
        return new zStatusPanel(theItem);
    if (theItem.IsClass("zKesPanel"))
        return new zKesPanel(theItem);
    if (theItem.IsClass("zDropButton"))
        return new zDropButton(theItem);
    if (theItem.IsClass("zTimeField"))
        return new zTimeField(theItem);
    // The helpers are made without the template item, which only the controls receive.
    if (theItem.IsClass("zSMToDoHelper"))
        return new zSMToDoHelper;
    if (theItem.IsClass("zDateField"))
        return new zDateField(theItem);
    if (theItem.IsClass("zDomainHelper"))
        return new zDomainHelper;
    if (theItem.IsClass("zAttributeIDHelper"))
        return new zAttributeIDHelper;
    if (theItem.IsClass("zAttributeListHelper"))
        return new zAttributeListHelper;
    if (theItem.IsClass("zAddressItemHelper"))
        return new zAddressItemHelper;
    if (theItem.IsClass("zAddressInvertedItemHelper"))
        return new zAddressInvertedItemHelper;
    return nullptr;
}
