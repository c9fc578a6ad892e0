/*
 * Runs a browser, the viewer that shows a folder's items as rows. The constructor registers its
 * commands, ConstructPane makes the navigator and its cursor, and grid, header and cell viewers
 * are wired up as their "built" commands arrive. The navigator holds the selection that the
 * command methods work on. GetAvailableCommands is the single source of what is allowed: menu
 * queries, command execution and the toolbar all go through it. Items are reached through
 * zItemLocker and checked for null before use, since an id may name an item that cannot be had.
 */
#include "browsers/browser_viewer.h"

#include "browsers/browser_grid.h"
#include "browsers/browser_keys_p.h"
#include "browsers/browser_navigator.h"
#include "browsers/browser_row.h"
#include "browsers/cell_viewer.h"
#include "browsers/grid_viewer.h"
#include "browsers/item_place_p.h"
#include "documents/clipboard_formats.h"
#include "documents/link_element.h"
#include "documents/oid_object.h"
#include "documents/ordered_collection.h"
#include "items/attribute_ids.h"
#include "items/cmd_id.h"
#include "items/folder.h"
#include "items/inbox_folder.h"
#include "items/item.h"
#include "items/item_creation_context.h"
#include "items/item_locker.h"
#include "items/item_services.h"
#include "items/transferable.h"
#include "messaging/mail_msg.h"
#include "platform/core/object_list.h"
#include "platform/frame/error_message.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/control.h"
#include "platform/ui/dialog_box.h"
#include "platform/ui/edit_control.h"
#include "platform/ui/pane.h"
#include "platform/ui/show_message.h"
#include "platform/ui/win_constants.h"
#include "protocol/circuit_manager.h"
#include "protocol/replicate_parameters.h"
#include "protocol/replicate_waiter.h"
#include "protocol/waiter_notifyee.h"
#include "shell/command_dict.h"
#include "messaging/discussion_folder.h"
#include "messaging/note_message.h"
#include "store/to_be_deleted_list.h"
#include "tasks/replicate_task.h"
#include "tasks/task_manager.h"
#include "viewers/item_viewer.h"
#include "viewers/oid_collection.h"
#include "viewers/viewer_factory.h"
#include "viewers/viewer_window.h"

#include <algorithm>
#include <set>
#include <utility>

using namespace zBrowserKeys;

namespace {

// The target under which row handlers are registered and looked up; the constructor and
// HandleOwnCommand must use the same value or the rows' handlers are not found.
constexpr uint16_t kRowTarget = 399;
// A subscription brings the item with its secondary and first content, one level deep, and keeps
// it live; the browsers ask the service at this priority.
constexpr uint16_t kSubscriptionFlags = 0x12C0;
constexpr uint16_t kBrowserPriority = 6;
// A duplicate needs the item with its secondary and first content.
constexpr uint16_t kDuplicateExtent = 0x2C0;
// The constructor registers one handler for each entry, and IsBrowserCommand searches the same
// table. Copy is not in it, because it has a registration and a handler of its own.
constexpr uint16_t kCommands[] = {
    zVWBrowser::kCmdDelete,     zVWBrowser::kCmdCut,        zVWBrowser::kCmdPaste,      zVWBrowser::kCmdSelectAll,
    zVWBrowser::kCmdNewMessage, zVWBrowser::kCmdNewSubject, zVWBrowser::kCmdReply,      zVWBrowser::kCmdReplyAll,
    zVWBrowser::kCmdForward,    zVWBrowser::kCmdMarkUnread, zVWBrowser::kCmdNewFolder,  zVWBrowser::kCmdReplyViaMail,
    zVWBrowser::kCmdDownload,   zVWBrowser::kCmdUpload,     zVWBrowser::kCmdExpandAll,  zVWBrowser::kCmdCollapseAll,
    zVWBrowser::kCmdRename,     zVWBrowser::kCmdSubscribe};
bool IsNote(const zOID& theItem)
{
    // The cast doubles as the type test: an item that cannot be had and an item of another class
    // both give null, and so false.
    zItemLocker locker(theItem);
    return locker.GetPtrAs<zNoteMessage>() != nullptr;
}

// A new item opens for writing (mode 2); one that could not be made opens nothing.
void OpenNewItem(const zOID& theItem)
{
    zItemLocker locker(theItem);
    if (auto* item = locker.GetPtrAs<zItem>())
        item->OpenDefault(2);
}

bool IsEditorialMode()
{
    return zItemServices::Get().IsEditorialMode();
}

// 1 + the deepest folder that holds the item; a folder met twice is not walked again.
uint16_t NestingDepth(const zOID& theItem, std::set<zOID>& theSeen)
{
    // Insertion fails for an id that was seen before, which ends the recursion when folders
    // contain each other in a circle.
    if (!theSeen.insert(theItem).second)
        return 0;
    zItemLocker locker(theItem);
    auto* item = locker.GetPtrAs<zItem>();
    // An item that cannot be had still counts as one level, but nothing above it can be walked.
    if (!item)
        return 1;
    uint16_t deepest = 0;
    for (uint16_t i = 0; i < item->GetParents().GetCount(); ++i)
        deepest = std::max(deepest, NestingDepth(item->GetParents().Get(i), theSeen));
    // An item without parents gives 0 + 1 = 1. An item in a folder that itself has no parent gives
    // 1 + 1 = 2.
    return uint16_t(deepest + 1);
}

// Title edits commit into the system task list, as every local edit does.
void CommitTitle(zItem& theItem, std::string_view theTitle)
{
    // SetBusy tells whether this call set the mark. Only then is it cleared below, so a mark that
    // somebody else holds survives the title change.
    const bool marked = theItem.SetBusy();
    theItem.SetTitle(theTitle);
    theItem.Commit(kSystemTaskManagerzOID);
    if (marked)
        theItem.ClearBusy();
}

// Hands an id to the system's remove list. If that list cannot be had, the call quietly does
// nothing.
void PutOnRemoveList(const zOID& theID)
{
    zItemLocker locker(kRemoveListzOID);
    if (auto* list = locker.GetPtrAs<zToBeDeletedList>())
        list->Add(theID, 0);
}

// 9059 for a selected row: its item and the folder it is in join the collection; 1 lets the
// routing go on to the next row.
uint16_t CollectRowSelection(cObject* theTarget, cObject* theArgument, uint16_t, uint16_t theQuery, uint16_t* theOut)
{
    // A query only reports that the command is possible; the collection is not touched until the
    // real call.
    if (theQuery == 1) {
        if (theOut)
            *theOut = 1;
        return 1;
    }
    auto* row = dynamic_cast<zBrowserRow*>(theTarget);
    auto* collection = dynamic_cast<zOIDCollection*>(theArgument);
    if (row && collection)
        collection->AddPair(row->GetzOID(), row->GetParentzOID());
    // Bit 0 of the result is what HandleOwnCommand tests after each row. Returning 0 here would
    // end the collecting after the first row.
    return 1;
}

}   // namespace

uint16_t zVWBrowserNestingDepth(const zOID& theItem)
{
    // The set lives for one call, so each question walks the parents afresh.
    std::set<zOID> seen;
    return NestingDepth(theItem, seen);
}

zVWBrowser::zVWBrowser(zVWCollection* theEnclosure, cBureaucrat* theSupervisor, const zBDElem* theElement,
                       uint16_t* theIndex, uint16_t theViewerType)
    : zVWCollection(theEnclosure, theSupervisor, theElement, theIndex, theViewerType)
{
    // A key that is registered already keeps its handler: every construction may ask.
    zCommandDict::RegisterFunction(ID_CMD_COLLECT_SELECTION, &CollectRowSelection, kRowTarget,
                                   zCommandDict::InnermostFirst, 1);
    // Copy is offered to the application first, unlike the commands in kCommands, which
    // RegisterBrowserCommand registers innermost first.
    zCommandDict::RegisterMethod(kCmdCopy, &zVWBrowser::DoCopyCommand, kViewerType, zCommandDict::ApplicationFirst, 0);
    for (uint16_t command : kCommands)
        RegisterBrowserCommand(command);
}

zVWBrowser::~zVWBrowser()
{
    // The state is set before anything is taken down, so that code reached during the teardown can
    // see it.
    SetState(VW_BEING_DESTROYED_STATE, true);
    // The grid lets go of its cursor first; the browser's own cursor, the last, takes the
    // navigator with it, also when no grid was ever built.
    DestroySubviewers();
    // The member is emptied before the cursor is deleted. Methods here test myNavigator for null,
    // so one called during the deletion finds no navigator instead of a dying one.
    if (myNavigator && myCursor != zNavigator::kNoCursor) {
        zBrowserNavigator* navigator = std::exchange(myNavigator, nullptr);
        navigator->DeleteCursor(myCursor);
    }
    // Asked always, not only while connected: a waiter that outlived the connection must not
    // tell a browser that has gone.
    if (zCircuitManager* manager = zCircuitManager::Get())
        manager->ForgetBureaucrat(this);
    // These folders still wait for content. With the browser gone OnDuplicatesArrived will not run
    // for them, so they are given up for removal here.
    for (const zOID& folder : std::exchange(myDuplicateFolders, {}))
        PutOnRemoveList(folder);
}

void zVWBrowser::RegisterClass()
{
    // The flag is set before the registrations are made, so a second call returns at once and
    // registers nothing twice.
    static bool theIsRegistered = false;
    if (theIsRegistered)
        return;
    theIsRegistered = true;
    zInspectorRegistry::Register("zVWBrowser", kViewerType, &CreateViewer<zVWBrowser>, zViewClassNode::Collection, 0, 0);
    RegisterRowViewerClasses();
}

// -- building

void zVWBrowser::ConstructPane()
{
    Placement placement;
    int32_t height = 0, width = 0;
    GetGeometryParams(placement, height, width);
    SetPane(std::make_unique<cPane>(placement.myEnclosingPane, this, placement.ToGeometry(width, height)));
    SetState(VW_PANE_CONSTRUCTED_STATE, true);
    // The navigator has to exist before a grid or cell viewer is attached, since AttachGridViewer
    // and AttachCell pass it on. It is rooted at the browser's own item.
    myNavigator = new zBrowserNavigator(GetItemzOID());
    myCursor = myNavigator->CreateCursor(0, nullptr, zOID(), nullptr, nullptr);
    uint16_t focus = 0;
    if (GetUShort(zBDKey(kFIRSTFOCUS), focus) && focus != 0)
        IncrementSelection();
}

void zVWBrowser::Update()
{
    // The qualified call goes straight to the base class and so does not pass through this class's
    // own switch in HandleCommand.
    zVWView::HandleCommand(kCmdBrowserUpdated, this, 1);
    zVWView::Update();
    zVWCollection::Update();
    if (!myIsActive)
        SetState(VW_SELECTED_STATE, true);
    UpdateToolbar();
}

bool zVWBrowser::IsValid() const
{
    return zVWView::IsValid();
}

zNavigator* zVWBrowser::GetNavigator() const
{
    return myNavigator;
}

// -- the parts

zVWGrid* zVWBrowser::FindGridViewer() const
{
    // Only direct subviewers are searched, and the last grid among them wins. Before a grid is
    // built the result is null, which callers must expect.
    zVWGrid* found = nullptr;
    for (int32_t i = 0; i < GetSubviewerCount(); ++i)
        if (auto* grid = dynamic_cast<zVWGrid*>(GetSubviewerAt(i)))
            found = grid;
    return found;
}

zBrowserGrid* zVWBrowser::GetGridWidget() const
{
    zVWGrid* grid = FindGridViewer();
    return grid ? grid->GetGridWidget() : nullptr;
}

int32_t zVWBrowser::GetPageSize() const
{
    zBrowserGrid* grid = GetGridWidget();
    if (!grid)
        return 0;
    // The added one covers the row that is cut off at the bottom: a height of 200 with rows of 16
    // gives 200 / 16 + 1 = 13. The max keeps a row height of 0 from dividing by zero.
    return grid->GetClientRect().GetHeight() / std::max(1, grid->GetRowHeight()) + 1;
}

void zVWBrowser::AttachCell(zVWCell& theCell)
{
    // The cell is given the address of the navigator's own value, not a copy, so the navigator
    // must outlive the cell. The destructor keeps to this by destroying the subviewers first.
    if (myNavigator)
        theCell.SetLevelSource(&myNavigator->GetDeepestShownLevelRef());
}

void zVWBrowser::AttachGridViewer(zVWGrid& theGrid)
{
    theGrid.SetNavigator(myNavigator);
}

void zVWBrowser::AttachColumnHeader(zVWColumnHeader& theHeader)
{
    // The header is tied to the grid that exists at this moment; when there is none, this call
    // attaches nothing.
    if (zVWGrid* grid = FindGridViewer())
        grid->AttachHeader(&theHeader);
}

// -- selection

std::vector<zBrowserRow*> zVWBrowser::GetSelectedRows() const
{
    // The vector is a copy, but the rows in it are the navigator's. Use them at once and do not
    // keep them across anything that may rebuild the rows.
    return myNavigator ? myNavigator->GetSelection() : std::vector<zBrowserRow*>();
}

bool zVWBrowser::GetSelectedzOIDs(zSimplezOIDList& theList) const
{
    for (zBrowserRow* row : GetSelectedRows())
        theList.Append(row->GetzOID());
    // The answer covers the whole list, so ids that were in it before the call count as well.
    return theList.GetCount() > 0;
}

void zVWBrowser::OnSelectionChanged()
{
    const int32_t count = myNavigator ? int32_t(myNavigator->GetSelection().size()) : 0;
    // At most one of the two loops runs: a positive difference steps the counter down, a negative
    // one steps it up. With a counter of 0 and three selected rows it is 0 + 1 - 3 = -2, so the
    // counter goes up twice.
    const int32_t difference = GetSelectionCount() + 1 - count;
    for (int32_t i = 0; i < difference; ++i)
        DecrementSelection();
    for (int32_t i = 0; i < -difference; ++i)
        IncrementSelection();
    SetState(VW_SELECTED_STATE, count != 0);
    UpdateToolbar();
}

void zVWBrowser::DeselectAll()
{
    if (!IsState(VW_SELECTED_STATE))
        return;
    // An inactive browser keeps its selection, unless kCmdClearSelection has raised myIsClearing
    // for the time of its call.
    if (!myIsClearing && !myIsActive)
        return;
    // The size is taken before the grid is cleared, because afterwards the navigator can no longer
    // tell how many rows were selected.
    const size_t count = myNavigator ? myNavigator->GetSelection().size() : 0;
    if (zBrowserGrid* grid = GetGridWidget())
        grid->ClearGridSelection();
    for (size_t i = 0; i < count; ++i)
        DecrementSelection();
    SetState(VW_SELECTED_STATE, false);
    SelectionChanged();
}

// -- commands

bool zVWBrowser::IsBrowserCommand(uint16_t theCommand)
{
    return std::find(std::begin(kCommands), std::end(kCommands), theCommand) != std::end(kCommands);
}

int zVWBrowser::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    switch (theCommand) {
    // The three "built" commands leave the switch with break, so the base class sees them too. The
    // other cases return and end the handling here.
    case kCmdGridBuilt:
        if (auto* grid = dynamic_cast<zVWGrid*>(theArgument))
            AttachGridViewer(*grid);
        break;
    case kCmdHeaderBuilt:
        if (auto* header = dynamic_cast<zVWColumnHeader*>(theArgument))
            AttachColumnHeader(*header);
        break;
    case kCmdCellBuilt:
        if (auto* cell = dynamic_cast<zVWCell*>(theArgument))
            AttachCell(*cell);
        break;
    case kCmdSelectionChanged:
        OnSelectionChanged();
        return 1;
    case kCmdClearSelection:
        // The flag is raised only around ClearSelection. Left on, it would let DeselectAll empty
        // the selection of an inactive browser at other times.
        myIsClearing = true;
        ClearSelection();
        myIsClearing = false;
        UpdateToolbar();
        return 1;
    case kCmdDelete:
    case kCmdCut:
        return DeleteSelection(theCommand);
    case kCmdPaste:
        PasteLinks();
        return 1;
    case kCmdSelectAll:
        SelectAll();
        return 1;
    case kCmdNewFolder:
        CreateNewFolder();
        return 1;
    case kCmdNewSubject:
        CreateNewDiscussion();
        return 1;
    case kCmdReplyViaMail:
        ReplyViaMail();
        return 1;
    case kCmdRename:
        RenameSelection();
        return 1;
    case kCmdSubscribe:
        SubscribeToSelection();
        return 1;
    case kCmdMarkUnread:
        MarkSelectionUnread();
        return 1;
    case kCmdDownload:
        DownloadSelection();
        return 1;
    case kCmdUpload:
        ContributeToSelection();
        return 1;
    case kCmdExpandAll:
        if (zBrowserGrid* grid = GetGridWidget())
            grid->ExpandAllRows();
        return 1;
    case kCmdCollapseAll:
        if (zBrowserGrid* grid = GetGridWidget())
            grid->CollapseAllRows();
        return 1;
    case kCmdNewMessage:
        CreateNewMessage();
        return 1;
    case kCmdReply:
    case kCmdReplyAll:
    case kCmdForward:
        ReplyToSelection(theCommand);
        return 1;
    case kCmdDuplicatesArrived:
        OnDuplicatesArrived(theArgument);
        return 1;
    default:
        break;
    }
    return zVWView::HandleCommand(theCommand, theArgument, theWord);
}

uint16_t zVWBrowser::DoBrowserCommand(uint16_t theCommand, cObject* theArgument, uint16_t thePhase, uint16_t* theOut)
{
    // Declining with kNoHandler, instead of answering 0, keeps an inactive browser from claiming a
    // command that it will not carry out.
    if (!myIsActive || !IsOwnCommand(theCommand))
        return kNoHandler;
    // Phase 1 is the query: the answer goes into theOut and nothing is carried out. Any other
    // phase runs the command.
    if (thePhase == 1) {
        if (theOut)
            *theOut = IsAvailable(theCommand) ? 1 : 0;
        return 0;
    }
    // The menu's state may be older than the selection: the command is asked again now.
    if (IsAvailable(theCommand))
        HandleCommand(theCommand, theArgument, 1);
    return 0;
}

uint16_t zVWBrowser::OnBrowserCommand(cObject* theArgument, uint16_t theCommand, uint16_t theQuery, uint16_t* theOut)
{
    return DoBrowserCommand(theCommand, theArgument, theQuery, theOut);
}

void zVWBrowser::RegisterBrowserCommand(uint16_t theCommand)
{
    // All of these commands share OnBrowserCommand, which gets the command number as an argument
    // and passes it on. A new command needs an entry in kCommands, a case in HandleCommand and a
    // place in GetAvailableCommands.
    zCommandDict::RegisterMethod(theCommand, &zVWBrowser::OnBrowserCommand, kViewerType, zCommandDict::InnermostFirst, 0);
}

void zVWBrowser::CreateNewMessage()
{
    zMailMsg::OpenInWindow(zMailMsg::CreateDraft());
}

void zVWBrowser::ReplyToSelection(uint16_t theCommand)
{
    // Only the first selected row is answered. A row whose item is not a mail message ends the
    // call without opening a window.
    const std::vector<zBrowserRow*> rows = GetSelectedRows();
    if (rows.empty())
        return;
    zOID made;
    {
        zItemLocker locker(rows.front()->GetzOID());
        auto* message = locker.GetPtrAs<zMailMsg>();
        if (!message)
            return;
        made = theCommand == kCmdReply ? message->Reply() : theCommand == kCmdReplyAll ? message->ReplyAll() : message->Forward();
    }
    zMailMsg::OpenInWindow(made);
}

uint16_t zVWBrowser::HandleOwnCommand(uint16_t theCommand, cObject* theArgument, uint16_t thePhase, uint16_t* theOut)
{
    if (IsOwnCommand(theCommand))
        return DoBrowserCommand(theCommand, theArgument, thePhase, theOut);
    if (!myIsActive)
        return kNoHandler;
    // With nothing selected the loop does not run, and the caller is told that there was no
    // handler.
    uint16_t result = kNoHandler;
    zCommandDict* dictionary = zCommandDict::Get();
    for (zBrowserRow* row : GetSelectedRows()) {
        // A handler registered for rows gets the row itself, which also knows its parent folder.
        // Without one, the command goes to the row's item, wrapped in an object that lives only
        // for this pass of the loop.
        if (dictionary && dictionary->Find(zCommandKey(theCommand, kRowTarget))) {
            result = zCommandDict::Dispatch(theCommand, kRowTarget, row, theArgument, thePhase, theOut);
        } else {
            zOIDObject target(row->GetzOID());
            result = zCommandDict::Dispatch(theCommand, zCommandDict::ItemTarget, &target, theArgument, thePhase, theOut);
        }
        // A result with bit 0 clear ends the routing, and the remaining rows do not see the
        // command. The last result is the one returned.
        if ((result & 1) == 0)
            break;
    }
    return result;
}

uint16_t zVWBrowser::HandleOwnCommandLast(uint16_t theCommand, cObject* theArgument, uint16_t thePhase,
                                          uint16_t* theOut)
{
    return HandleOwnCommand(theCommand, theArgument, thePhase, theOut);
}

int zVWBrowser::QueryCommand(uint16_t theCommand)
{
    return IsAvailable(theCommand) ? 1 : 0;
}

uint16_t zVWBrowser::DoCopyCommand(cObject*, uint16_t, uint16_t theQuery, uint16_t* theOut)
{
    const std::vector<zBrowserRow*> rows = GetSelectedRows();
    if (!myIsActive || rows.empty())
        return kNoHandler;
    if (theQuery == 1) {
        // The query stops at the first item that refuses to be copied, so one refusal disables the
        // command for the whole selection. Rows whose item cannot be had are passed over and have
        // no say.
        for (zBrowserRow* row : rows) {
            zItemLocker locker(row->GetzOID());
            auto* item = locker.GetPtrAs<zItem>();
            if (!item)
                continue;
            if (theOut)
                *theOut = item->CheckOperation(zItem::kCopyOperation, true);
            if (theOut && *theOut == 0)
                break;
        }
        return 0;
    }
    CopySelectionAsLinks();
    return 0;
}

void zVWBrowser::GetKnownCommands(std::vector<uint16_t>& theList) const
{
    // UpdateToolbar enables or disables only the buttons of the commands listed here, plus
    // subscribe. A button for a command missing from the list keeps whatever state it has.
    theList.insert(theList.end(), {kCmdDelete, kCmdCut, kCmdPaste, kCmdReply, kCmdForward, kCmdReplyAll, kCmdNewFolder,
                                   kCmdNewSubject, kCmdDownload, kCmdUpload, kCmdNewMessage, kCmdRename});
}

// Fills the list with newly allocated ids, which the caller must release with DeleteAll, as
// IsAvailable and UpdateToolbar do. The order matters: the items' FilterCommands gets the list as
// built so far, so what is added afterwards is not passed through it.
void zVWBrowser::GetAvailableCommands(cObjectList& theList)
{
    const std::vector<zBrowserRow*> rows = GetSelectedRows();
    const auto add = [&theList](uint16_t theCommand) { theList.Add(new zCmdId(theCommand)); };
    if (!rows.empty()) {
        if (CanDeleteSelection()) {
            add(kCmdDelete);
            add(kCmdCut);
        }
        add(kCmdSubscribe);
        add(kCmdDownload);
        // These commands work on exactly one item, so a second selected row withdraws them.
        if (rows.size() == 1)
            for (uint16_t command : {kCmdUpload, kCmdRename, kCmdReply, kCmdForward, kCmdReplyAll})
                add(command);
        // Only a note answers by mail; every other item would do nothing with it.
        if (rows.size() == 1 && IsNote(rows.front()->GetzOID()))
            add(kCmdReplyViaMail);
    }
    zBrowserGrid* grid = GetGridWidget();
    if (rows.empty()) {
        add(kCmdUpload);
        // With no row selected, the folder that the grid shows filters in place of the rows.
        // Without a grid a null id is locked, and the cast result is tested before use.
        zItemLocker locker(grid ? grid->GetFolderzOID() : zOID());
        if (auto* folder = locker.GetPtrAs<zItem>())
            folder->FilterCommands(theList);
    } else {
        for (zBrowserRow* row : rows) {
            zItemLocker locker(row->GetzOID());
            if (auto* item = locker.GetPtrAs<zItem>())
                item->FilterCommands(theList);
        }
    }
    // Added after the filtering, like the commands below it, so it stands whatever is selected.
    add(kCmdSelectAll);
    // Marking unread is the rows' own, whatever their items filter.
    if (!rows.empty())
        add(kCmdMarkUnread);
    zItemLocker locker(GetItemzOID());
    auto* folder = locker.GetPtrAs<zFolder>();
    // From here on the commands need the browser's own item to be a folder; for any other item the
    // list ends at this point.
    if (!folder)
        return;
    // Three conditions must hold together: the folder can be changed, it is not nested too deeply,
    // and it is local unless editorial mode is on.
    if (folder->IsModifiable() && zVWBrowserNestingDepth(folder->GetzOID()) <= kMaxNestingForNewFolder
        && (IsLocalzOID(folder->GetzOID()) || IsEditorialMode()))
        add(kCmdNewFolder);
    if (CanPaste())
        add(kCmdPaste);
    add(folder->IsTopicFolder() ? kCmdNewSubject : kCmdNewMessage);
    if (grid && !grid->IsFolderLoaded()) {
        add(kCmdExpandAll);
        add(kCmdCollapseAll);
    }
}

bool zVWBrowser::IsAvailable(uint16_t theCommand)
{
    // The whole list is rebuilt for each question, which locks the selected items and decodes the
    // clipboard through CanPaste. Avoid asking in a tight loop.
    cObjectList list(20);
    GetAvailableCommands(list);
    bool found = false;
    for (int32_t i = 0; i < list.GetCount(); ++i)
        if (auto* id = dynamic_cast<zCmdId*>(list.GetAt(i)); id && id->GetBase() == theCommand)
            found = true;
    list.DeleteAll();
    return found;
}

void zVWBrowser::Resync()
{
    zBrowserGrid* grid = GetGridWidget();
    // OnSelectionChanged ends by updating the toolbar itself, so either branch refreshes it once.
    if (grid && grid->ResyncRows())
        OnSelectionChanged();
    else
        UpdateToolbar();
}

void zVWBrowser::UpdateToolbar()
{
    if (!myIsActive)
        return;
    auto* itemViewer = dynamic_cast<zVWItem*>(GetItemViewer());
    cView* window = itemViewer ? itemViewer->GetViewerWindow() : nullptr;
    if (!window)
        return;
    std::vector<uint16_t> known;
    GetKnownCommands(known);
    cObjectList available(20);
    GetAvailableCommands(available);
    // The lambda refers to the list built just above, so the list may be emptied only after both
    // passes over the buttons.
    const auto isAvailable = [&available](uint16_t theCommand) {
        for (int32_t i = 0; i < available.GetCount(); ++i)
            if (auto* id = dynamic_cast<zCmdId*>(available.GetAt(i)); id && id->GetBase() == theCommand)
                return true;
        return false;
    };
    for (uint16_t command : known)
        if (cView* button = window->FindSubview(command))
            button->Enable(isAvailable(command) ? 1 : 0);
    // A button of the window's design for the browser's commands sits in a pane of its own,
    // which the window's command states enable: it follows the selection as well. Subscribe,
    // which is not among the known commands, needs rows.
    known.push_back(kCmdSubscribe);
    itemViewer->ForEachViewer([&](zVWView& theViewer) {
        uint16_t command = 0;
        cPane* pane = theViewer.GetOwnPane();
        // The tests run from left to right: a viewer without a pane or an element is dropped
        // before its action is read, and an action outside the known commands leaves the pane
        // alone.
        if (pane && theViewer.GetElement() && theViewer.GetUShort(zBDKey(kACTION), command)
            && std::find(known.begin(), known.end(), command) != known.end())
            pane->Enable(isAvailable(command) ? 1 : 0);
        return 0;
    });
    available.DeleteAll();
}

bool zVWBrowser::CanDeleteSelection()
{
    const std::vector<zBrowserRow*> rows = GetSelectedRows();
    if (rows.empty())
        return false;
    // The set holds each parent once, so fifty rows from one folder cost a single check.
    std::set<zOID> parents;
    for (zBrowserRow* row : rows)
        parents.insert(row->GetParentzOID());
    const bool editorial = IsEditorialMode();
    for (const zOID& parent : parents) {
        // In editorial mode each parent must be an item that can be changed; otherwise each parent
        // must be local. One parent that fails refuses the whole selection.
        if (editorial) {
            zItemLocker locker(parent);
            auto* item = locker.GetPtrAs<zItem>();
            if (!item || !item->IsModifiable())
                return false;
        } else if (!IsLocalzOID(parent)) {
            return false;
        }
    }
    return true;
}

// -- delete, cut, copy and paste

uint16_t zVWBrowser::DeleteSelection(uint16_t theCommand)
{
    if (!IsAvailable(kCmdDelete))
        return 0;
    uint16_t countAttribute = aidNumChildren;
    // The design may name another attribute for the number of children; without that key
    // aidNumChildren is used.
    GetInheritedUShortOrDefault(zBDKey(kCHILDCOUNTATTRIBUTE), countAttribute, aidNumChildren);
    const std::vector<zBrowserRow*> rows = GetSelectedRows();
    zBrowserGrid* grid = GetGridWidget();
    // On rows that are all marked already, the command works as an undelete and takes the marks
    // off. If only some are marked, say one of three, it goes on and marks them all. This branch
    // returns before the copying below, so such a cut leaves the clipboard alone.
    if (std::all_of(rows.begin(), rows.end(), [](zBrowserRow* theRow) { return theRow->IsRemoved(); })) {
        for (zBrowserRow* row : rows)
            row->SetRemoved(false);
        if (grid)
            grid->RepaintSelection();
        return 1;
    }
    int32_t folders = 0;
    for (zBrowserRow* row : rows) {
        // Only folders that lie in a system folder and have children call for the question; plain
        // items and empty folders are marked without asking.
        if (!row->IsFolder() || !row->LiesInSystemFolder())
            continue;
        zItemLocker locker(row->GetzOID());
        if (auto* item = locker.GetPtrAs<zItem>(); item && item->GetAttribute(countAttribute).GetLong() != 0)
            ++folders;
    }
    bool confirmed = true;
    if (folders > 0) {
        cDialogBox dialog(this, kDeleteDialog);
        if (auto* text = dynamic_cast<cControl*>(dialog.FindSubview(kDeleteText)))
            text->SetText(cDynString::FromResource(kDeleteStrings, folders == 1 ? 0 : 2).View());
        confirmed = dialog.RunModal() == 2;
    }
    if (confirmed) {
        // Deleting only marks the rows here; neither the items nor their folders are changed in
        // this method.
        for (zBrowserRow* row : rows)
            row->SetRemoved(true);
        if (grid)
            grid->RepaintSelection();
    }
    if (theCommand == kCmdCut)
        CopySelectionAsLinks();
    return 1;
}

uint16_t zVWBrowser::CopySelectionAsLinks()
{
    auto links = std::make_unique<zOrderedCollection>(20);
    for (zBrowserRow* row : GetSelectedRows()) {
        // The link is made even if the item cannot be had; it then carries the id without a title.
        auto* link = new zLinkElement(row->GetzOID());
        zItemLocker locker(row->GetzOID());
        if (auto* item = locker.GetPtrAs<zItem>())
            link->SetLinkText(item->GetTitle().View());
        links->Add(link);
    }
    // The move hands the collection over to the clipboard, so it must not be used here afterwards.
    cClipboard::Get().SetScrap(std::move(links));
    return 1;
}

namespace {

// The links on the clipboard, decoded by the "zLinks" reader; only link elements count.
std::vector<zOID> ClipboardLinks()
{
    std::vector<zOID> targets;
    const uint16_t formats[] = {GetProgramClipboardFormat(kLinksClipboardFormat)};
    if (!cClipboard::Get().IsFormatAvailable(formats))
        return targets;
    // The scrap is owned here and ends with this function, which is why the ids are copied out
    // instead of pointers to the links being returned.
    std::unique_ptr<cObject> scrap = cClipboard::Get().GetScrap(formats);
    auto* collection = dynamic_cast<zOrderedCollection*>(scrap.get());
    if (!collection)
        return targets;
    for (int32_t i = 0; i < collection->GetCount(); ++i)
        if (auto* link = dynamic_cast<zLinkElement*>(collection->GetAt(i)); link && link->GetTargetzOID())
            targets.push_back(*link->GetTargetzOID());
    return targets;
}

}   // namespace

// Chooses the folder that a paste goes into, and the row it follows. With no selection that is the
// browser's own item and a null position; two or more rows leave no clear target and give false.
bool zVWBrowser::FindPasteTarget(zOID& theTarget, zOID& thePosition)
{
    theTarget = GetItemzOID();
    thePosition = zOID();
    const std::vector<zBrowserRow*> rows = GetSelectedRows();
    if (rows.size() > 1)
        return false;
    if (rows.size() == 1) {
        zBrowserRow* row = rows.front();
        zItemLocker locker(row->GetzOID());
        auto* item = locker.GetPtrAs<zItem>();
        // A selected folder that can be changed receives the paste itself. Any other row,
        // including a folder that cannot be changed, stands for a place in its parent, right after
        // that row.
        if (row->IsFolder() && item && item->IsModifiable()) {
            theTarget = row->GetzOID();
        } else {
            theTarget = row->GetParentzOID();
            thePosition = row->GetzOID();
        }
    }
    return true;
}

// The paste is all or nothing: the first link that breaks a rule refuses the whole clipboard.
// GetAvailableCommands asks this for the menu, and PasteLinks asks it again before acting.
bool zVWBrowser::CanPaste()
{
    const std::vector<zOID> links = ClipboardLinks();
    if (links.empty())
        return false;
    zOID target, position;
    if (!FindPasteTarget(target, position))
        return false;
    zItemLocker locker(target);
    auto* folder = locker.GetPtrAs<zFolder>();
    if (!folder || !folder->IsModifiable())
        return false;
    const bool inArchives = IsOrLiesWithin(target, kArchiveFolderzOID);
    const bool inInbox = IsOrLiesWithin(target, kInboxFolderzOID);
    for (const zOID& link : links) {
        zItemLocker linked(link);
        auto* item = linked.GetPtrAs<zItem>();
        if (!item)
            return false;
        const uint16_t answer = folder->CanAddChild(link);
        // Only these two answers forbid the paste. Other answers of CanAddChild, whatever they
        // are, let the link through to the rules below.
        if (answer == zFolder::kTooDeep || answer == zFolder::kWouldCycle)
            return false;
        if (inArchives && !item->IsContentHeld())
            return false;
        // A folder that is not local must not refer to a local item; the reverse, a local folder
        // that links to a shared item, is allowed.
        if (!IsLocalzOID(target) && IsLocalzOID(link))
            return false;
        if (inInbox && IsOrLiesWithin(link, kArchiveFolderzOID))
            return false;
    }
    return true;
}

void zVWBrowser::PasteLinks()
{
    // The clipboard may have changed since the menu was drawn: the rules are asked again.
    if (!CanPaste())
        return;
    const std::vector<zOID> links = ClipboardLinks();
    zOID target, position;
    FindPasteTarget(target, position);
    std::vector<zOID> local;
    {
        zItemLocker locker(target);
        auto* folder = locker.GetPtrAs<zFolder>();
        if (!folder)
            return;
        // A null position means the end of the folder.
        zOID after = position.IsNull() ? kEndPositionzOID : position;
        for (const zOID& link : links) {
            if (!zItemLocker(link).GetPtrAs<zItem>())
                continue;
            if (IsLocalzOID(target)) {
                // Links for a local folder are only gathered here and go in together through
                // PasteIntoLocalFolder after the loop.
                local.push_back(link);
                continue;
            }
            if (folder->AddChild(link, after, 1)) {
                folder->QueueAddItemTask(link, after);
                // Each link goes after the one before it, which keeps the clipboard's order:
                // pasting A and B after X gives X, A, B. A link that was not added does not move
                // the place.
                after = link;
            }
        }
    }
    if (!local.empty() && !PasteIntoLocalFolder(local, target)) {
        cErrorMessage notice("Not every item could be pasted.", "Browser");
    }
    (void)position;
}

bool zVWBrowser::PasteIntoLocalFolder(const std::vector<zOID>& theItems, const zOID& theTarget)
{
    if (theTarget.IsNull() || !IsLocalzOID(theTarget))
        return false;
    zItemLocker locker(theTarget);
    auto* folder = locker.GetPtrAs<zFolder>();
    if (!folder)
        return false;
    const bool inArchives = IsOrLiesWithin(theTarget, kArchiveFolderzOID);
    zOID after = kEndPositionzOID;
    for (const zOID& id : theItems) {
        zOID pasted = id;
        // In the archives the item itself is not linked: a copy of it is made and used instead.
        // Everywhere else the link is added as it is.
        if (inArchives) {
            zItemLocker source(id);
            auto* item = source.GetPtrAs<zItem>();
            if (!item)
                return false;
            zOID copy;
            item->Duplicate(copy, theTarget, after, true, zFolder::kNoDepthLimit);
            zItemLocker made(copy);
            auto* copied = copy.IsNull() ? nullptr : made.GetPtrAs<zItem>();
            if (!copied)
                return false;
            const bool marked = copied->SetBusy();
            copied->Commit(kSystemTaskManagerzOID);
            if (marked)
                copied->ClearBusy();
            pasted = copy;
            // Duplicate was given the target folder, so the copy may already be in it. Adding it
            // again is skipped, but the next item still has to follow it.
            if (folder->HasChild(pasted)) {
                after = pasted;
                continue;
            }
        }
        // A link that is there already stays where it is.
        if (folder->HasChild(pasted))
            continue;
        if (!folder->AddChild(pasted, after, 1))
            return false;
        after = pasted;
    }
    return true;
}

// -- folders and names

bool zVWBrowser::AskForName(uint16_t theTextIndex, const std::string& theInitial, std::string& theName)
{
    cDialogBox dialog(this, kRenameDialog);
    if (theTextIndex == 0)
        dialog.SetTitle(cDynString::FromResource(kNameStrings, 2).View());
    if (auto* text = dynamic_cast<cControl*>(dialog.FindSubview(kNameText)))
        text->SetText(cDynString::FromResource(kNameStrings, theTextIndex).View());
    auto* edit = dynamic_cast<cEditControl*>(dialog.FindSubview(kNameEdit));
    if (edit)
        edit->SetText(theInitial);
    // The range reaches past the usual length of a name, so the suggested text is selected as a
    // whole and typing replaces it.
    dialog.SelectEditText(kNameEdit, 0, 32767);
    if (dialog.RunModal() != 2 || !edit)
        return false;
    theName = std::string(edit->GetText().View());
    return true;
}

void zVWBrowser::CreateNewFolder()
{
    if (!IsAvailable(kCmdNewFolder))
        return;
    std::string name;
    if (!AskForName(0, std::string(cDynString::FromResource(kNameStrings, 2).View()), name))
        return;
    const zOID parent = GetItemzOID();
    zItemLocker locker(parent);
    auto* folder = locker.GetPtrAs<zFolder>();
    // The folder is looked up and its depth measured only after the dialog has closed, because
    // either may have changed while it was open.
    if (!folder || zVWBrowserNestingDepth(parent) > kMaxNestingForNewFolder)
        return;
    // The new folder is shared only if its parent is not local and editorial mode is on. A local
    // parent always gives a local folder.
    const bool localOnly = IsLocalzOID(parent) || !IsEditorialMode();
    // A folder made in an inbox folder is an inbox folder too, which keeps its items in The List.
    const zOID made = dynamic_cast<zInboxFolder*>(folder)
                          ? zInboxFolder::CreateNew()
                          : zFolder::CreateNew(zItem::Secondary::Without, zBrowserRow::kFolderType, localOnly);
    zItemLocker madeLocker(made);
    auto* newFolder = made.IsNull() ? nullptr : madeLocker.GetPtrAs<zFolder>();
    if (!newFolder)
        return;
    // The new folder takes over its parent's design, and its title is committed before the parent
    // refers to it.
    newFolder->SetDesignID(folder->GetDesignID());
    CommitTitle(*newFolder, name);
    if (folder->AddChild(made, kEndPositionzOID, 1))
        folder->QueueAddItemTask(made, kEndPositionzOID);
}

void zVWBrowser::RenameSelection()
{
    const std::vector<zBrowserRow*> rows = GetSelectedRows();
    if (rows.size() != 1)
        return;
    // The locker stays in scope while the dialog is open, because the item is used again after it
    // to set the title.
    zItemLocker locker(rows.front()->GetzOID());
    auto* item = locker.GetPtrAs<zItem>();
    if (!item)
        return;
    std::string name;
    if (!AskForName(1, std::string(item->GetTitle().View()), name))
        return;
    CommitTitle(*item, name);
    // The item is repainted by its id instead of through the row, since the dialog ran in between.
    if (zBrowserGrid* grid = GetGridWidget())
        grid->RepaintItem(item->GetzOID());
}

void zVWBrowser::SelectAll()
{
    if (!myNavigator)
        return;
    // The navigator changes the selection without the grid, so the grid is redrawn and the
    // counter, state and toolbar are brought into line by OnSelectionChanged.
    myNavigator->SelectAll();
    if (zBrowserGrid* grid = GetGridWidget())
        grid->Redraw(1);
    OnSelectionChanged();
}

void zVWBrowser::CreateNewDiscussion()
{
    const zOID folder = GetItemzOID();
    const zOID discussion = zDiscussionFolder::Create(zOID());
    if (discussion.IsNull())
        return;
    // The discussion is placed in the browser's folder first, then the note in the discussion.
    // Only the note is opened, as it is what the user writes.
    zItemCreationContext::Begin(discussion, folder, kEndPositionzOID);
    const zOID note = zNoteMessage::Create();
    if (note.IsNull())
        return;
    zItemCreationContext::Begin(note, discussion, zOID());
    OpenNewItem(note);
}

void zVWBrowser::ReplyViaMail()
{
    const std::vector<zBrowserRow*> rows = GetSelectedRows();
    if (rows.empty())
        return;
    zOID reply;
    {
        zItemLocker locker(rows.front()->GetzOID());
        if (auto* note = locker.GetPtrAs<zNoteMessage>())
            reply = note->ReplyByMail(note->GetzOID());
    }
    // If the first row is not a note, the id is still null and OpenNewItem opens nothing.
    OpenNewItem(reply);
}

void zVWBrowser::SubscribeToSelection()
{
    const bool isDeep = ShowMessage("Do you want a deep subscription?", "Hidden Subscription",
                                    MB_YESNO | MB_ICONQUESTION) == IDYES;
    // The selection is read after the question is answered, so no row pointer is held while the
    // message box is open.
    const std::vector<zBrowserRow*> rows = GetSelectedRows();
    zItemLocker taskList(kSystemTaskManagerzOID);
    auto* manager = taskList.GetPtrAs<zSMTaskManager>();
    if (!manager)
        return;
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        const zOID id = (*row)->GetzOID();
        if (!zItemLocker(id).GetPtrAs<zItem>())
            continue;
        // Each row gets a task of its own. A deep subscription follows the item without a level
        // limit, a plain one stops after one level.
        const zOID task = zSMReplicateTask::Create(id, kSubscriptionFlags, kBrowserPriority, true, 0,
                                                   isDeep ? zReplicateParameters::kNoLevelLimit : 1);
        if (!task.IsNull())
            manager->AddTask(task, false, true);
    }
}

void zVWBrowser::MarkSelectionUnread()
{
    // The mark is set through the rows, not by a command to the items, and the selection is
    // repainted once at the end.
    for (zBrowserRow* row : GetSelectedRows())
        row->MarkItem(false);
    if (zBrowserGrid* grid = GetGridWidget())
        grid->RepaintSelection();
}

// -- duplicates and stationery

void zVWBrowser::DuplicateSelection()
{
    const std::vector<zBrowserRow*> rows = GetSelectedRows();
    zOID fetch;
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        const zOID id = (*row)->GetzOID();
        bool isMissing = false;
        {
            zItemLocker locker(id);
            auto* item = locker.GetPtrAs<zItem>();
            if (!item)
                continue;
            isMissing = item->GetMissingContent(kDuplicateExtent) != 0;
        }
        if (!isMissing) {
            DuplicateRow(**row);
            continue;
        }
        // The temporary folder is made only when the first incomplete item turns up, so a complete
        // selection leaves nothing behind to remove.
        if (fetch.IsNull())
            fetch = zFolder::CreateNew(zItem::Secondary::Without, zBrowserRow::kFolderType, true);
        zItemLocker folder(fetch);
        if (auto* holder = fetch.IsNull() ? nullptr : folder.GetPtrAs<zFolder>())
            holder->AddChild(id, kEndPositionzOID, 1);
    }
    if (fetch.IsNull())
        return;
    zWaiter* waiter = nullptr;
    {
        zItemLocker folder(fetch);
        if (auto* holder = folder.GetPtrAs<zFolder>())
            waiter = holder->Replicate(kDuplicateExtent, 1, kBrowserPriority);
    }
    // Without a waiter nothing will come: the folder goes at once rather than stay for ever.
    if (!waiter) {
        PutOnRemoveList(fetch);
        return;
    }
    // The folder must be on the list before the notice is asked for, because OnDuplicatesArrived
    // ignores a folder that it does not find there.
    myDuplicateFolders.push_back(fetch);
    waiter->AddBureaucratNotifyee(this, kCmdDuplicatesArrived, zWaiterNotifyee::kWhenDone);
}

void zVWBrowser::OnDuplicatesArrived(cObject* theWaiter)
{
    auto* waiter = dynamic_cast<zReplicateWaiter*>(theWaiter);
    if (!waiter)
        return;
    const zOID fetched = waiter->GetItem();
    // Several requests may be under way at once, each with a folder of its own; the waiter's item
    // tells which one has arrived.
    const auto pending = std::find(myDuplicateFolders.begin(), myDuplicateFolders.end(), fetched);
    if (pending == myDuplicateFolders.end())
        return;
    // Taken off the list before the copying, so a second notice for the same folder does nothing
    // and the destructor does not put it on the remove list again.
    myDuplicateFolders.erase(pending);
    std::vector<zOID> children;
    {
        zItemLocker locker(fetched);
        if (auto* folder = locker.GetPtrAs<zFolder>())
            children = folder->GetChildIDs();
    }
    // The rows are looked up afresh by id, as those selected at the start may have gone while the
    // content came in. An item that no longer has a row is not copied.
    for (const zOID& child : children)
        if (zBrowserRow* row = myNavigator ? myNavigator->FindRowByzOID(child) : nullptr)
            DuplicateRow(*row);
    PutOnRemoveList(fetched);
}

void zVWBrowser::DuplicateRow(zBrowserRow& theRow)
{
    const zOID parent = theRow.GetParentzOID();
    zItemLocker locker(theRow.GetzOID());
    auto* item = locker.GetPtrAs<zItem>();
    if (!item)
        return;
    zOID copy;
    // The copy goes into the row's parent folder with the original as its position, and is local
    // exactly when that folder is.
    item->Duplicate(copy, parent, item->GetzOID(), IsLocalzOID(parent), 0);
    zItemLocker made(copy);
    auto* copied = copy.IsNull() ? nullptr : made.GetPtrAs<zItem>();
    // A copy whose edit is taken keeps the copied title and is not committed.
    if (!copied || !copied->SetBusy())
        return;
    // A copy of "Report" becomes "Report (copy)". The title has to be set before the commit for
    // the commit to carry it.
    copied->SetTitle(item->GetTitle().Std() + " (copy)");
    copied->Commit(kSystemTaskManagerzOID);
    copied->ClearBusy();
}

void zVWBrowser::ToggleStationery()
{
    const std::vector<zBrowserRow*> rows = GetSelectedRows();
    // Each item flips its own state, so a mixed selection stays mixed: stationery becomes ordinary
    // and ordinary becomes stationery.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        zItemLocker locker((*row)->GetzOID());
        if (auto* item = locker.GetPtrAs<zItem>())
            item->SetStationery(!item->IsStationery());
    }
}
