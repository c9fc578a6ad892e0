#pragma once
// zNavigator: the row model behind a browser and the means by which other windows step through its
// rows. It keeps the flat list of the rows the browser shows, the selected rows and the cursors of
// its clients (the grid, item windows opened from the browser, galleys). Moving a cursor moves the
// selection, so the browser follows an item window; every client hears of every move (8295) and of
// a changed item (8296). The rows belong to the subclass that builds the list.
//
// A navigator is made with new and never deleted directly: it deletes itself with its last cursor,
// so an item window opened from a browser keeps the rows alive after the browser has closed.

#include "browsers/forward.h"
#include "items/oid.h"
#include "platform/core/object.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class cBureaucrat;

// A cursor's place in the row list: the row it stands on and the way it moves.
class zNavigatorCursor : public cObject {
    OV_CLASS(zNavigatorCursor, cObject)

    explicit zNavigatorCursor(uint16_t theAnswer) : myAnswer(theAnswer) {}

    // 1 during the notice sent before a move of this cursor, 0 in the one after it.
    uint16_t IsPending() const { return myPending; }
    uint16_t GetAnswer() const { return myAnswer; }
    bool IsForward() const { return myForward; }
    // The current row: none before the first step and after running off the list.
    zBrowserRow* GetCurrentRow() const { return myState == State::OnRow ? myRow : nullptr; }
    // The current row's item; the null id without one.
    zOID GetCurrentzOID() const;

private:
    friend class zNavigator;
    // Before: the next step reaches myRow (null: the list's first row in the direction). OnRow:
    // myRow is current. Ended: the list ran out; no step reaches anything.
    enum class State : uint8_t { Before, OnRow, Ended };

    uint16_t myPending = 0;
    uint16_t myAnswer;
    bool myForward = true;
    State myState = State::Before;
    zBrowserRow* myRow = nullptr;   // compared with the list before use: a row gone meanwhile is never touched
};

// The cursor as the navigator keeps it: with the client it notifies and its number.
class zNavigatorPrivateCursor : public zNavigatorCursor {
    OV_CLASS(zNavigatorPrivateCursor, zNavigatorCursor)

    zNavigatorPrivateCursor(cBureaucrat* theClient, uint16_t theAnswer, int32_t theNumber)
        : zNavigatorCursor(theAnswer), myClient(theClient), myNumber(theNumber) {}

    cBureaucrat* GetClient() const { return myClient; }
    int32_t GetNumber() const { return myNumber; }

private:
    cBureaucrat* myClient;   // not owned; may be null
    int32_t myNumber;
};

class zNavigator : public cObject {
    OV_CLASS(zNavigator, cObject)

    static constexpr uint16_t kCmdCursorMoved = 8295, kCmdCursorUpdated = 8296;
    // What a viewer keeps when it holds no cursor; never handed out.
    static constexpr int32_t kNoCursor = -1;

    // Initial room of the row list and of the selection.
    zNavigator(uint16_t theRowRoom, uint16_t theSelectionRoom);
    ~zNavigator() override;
    zNavigator(const zNavigator&) = delete;
    zNavigator& operator=(const zNavigator&) = delete;

    // A cursor on the last row that shows the item; without one the cursor has no current row and
    // the flags are those of the list's first row. The answer is what the cursor gives to
    // NotifyCursors; the client (may be null) receives the notices.
    int32_t CreateCursor(uint16_t theAnswer, cBureaucrat* theClient, const zOID& theItem, uint16_t* theHasNext,
                         uint16_t* theHasPrevious);
    // Removes the cursor and its client's interest registrations; the last cursor takes the
    // navigator with it. A number that names no cursor changes nothing.
    void DeleteCursor(int32_t theNumber);
    zNavigatorPrivateCursor* FindCursor(int32_t theNumber) const;
    // The live cursors, in number order.
    std::vector<zNavigatorPrivateCursor*> GetCursors() const;
    // Whether navigable rows follow and precede the cursor's current row; 0 and 0 without one.
    void GetCursorState(int32_t theNumber, uint16_t* theHasNext, uint16_t* theHasPrevious) const;
    // One navigable row on (1) or back (0): that row becomes the only selected one and its item the
    // answer; off the end the selection is empty, the answer null and at-end 1.
    zOID MoveCursor(int32_t theNumber, uint16_t theForward, uint16_t* theAtEnd);
    zOID GetAdjacentzOID(int32_t theNumber, uint16_t theForward);
    // Selects the first row of the item (the cursor's own place stays); 0 when no row shows it.
    uint16_t MoveCursorTozOID(int32_t theNumber, const zOID& theItem);
    // The item of the current row's ancestor theLevels + 1 steps up, stopping at the top; a
    // negative count goes to the top. The null id without a cursor or current row.
    zOID GetParent(int32_t theNumber, int16_t theLevels) const;

    // Sends the command with the cursor to every client; 1 only when every cursor's answer is 1.
    uint16_t NotifyCursors(zNavigatorPrivateCursor* theCause, uint16_t theCommand);
    uint16_t NotifyCursorsOfUpdate(int32_t theNumber);
    // The grid's selection changed: every other client is told 8295 with its own cursor.
    void NotifyOtherCursors(int32_t theNumber);

    // -- the selection
    zOID GetSelectedzOID() const;
    // Adds a row that shows an item; null (and nothing changed) for one that does not.
    virtual zBrowserRow* SelectRow(zBrowserRow* theRow);
    virtual void ClearSelection();
    const std::vector<zBrowserRow*>& GetSelection() const { return mySelection; }

    // -- the rows
    const std::vector<zBrowserRow*>& GetRows() const { return myRows; }
    int32_t GetRowCount() const { return static_cast<int32_t>(myRows.size()); }
    // The first row of the item; -1 when none.
    int32_t IndexOfzOID(const zOID& theItem) const;
    // The indices of every row that shows the item or stands for it; false when none.
    bool FindRowsOfzOID(const zOID& theItem, std::vector<int32_t>& theIndices) const;
    // Rows that are removed, and folders other than discussions, are stepped over.
    static bool IsNavigable(const zBrowserRow* theRow);
    bool HasNextRow(const zBrowserRow* theRow) const;
    bool HasPreviousRow(const zBrowserRow* theRow) const;

protected:
    // The list the subclass keeps; rows it takes out of the list must leave the selection too.
    std::vector<zBrowserRow*>& Rows() { return myRows; }
    std::vector<zBrowserRow*>& Selection() { return mySelection; }
    // Rows leave the list (and may be deleted): a cursor standing on one of them has no current
    // row any more, so that its next move starts from the list's end and never from a freed row.
    void ForgetCursorRows(const std::vector<const zBrowserRow*>& theRows);
    void ResetCursors();

private:
    int32_t IndexOfRow(const zBrowserRow* theRow) const;
    // A step of the cursor's position: the row reached, or null when the list ran out.
    zBrowserRow* Step(zNavigatorCursor& theCursor) const;
    class NoticeGuard;
    // The outermost notice ended: cursors deleted during it go, and the navigator with its last.
    void EndNotice();

    std::vector<zBrowserRow*> myRows;
    std::vector<zBrowserRow*> mySelection;
    std::map<int32_t, std::unique_ptr<zNavigatorPrivateCursor>> myCursors;
    uint32_t myNextCursor = 1;
    // Notices under way: a client that deletes the last cursor from its handler must not take the
    // navigator away under the notice.
    int myNotifying = 0;
    std::vector<std::unique_ptr<zNavigatorPrivateCursor>> myRetired;
    bool myDeletePending = false;
};
