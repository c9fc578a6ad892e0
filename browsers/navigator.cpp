/*
 * Keeps a flat list of rows, the selection, and numbered cursors through which clients walk the
 * list. A client creates a cursor, moves it by its number and deletes it; a move changes the
 * selection and sends kCmdCursorMoved to the cursors' clients before and after. The navigator owns
 * its cursors and deletes itself when the last one goes. Because a client may delete cursors from
 * its handler, the notifying methods hold a NoticeGuard that puts such deletions off. Cursors
 * point at rows without owning them, and ForgetCursorRows and ResetCursors make them let go.
 */
#include "browsers/navigator.h"

#include "browsers/browser_row.h"
#include "items/registrar.h"
#include "platform/ui/bureaucrat.h"

#include <algorithm>

zOID zNavigatorCursor::GetCurrentzOID() const
{
    const zBrowserRow* row = GetCurrentRow();
    return row ? row->GetzOID() : zOID();
}

// Holds a notice open: cursors deleted meanwhile, and the navigator when the last one went, are
// deleted when the outermost notice ends.
class zNavigator::NoticeGuard {
public:
    explicit NoticeGuard(zNavigator& theNavigator) : myNavigator(theNavigator) { ++myNavigator.myNotifying; }
    // This may delete the navigator, so nothing may touch it once the outermost guard has closed.
    ~NoticeGuard() { myNavigator.EndNotice(); }
    NoticeGuard(const NoticeGuard&) = delete;
    NoticeGuard& operator=(const NoticeGuard&) = delete;

private:
    zNavigator& myNavigator;
};

zNavigator::zNavigator(uint16_t theRowRoom, uint16_t theSelectionRoom)
{
    // Only memory is set aside here; neither number limits the rows or the selection.
    myRows.reserve(theRowRoom);
    mySelection.reserve(theSelectionRoom);
}

zNavigator::~zNavigator() = default;

int32_t zNavigator::CreateCursor(uint16_t theAnswer, cBureaucrat* theClient, const zOID& theItem, uint16_t* theHasNext,
                                 uint16_t* theHasPrevious)
{
    // After 0xFFFFFFFE the counter would stand at 0xFFFFFFFF, which is -1 as a signed number; the
    // extra step wraps it to 0.
    const int32_t number = static_cast<int32_t>(myNextCursor++);
    // -1 means "no cursor" to the viewers that keep a number.
    if (myNextCursor == static_cast<uint32_t>(kNoCursor))
        ++myNextCursor;
    std::vector<int32_t> found;
    found.reserve(16);
    zBrowserRow* row = nullptr;
    // An item may stand in several rows, and the last one is taken: matches at 2 and 7 put the
    // cursor on row 7.
    const bool isShown = FindRowsOfzOID(theItem, found);
    if (isShown)
        row = myRows[static_cast<size_t>(found.back())];
    else if (!myRows.empty())
        row = myRows.front();
    if (theHasNext)
        *theHasNext = row && HasNextRow(row) ? 1 : 0;
    if (theHasPrevious)
        *theHasPrevious = row && HasPreviousRow(row) ? 1 : 0;
    auto cursor = std::make_unique<zNavigatorPrivateCursor>(theClient, theAnswer, number);
    // On the item's row; else before the first row, so that the first move forward lands on the
    // first navigable one.
    cursor->myRow = row;
    cursor->myState = isShown ? zNavigatorCursor::State::OnRow : zNavigatorCursor::State::Before;
    myCursors[number] = std::move(cursor);
    return number;
}

void zNavigator::DeleteCursor(int32_t theNumber)
{
    auto found = myCursors.find(theNumber);
    if (found == myCursors.end())
        return;
    // The client loses its registrations right away, even when the cursor object itself has to
    // outlive a running notice.
    if (cBureaucrat* client = found->second->GetClient())
        zRegistrar::UnregisterAll(client);
    std::unique_ptr<zNavigatorPrivateCursor> cursor = std::move(found->second);
    // Out of the map at once, so FindCursor no longer finds this number although the object may
    // live on in myRetired.
    myCursors.erase(found);
    if (myNotifying > 0) {
        // A notice is going through the cursors: this one stays alive until it ends.
        myRetired.push_back(std::move(cursor));
        myDeletePending = myCursors.empty();
        return;
    }
    cursor.reset();
    // The navigator must therefore have been made with new, and a caller that deletes the last
    // cursor must not use it again.
    if (myCursors.empty())
        delete this;
}

void zNavigator::EndNotice()
{
    // Notices nest: MoveCursor holds one guard and NotifyCursors a second, so the count falls from
    // 2 to 1 when the inner one ends and nothing is freed yet.
    if (--myNotifying > 0)
        return;
    myRetired.clear();
    // The map is checked again because a handler may have created a new cursor after the last one
    // was deleted; the navigator then lives on and the mark is cleared.
    if (myDeletePending && myCursors.empty())
        delete this;
    else
        myDeletePending = false;
}

zNavigatorPrivateCursor* zNavigator::FindCursor(int32_t theNumber) const
{
    auto found = myCursors.find(theNumber);
    return found == myCursors.end() ? nullptr : found->second.get();
}

std::vector<zNavigatorPrivateCursor*> zNavigator::GetCursors() const
{
    std::vector<zNavigatorPrivateCursor*> cursors;
    for (const auto& [number, cursor] : myCursors)
        cursors.push_back(cursor.get());
    return cursors;
}

void zNavigator::GetCursorState(int32_t theNumber, uint16_t* theHasNext, uint16_t* theHasPrevious) const
{
    const zNavigatorPrivateCursor* cursor = FindCursor(theNumber);
    const zBrowserRow* row = cursor ? cursor->GetCurrentRow() : nullptr;
    // A row that has left the list counts as no row, and both answers become 0.
    if (row && IndexOfRow(row) < 0)
        row = nullptr;
    if (theHasNext)
        *theHasNext = row && HasNextRow(row) ? 1 : 0;
    if (theHasPrevious)
        *theHasPrevious = row && HasPreviousRow(row) ? 1 : 0;
}

zBrowserRow* zNavigator::Step(zNavigatorCursor& theCursor) const
{
    using State = zNavigatorCursor::State;
    int32_t next = -1;
    switch (theCursor.myState) {
    case State::Ended:
        return nullptr;
    case State::Before: {
        // A cursor standing before a row lands on that row itself, not on its neighbour. With no
        // listed row it starts at index 0 going forward, or at the last index going backward.
        const int32_t at = theCursor.myRow ? IndexOfRow(theCursor.myRow) : -1;
        if (at >= 0)
            next = at;
        else
            next = theCursor.myForward ? 0 : GetRowCount() - 1;
        break;
    }
    case State::OnRow: {
        // A row that left the list meanwhile gives no place to go on from.
        const int32_t at = IndexOfRow(theCursor.myRow);
        // From index 3 this goes to 4 or 2. A row no longer listed leaves next at -1, which ends
        // the walk below.
        if (at >= 0)
            next = theCursor.myForward ? at + 1 : at - 1;
        break;
    }
    }
    if (next < 0 || next >= GetRowCount()) {
        // Ended holds for further steps too: Step answers null until someone sets another state.
        theCursor.myState = State::Ended;
        theCursor.myRow = nullptr;
        return nullptr;
    }
    theCursor.myState = State::OnRow;
    theCursor.myRow = myRows[static_cast<size_t>(next)];
    return theCursor.myRow;
}

zOID zNavigator::MoveCursor(int32_t theNumber, uint16_t theForward, uint16_t* theAtEnd)
{
    zNavigatorPrivateCursor* cursor = FindCursor(theNumber);
    if (!cursor) {
        if (theAtEnd)
            *theAtEnd = 1;
        return zOID();
    }
    // Opened before the first notice: a client may delete this very cursor from its handler, and
    // the guard keeps the object alive for the writes to myPending further down.
    NoticeGuard guard(*this);
    const bool forward = theForward != 0;
    zBrowserRow* current = cursor->GetCurrentRow();
    const bool isReversed = forward != cursor->myForward;
    if (isReversed) {
        // The new way starts on the current row, so the first step leaves it for its neighbour.
        cursor->myForward = forward;
        cursor->myRow = current;
        cursor->myState = current ? zNavigatorCursor::State::OnRow : zNavigatorCursor::State::Before;
    }
    zBrowserRow* target = Step(*cursor);
    // For example, a cursor on row 0 that was going forward and is now sent backward has no
    // neighbour there, so it is put back on row 0.
    if (!target && isReversed && current) {
        // Reversed at the end of the list: the cursor stays where it is.
        target = current;
        cursor->myRow = current;
        cursor->myState = zNavigatorCursor::State::OnRow;
    }
    // Skips removed rows and ordinary folders. If none is left, target is null, the selection ends
    // up empty and the caller gets an empty id.
    while (target && !IsNavigable(target))
        target = Step(*cursor);
    // Clients hear of a move twice: with myPending 1 while the old selection still stands, and
    // with 0 once the new one is made.
    cursor->myPending = 1;
    NotifyCursors(cursor, kCmdCursorMoved);
    ClearSelection();
    zOID answer;
    uint16_t isAtEnd = 1;
    if (target) {
        SelectRow(target);
        // Looks for a navigable row, not just any row. With items at 0 and 2 and an ordinary
        // folder at 1, a move forward from 0 lands on 2 and reports the end if nothing navigable
        // follows.
        isAtEnd = (forward ? HasNextRow(target) : HasPreviousRow(target)) ? 0 : 1;
        answer = target->GetzOID();
    }
    if (theAtEnd)
        *theAtEnd = isAtEnd;
    cursor->myPending = 0;
    NotifyCursors(cursor, kCmdCursorMoved);
    return answer;
}

zOID zNavigator::GetAdjacentzOID(int32_t theNumber, uint16_t theForward)
{
    // A real move, not a peek: the cursor, the selection and the clients are all affected, and the
    // end flag is dropped.
    uint16_t isAtEnd = 0;
    return MoveCursor(theNumber, theForward, &isAtEnd);
}

uint16_t zNavigator::MoveCursorTozOID(int32_t theNumber, const zOID& theItem)
{
    zNavigatorPrivateCursor* cursor = FindCursor(theNumber);
    if (!cursor)
        return 0;
    NoticeGuard guard(*this);
    cursor->myPending = 1;
    NotifyCursors(cursor, kCmdCursorMoved);
    // When the item is not in the list the selection stays as it was, yet the second notice still
    // follows and the answer is 0.
    const int32_t index = IndexOfzOID(theItem);
    if (index >= 0) {
        ClearSelection();
        SelectRow(myRows[static_cast<size_t>(index)]);
    }
    cursor->myPending = 0;
    NotifyCursors(cursor, kCmdCursorMoved);
    return index >= 0 ? 1 : 0;
}

zOID zNavigator::GetParent(int32_t theNumber, int16_t theLevels) const
{
    const zNavigatorPrivateCursor* cursor = FindCursor(theNumber);
    const zBrowserRow* current = cursor ? cursor->GetCurrentRow() : nullptr;
    if (!current || IndexOfRow(current) < 0)
        return zOID();
    const zBrowserRow* row = current->GetParent();
    if (!row)
        return zOID();
    // Level 0 is the direct parent. With A holding B, B holding C and C holding the current row, 0
    // gives C, 1 gives B, and a negative or too large number stops at the top, A.
    for (int32_t step = 0; (theLevels < 0 || step < theLevels) && row->GetParent(); ++step)
        row = row->GetParent();
    return row->GetzOID();
}

uint16_t zNavigator::NotifyCursors(zNavigatorPrivateCursor* theCause, uint16_t theCommand)
{
    NoticeGuard guard(*this);
    uint16_t answer = 1;
    // The numbers are copied because a handler may add or erase cursors, which would upset a walk
    // over the map itself. Cursors created meanwhile are not asked in this round.
    std::vector<int32_t> numbers;
    numbers.reserve(myCursors.size());
    for (const auto& [number, cursor] : myCursors)
        numbers.push_back(number);
    for (int32_t number : numbers) {
        // A client may delete a cursor from its handler: only the cursors still there are asked.
        zNavigatorPrivateCursor* cursor = FindCursor(number);
        if (!cursor)
            continue;
        if (cBureaucrat* client = cursor->GetClient())
            client->HandleCommand(theCommand, theCause, 1);
        // Looked up again, since the client may just have deleted it. One remaining cursor with
        // answer 0 makes the result 0, but the others are still told.
        if (zNavigatorPrivateCursor* still = FindCursor(number); still && still->GetAnswer() == 0)
            answer = 0;
    }
    return answer;
}

uint16_t zNavigator::NotifyCursorsOfUpdate(int32_t theNumber)
{
    // An unknown number gives a null cause, and the clients are notified all the same.
    return NotifyCursors(FindCursor(theNumber), kCmdCursorUpdated);
}

void zNavigator::NotifyOtherCursors(int32_t theNumber)
{
    NoticeGuard guard(*this);
    std::vector<int32_t> numbers;
    for (const auto& [number, cursor] : myCursors)
        if (number != theNumber)
            numbers.push_back(number);
    for (int32_t number : numbers) {
        zNavigatorPrivateCursor* cursor = FindCursor(number);
        if (!cursor || !cursor->GetClient())
            continue;
        // Here each client receives its own cursor as the argument, with the pending mark cleared,
        // unlike NotifyCursors, which passes the cursor that caused the notice.
        cursor->myPending = 0;
        cursor->GetClient()->HandleCommand(kCmdCursorMoved, cursor, 1);
    }
}

zOID zNavigator::GetSelectedzOID() const
{
    return mySelection.empty() ? zOID() : mySelection.front()->GetzOID();
}

zBrowserRow* zNavigator::SelectRow(zBrowserRow* theRow)
{
    // A row without an item is refused. Others are appended with no check for duplicates, so a
    // caller that wants a single selection calls ClearSelection first.
    if (!theRow || !theRow->HasItem())
        return nullptr;
    theRow->SetSelected(true);
    mySelection.push_back(theRow);
    return theRow;
}

void zNavigator::ClearSelection()
{
    for (zBrowserRow* row : mySelection)
        row->SetSelected(false);
    mySelection.clear();
}

int32_t zNavigator::IndexOfzOID(const zOID& theItem) const
{
    for (size_t i = 0; i < myRows.size(); ++i)
        if (myRows[i]->GetzOID() == theItem)
            return static_cast<int32_t>(i);
    return -1;
}

bool zNavigator::FindRowsOfzOID(const zOID& theItem, std::vector<int32_t>& theIndices) const
{
    // This return comes before the clearing, so theIndices keeps its old contents; read it only
    // after an answer of true.
    if (myRows.empty() || theItem.IsNull())
        return false;
    theIndices.clear();
    for (size_t i = 0; i < myRows.size(); ++i)
        if (myRows[i]->GetzOID() == theItem || myRows[i]->GetRealzOID() == theItem)
            theIndices.push_back(static_cast<int32_t>(i));
    return !theIndices.empty();
}

bool zNavigator::IsNavigable(const zBrowserRow* theRow)
{
    if (!theRow || theRow->IsRemoved())
        return false;
    // A discussion is a folder one can stop on; other folders are passed over.
    return !theRow->IsFolder() || theRow->IsDiscussionFolder();
}

bool zNavigator::HasNextRow(const zBrowserRow* theRow) const
{
    const int32_t at = IndexOfRow(theRow);
    if (at < 0)
        return false;
    for (size_t i = static_cast<size_t>(at) + 1; i < myRows.size(); ++i)
        if (IsNavigable(myRows[i]))
            return true;
    return false;
}

bool zNavigator::HasPreviousRow(const zBrowserRow* theRow) const
{
    // A row not in the list gives -1, so the loop starts at -2, never runs, and the answer is
    // false.
    const int32_t at = IndexOfRow(theRow);
    for (int32_t i = at - 1; i >= 0; --i)
        if (IsNavigable(myRows[static_cast<size_t>(i)]))
            return true;
    return false;
}

int32_t zNavigator::IndexOfRow(const zBrowserRow* theRow) const
{
    if (!theRow)
        return -1;
    // Compares pointers without looking into the row, so the row asked about need not be in the
    // list any more.
    auto found = std::find(myRows.begin(), myRows.end(), theRow);
    return found == myRows.end() ? -1 : static_cast<int32_t>(found - myRows.begin());
}

void zNavigator::ForgetCursorRows(const std::vector<const zBrowserRow*>& theRows)
{
    if (theRows.empty())
        return;
    for (const auto& [number, cursor] : myCursors)
        if (cursor->myRow && std::find(theRows.begin(), theRows.end(), cursor->myRow) != theRows.end()) {
            // The place is lost, not moved to a neighbour: the next step starts from the first or
            // the last row, depending on the direction.
            cursor->myRow = nullptr;
            cursor->myState = zNavigatorCursor::State::Before;
        }
}

void zNavigator::ResetCursors()
{
    for (const auto& [number, cursor] : myCursors) {
        cursor->myRow = nullptr;
        cursor->myState = zNavigatorCursor::State::Before;
    }
}
