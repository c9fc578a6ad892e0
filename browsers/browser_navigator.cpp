/*
 * Turns a tree of rows into the flat list that the grid draws, and keeps the two in step. The tree
 * owns the rows from the top row down. The flat list, the selection, the folder-row set and the
 * cursors hold plain pointers into it, so a row must leave those four before it is deleted.
 * Expanding walks the tree and inserts a run of rows into the list; collapsing cuts out the run of
 * deeper rows that follows. BuildTopRow comes first: until it has run there is no top row, and
 * both attribute getters answer 0.
 */
#include "browsers/browser_navigator.h"

#include "browsers/browser_row.h"
#include "items/item.h"
#include "items/item_locker.h"
#include "items/registrar.h"
#include "platform/ui/bureaucrat.h"
#include "store/to_be_deleted_list.h"

#include <algorithm>
#include <functional>

zBrowserNavigator::zBrowserNavigator(const zOID& theFolder) : zNavigator(50, 10), myFolder(theFolder) {}

zBrowserNavigator::~zBrowserNavigator()
{
    {
        // The inner block lets both locks go before the rows are deleted, since a row's destructor
        // may lock items of its own.
        zItemLocker locker(myFolder);
        auto* folder = locker.GetPtrAs<zItem>();
        if (folder && folder->GetClassID() == kQueryResultsFolderClass && !folder->HasParents()) {
            zItemLocker listLocker(kRemoveListzOID);
            if (auto* list = listLocker.GetPtrAs<zToBeDeletedList>())
                list->Add(myFolder, 0);
        }
    }
    // The list, the selection and the folder set only point at rows, so they are emptied before
    // the top row deletes the tree.
    Rows().clear();
    Selection().clear();
    myFolderRows.clear();
    myTopRow.reset();
}

void zBrowserNavigator::BuildTopRow(uint16_t theChildListAttribute, uint16_t theChildCountAttribute, cObject* theWaiter)
{
    // The old tree goes once, with its top row; nothing refers to its rows afterwards.
    ClearSelection();
    Rows().clear();
    myFolderRows.clear();
    ResetCursors();
    // The old tree is deleted before the new one is made, so rows marked removed take their items
    // out of their folders before the new load reads the child list.
    myTopRow.reset();
    myTopRow = std::make_unique<zBrowserTopRow>(myFolder, theChildListAttribute, theChildCountAttribute, true, theWaiter);
    ExpandRow(myTopRow.get());
    myTopRow->ForgetWaiter();
}

uint16_t zBrowserNavigator::GetChildListAttribute() const
{
    return myTopRow ? myTopRow->GetChildListAttribute() : 0;
}

uint16_t zBrowserNavigator::GetChildCountAttribute() const
{
    return myTopRow ? myTopRow->GetChildCountAttribute() : 0;
}

// Walks in screen order and goes below a child only when that child is expanded. With A open over
// a1 and a2, and B after it, theRows gets A, a1, a2, B. Folder rows are noted on the way; the set
// ignores one it already has.
void zBrowserNavigator::AppendShownSubtree(zBrowserRow& theRow, std::vector<zBrowserRow*>& theRows)
{
    for (int32_t i = 0; i < theRow.GetChildCount(); ++i) {
        zBrowserRow* child = theRow.GetChildAt(i);
        theRows.push_back(child);
        if (child->IsFolder())
            myFolderRows.insert(child);
        if (child->GetExpansionState() == zBrowserRow::kExpanded)
            AppendShownSubtree(*child, theRows);
    }
}

uint16_t zBrowserNavigator::ExpandRow(zBrowserRow* theRow)
{
    if (!theRow)
        return 0;
    const bool isTop = theRow == myTopRow.get();
    // A load request on an ancestor also passes this test, because IsLoadRequested climbs through
    // the parents.
    if (!isTop && !theRow->TemplateHasKnob() && !theRow->IsLoadRequested())
        return 0;
    int32_t at = 0;
    if (!isTop) {
        at = GetRowIndex(theRow);
        if (at < 0)
            return 0;
        ++at;
    }
    // An empty child list counts as loaded, so children emptied by ReloadChildren are not fetched
    // again here.
    if (!theRow->HasChildList())
        theRow->LoadChildren();
    // A row already open keeps the rows it shows: only what is not in the list yet comes in.
    if (theRow->GetExpansionState() == zBrowserRow::kExpanded || (isTop && !Rows().empty()))
        RemoveDeeperRows(at - 1, theRow->GetLevel());
    // For a row already open, the rows below it were just cut out, so its whole shown subtree goes
    // back in and no row stands in the list twice. The count answered then covers all of these
    // rows.
    std::vector<zBrowserRow*> shown;
    AppendShownSubtree(*theRow, shown);
    // The run starts right after the row: one at index 4 puts its first child at 5. The top row is
    // not in the list, so its children start at 0.
    Rows().insert(Rows().begin() + at, shown.begin(), shown.end());
    if (isTop)
        RegisterClients(theRow->GetRealzOID(), false, true);
    // The state changes after the rows are in, so the template is told when the list already shows
    // them. RecomputeDeepestLevel reads this state and has to follow.
    theRow->SetExpansionState(zBrowserRow::kExpanded);
    RecomputeDeepestLevel();
    // The count is capped to fit the return type: 70000 rows answer 65535.
    return static_cast<uint16_t>(std::min<size_t>(shown.size(), 0xFFFF));
}

// Depth-first order puts a row's shown descendants in one unbroken run, so the scan stops at the
// first row that is not deeper. With levels 0, 1, 2, 1, 0, index 0 and level 0, the rows at 1 to 3
// leave and the answer is 3. Index -1 with level -1 empties the list. The tree and the expansion
// states stay as they are, so inner rows that were open show again when the outer row is expanded.
uint16_t zBrowserNavigator::RemoveDeeperRows(int32_t theIndex, int16_t theLevel)
{
    auto& rows = Rows();
    const auto first = rows.begin() + (theIndex + 1);
    auto last = first;
    while (last != rows.end() && (*last)->GetLevel() > theLevel)
        ++last;
    if (first == last)
        return 0;
    std::vector<const zBrowserRow*> leaving(first, last);
    for (zBrowserRow* row : std::vector<zBrowserRow*>(first, last))
        if (row->IsSelected())
            DeselectRow(row);
    // The cursors let go while the rows are still in the list and still exist; the callers that
    // delete rows do so after this.
    ForgetCursorRows(leaving);
    rows.erase(first, last);
    return static_cast<uint16_t>(std::min<size_t>(leaving.size(), 0xFFFF));
}

uint16_t zBrowserNavigator::CollapseRow(zBrowserRow* theRow)
{
    if (!theRow)
        return 0;
    const bool isTop = theRow == myTopRow.get();
    const int32_t index = isTop ? -1 : GetRowIndex(theRow);
    if (!isTop && index < 0)
        return 0;
    const uint16_t count = RemoveDeeperRows(index, theRow->GetLevel());
    // The top row is not marked collapsed: IsShown looks at every ancestor, so a collapsed top row
    // would make each row of the tree count as hidden.
    if (!isTop)
        theRow->SetExpansionState(zBrowserRow::kCollapsed);
    RecomputeDeepestLevel();
    return count;
}

// Answers the first index at or after theStart whose row is no deeper than the parent, or the row
// count when the subtree runs to the end of the list.
int32_t zBrowserNavigator::SubtreeEnd(int32_t theStart, int16_t theParentLevel) const
{
    const auto& rows = GetRows();
    int32_t at = std::max(theStart, 0);
    while (at < GetRowCount() && rows[static_cast<size_t>(at)]->GetLevel() > theParentLevel)
        ++at;
    return at;
}

int32_t zBrowserNavigator::InsertRow(const zOID& theItem, zBrowserRow* theParent, uint16_t theMode, int32_t theNumber)
{
    // A parent whose children were never loaded is refused: a single row would give it a child
    // list, and ExpandRow would then skip the load that brings the others.
    if (!theParent || theParent->FindChild(theItem) || !theParent->HasChildList())
        return -1;
    const int32_t m = theParent->GetChildCount();
    auto made = std::make_unique<zBrowserRow>(theItem, theParent, true);
    zBrowserRow* row = made.get();
    // p is the parent's flat index, c the new row's number among the children and f its flat
    // index. For the top row p is -1, so its subtree starts at 0.
    const int32_t p = theParent == myTopRow.get() ? -1 : GetRowIndex(theParent);
    const int16_t parentLevel = theParent->GetLevel();
    const int32_t end = SubtreeEnd(p + 1, parentLevel);
    const auto& rows = GetRows();
    int32_t c = 0;
    int32_t f = p + 1;
    switch (theMode) {
    case kAtFlatIndex: {
        // A flat index outside the parent's subtree is taken to its nearer end.
        f = std::clamp(theNumber, p + 1, end);
        // Rows deeper than a direct child are not counted as children. With the parent at 4 and
        // levels 1, 2, 1 at 5 to 7, a new row at 7 has one deeper row before it, so c is 7 - 5 - 1
        // = 1: the second child.
        int32_t deeper = 0;
        for (int32_t i = std::max(p, 0); i < f; ++i)
            if (rows[static_cast<size_t>(i)]->GetLevel() > parentLevel + 1)
                ++deeper;
        c = f - (p + 1) - deeper;
        break;
    }
    // Steps over direct children until the one now holding number c, whose place the new row
    // takes. With levels 1, 2, 1 at 5 to 7 and number 1, f stops at 7. A number past the last
    // child is cut to the child count, and f runs on to the end of the subtree.
    case kAsChildNumber: {
        c = std::clamp(theNumber, 0, m);
        int32_t seen = 0;
        f = p + 1;
        while (f < end) {
            if (rows[static_cast<size_t>(f)]->GetLevel() == row->GetLevel() && ++seen == c + 1)
                break;
            ++f;
        }
        break;
    }
    case kFirstChild:
        c = 0;
        f = p + 1;
        break;
    default:
        c = m;
        f = end;
        break;
    }
    theParent->InsertChild(std::move(made), std::clamp(c, 0, m));
    // The parent must itself be in the list (or be the top) for its children to show.
    const bool isShown = row->IsShown() && (p >= 0 || theParent == myTopRow.get())
                         && theParent->GetExpansionState() != zBrowserRow::kCollapsed;
    // f was worked out as if the parent were showing, so it counts only when the row is shown;
    // otherwise the row joins the tree alone.
    if (isShown)
        Rows().insert(Rows().begin() + f, row);
    else
        f = -1;
    // Folder rows join the set even while hidden; RecomputeDeepestLevel leaves the hidden ones
    // out.
    if (row->IsFolder())
        myFolderRows.insert(row);
    return f;
}

// Puts theRow itself first, which RemoveRow and ReloadChildren rely on when they drop the first
// entry to spare a row that stays. It walks the tree, not the list, so hidden rows are included.
void zBrowserNavigator::CollectSubtree(const zBrowserRow& theRow, std::vector<const zBrowserRow*>& theRows) const
{
    theRows.push_back(&theRow);
    for (int32_t i = 0; i < theRow.GetChildCount(); ++i)
        CollectSubtree(*theRow.GetChildAt(i), theRows);
}

void zBrowserNavigator::RemoveRow(zBrowserRow* theRow)
{
    if (!theRow)
        return;
    const bool isTop = theRow == myTopRow.get();
    // Holds the detached row to the end of the method, since the steps below still read it. Its
    // destructor can still reach the parent, whose pointer the detach leaves set.
    std::unique_ptr<zBrowserRow> owned;
    if (!isTop && theRow->GetParent())
        owned = theRow->GetParent()->RemoveChild(theRow);
    // Whatever its state says, every row shown below it leaves with it.
    const int32_t index = isTop ? -1 : GetRowIndex(theRow);
    if (isTop || index >= 0)
        RemoveDeeperRows(index, theRow->GetLevel());
    if (index >= 0) {
        if (theRow->IsSelected())
            DeselectRow(theRow);
        Rows().erase(Rows().begin() + index);
    }
    myFolderRows.erase(theRow);
    RemoveFolderRowsBelow(*theRow);
    std::vector<const zBrowserRow*> gone;
    CollectSubtree(*theRow, gone);
    // The top row is not deleted here, so cursors do not have to let go of it.
    if (isTop)
        gone.erase(gone.begin());
    ForgetCursorRows(gone);
    RecomputeDeepestLevel();
    // owned goes here, and with it the subtree.
}

// Must run while the children still exist, as it finds them through the tree. Erasing a child that
// is not in the set does nothing, so plain rows need no test.
void zBrowserNavigator::RemoveFolderRowsBelow(const zBrowserRow& theRow)
{
    for (int32_t i = 0; i < theRow.GetChildCount(); ++i) {
        zBrowserRow* child = theRow.GetChildAt(i);
        myFolderRows.erase(child);
        RemoveFolderRowsBelow(*child);
    }
}

void zBrowserNavigator::ReloadChildren(zBrowserRow* theRow)
{
    if (!theRow)
        return;
    const uint16_t state = theRow->GetExpansionState();
    const bool isTop = theRow == myTopRow.get();
    // Rows shown below it leave the list first, in any state: the children are deleted next.
    const int32_t index = isTop ? -1 : GetRowIndex(theRow);
    if (isTop || index >= 0)
        RemoveDeeperRows(index, theRow->GetLevel());
    RemoveFolderRowsBelow(*theRow);
    std::vector<const zBrowserRow*> gone;
    CollectSubtree(*theRow, gone);
    // The row itself stays, so a cursor standing on it keeps its place; only its descendants are
    // forgotten.
    gone.erase(gone.begin());
    ForgetCursorRows(gone);
    theRow->DeleteChildren();
    // DeleteChildren leaves the state alone. Setting it again sends the template a fresh notice
    // now that the child count is 0.
    if (state == zBrowserRow::kExpanded)
        theRow->SetExpansionState(zBrowserRow::kExpanded);
    RecomputeDeepestLevel();
}

int32_t zBrowserNavigator::GetRowIndex(const zBrowserRow* theRow) const
{
    if (!theRow)
        return -1;
    const auto& rows = GetRows();
    auto found = std::find(rows.begin(), rows.end(), theRow);
    return found == rows.end() ? -1 : static_cast<int32_t>(found - rows.begin());
}

zBrowserRow* zBrowserNavigator::GetRowAt(int32_t theIndex) const
{
    if (theIndex < 0 || theIndex >= GetRowCount())
        return nullptr;
    return GetRows()[static_cast<size_t>(theIndex)];
}

zBrowserRow* zBrowserNavigator::FindRowByzOID(const zOID& theItem) const
{
    return GetRowAt(IndexOfzOID(theItem));
}

bool zBrowserNavigator::FindRowsOfzOID(const zOID& theItem, std::vector<int32_t>& theIndices, int32_t theLast) const
{
    if (!FindRowsOfzOID(theItem, theIndices))
        return false;
    // The limit is applied after the search: with theLast 4, indices 1, 4 and 7 become 1 and 4.
    // Indices the caller already had in the vector are filtered too.
    std::erase_if(theIndices, [theLast](int32_t theIndex) { return theIndex > theLast; });
    return !theIndices.empty();
}

zBrowserRow* zBrowserNavigator::FindFolderRow(const zOID& theFolder) const
{
    if (myTopRow && myTopRow->GetzOID() == theFolder)
        return myTopRow.get();
    // A row that shows the folder itself wins over one that stands for it, so own ids are tried on
    // the whole set first. This also spares the item lock that GetRealzOID takes.
    for (zBrowserRow* row : myFolderRows)
        if (row->GetzOID() == theFolder)
            return row;
    for (zBrowserRow* row : myFolderRows)
        if (row->GetRealzOID() == theFolder)
            return row;
    return nullptr;
}

zBrowserRow* zBrowserNavigator::FindChildRow(const zBrowserRow* theParent, const zOID& theItem)
{
    return theParent ? theParent->FindChild(theItem) : nullptr;
}

// Acts only when exactly one flag is set; both or neither do nothing. The top row must exist when
// registering, since it supplies the child-list attribute that goes with the registration.
void zBrowserNavigator::RegisterClients(const zOID& theFolder, bool theUnregister, bool theRegister)
{
    std::vector<cBureaucrat*> clients;
    for (const zNavigatorPrivateCursor* cursor : GetCursors())
        if (cursor->GetClient())
            clients.push_back(cursor->GetClient());
    for (cBureaucrat* client : clients) {
        if (theRegister && !theUnregister)
            zRegistrar::RegisterWithValue(theFolder, client, kCmdChildListChanged, GetChildListAttribute());
        else if (theUnregister && !theRegister)
            zRegistrar::Unregister(theFolder, client, zRegistrar::Registry::Values);
    }
}

void zBrowserNavigator::DeleteCursorOfClient(int32_t theNumber)
{
    // The client is read from the cursor, so its registrations go before the cursor does.
    // DeleteCursor has to stay the last step, as the navigator may go with it.
    if (const zNavigatorPrivateCursor* cursor = FindCursor(theNumber); cursor && cursor->GetClient())
        zRegistrar::UnregisterAll(cursor->GetClient());
    DeleteCursor(theNumber);
}

// Sets the mark and the list entry together, because GetSelectedIndices reads the marks while
// other code reads the list. A row without an item is refused and answers null.
zBrowserRow* zBrowserNavigator::Select(std::vector<zBrowserRow*>::iterator theAt, zBrowserRow* theRow)
{
    if (!theRow || !theRow->HasItem())
        return nullptr;
    theRow->SetSelected(true);
    Selection().insert(theAt, theRow);
    return theRow;
}

zBrowserRow* zBrowserNavigator::SelectRowAt(int32_t theIndex, zBrowserRow* theRow)
{
    auto& selection = Selection();
    // An index outside the selection goes to the nearer end: 9 in a selection of three becomes 3,
    // which appends.
    const auto at = std::clamp<int32_t>(theIndex, 0, static_cast<int32_t>(selection.size()));
    return Select(selection.begin() + at, theRow);
}

zBrowserRow* zBrowserNavigator::SelectRowAfter(zBrowserRow* theAnchor, zBrowserRow* theRow)
{
    auto& selection = Selection();
    auto at = std::find(selection.begin(), selection.end(), theAnchor);
    // An anchor that is not selected puts the row last; SelectRowBefore puts it first in that
    // case.
    return Select(at == selection.end() ? at : at + 1, theRow);
}

zBrowserRow* zBrowserNavigator::SelectRowBefore(zBrowserRow* theAnchor, zBrowserRow* theRow)
{
    auto& selection = Selection();
    auto at = std::find(selection.begin(), selection.end(), theAnchor);
    return Select(at == selection.end() ? selection.begin() : at, theRow);
}

void zBrowserNavigator::DeselectRow(zBrowserRow* theRow)
{
    if (!theRow)
        return;
    theRow->SetSelected(false);
    std::erase(Selection(), theRow);
}

void zBrowserNavigator::SelectAll()
{
    ClearSelection();
    for (zBrowserRow* row : GetRows()) {
        row->SetSelected(true);
        Selection().push_back(row);
    }
}

// Goes by the marks in list order, so the indices come out ascending whatever the order of the
// selection. They are appended to what theIndices already holds.
void zBrowserNavigator::GetSelectedIndices(std::vector<int32_t>& theIndices) const
{
    const auto& rows = GetRows();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i]->IsSelected())
            theIndices.push_back(static_cast<int32_t>(i));
}

bool zBrowserNavigator::VerifyParentList() const
{
    std::unordered_set<const zBrowserRow*> walked;
    std::function<void(const zBrowserRow&)> walk = [&](const zBrowserRow& theRow) {
        for (int32_t i = 0; i < theRow.GetChildCount(); ++i) {
            const zBrowserRow* child = theRow.GetChildAt(i);
            if (!child->IsFolder())
                continue;
            walked.insert(child);
            walk(*child);
        }
    };
    if (myTopRow)
        walk(*myTopRow);
    // Neither set holds duplicates, so equal sizes together with every folder row having been
    // walked prove the sets equal.
    if (walked.size() != myFolderRows.size())
        return false;
    return std::all_of(myFolderRows.begin(), myFolderRows.end(), [&](zBrowserRow* theRow) { return walked.count(theRow) != 0; });
}

// Looks at folder rows only: an open one counts one level more, for its children. A shown,
// expanded folder row at level 2 gives 3. Without folder rows the answer is 0, the level of the
// top row's children.
void zBrowserNavigator::RecomputeDeepestLevel()
{
    int16_t deepest = 0;
    for (const zBrowserRow* row : myFolderRows) {
        // A row under a collapsed parent keeps its expanded state, so it has to be left out here.
        if (!row->IsShown())
            continue;
        const int16_t level = static_cast<int16_t>(row->GetLevel() + (row->GetExpansionState() == zBrowserRow::kExpanded ? 1 : 0));
        deepest = std::max(deepest, level);
    }
    myDeepestShownLevel = deepest;
}
