#pragma once
// A list box: rows that are the program's objects (item pointers) or texts, with an item helper
// for their text, order and drawing. Single or multiple selection (LBS_MULTIPLESEL,
// LBS_EXTENDEDSEL), sorted by the helper (LBS_SORT). Text rows are the list's own; object rows stay
// the caller's unless the list is told that it owns its lines. A user's selection change tells the
// owner with notice 17, a double click with 16.

#include "platform/ui/control.h"

#include "platform/ui/item_helper.h"

#include <memory>
#include <string_view>
#include <vector>

class cListBox : public cControl {
    OV_CLASS(cListBox, cControl)

    static constexpr int32_t kNone = -1;

    cListBox(cView* theParent, const cRect& theRect, uint16_t theId, uint32_t theStyle = 0);
    explicit cListBox(const cTemplateItem& theItem);
    ~cListBox() override;

    // The helper asks about object rows; the list owns it from here on (null: text rows only).
    void SetHelper(std::unique_ptr<cItemHelper> theHelper);
    void SetHelper(cItemHelper* theHelper) { SetHelper(std::unique_ptr<cItemHelper>(theHelper)); }
    cItemHelper* GetHelper() const { return myHelper.get(); }
    void SetOwnsLines(bool theIsOwner) { myOwnsLines = theIsOwner; }
    bool OwnsLines() const { return myOwnsLines; }
    bool IsMultipleSelection() const;
    bool IsSorted() const { return (GetStyle() & LBS_SORT) != 0; }

    void Empty();
    // The row's index (its sorted place in a sorted list).
    int32_t Add(cObject* theItem);
    int32_t AddString(std::string_view theText);
    int32_t Insert(int32_t theIndex, cObject* theItem);   // kNone or past the end: appends
    int32_t InsertString(int32_t theIndex, std::string_view theText);
    bool DeleteAt(int32_t theIndex);
    int32_t GetCount() const;
    cObject* GetItemAt(int32_t theIndex) const;
    cDynString GetTextAt(int32_t theIndex) const;
    int32_t FindItem(const cObject* theItem) const;
    // The first row from theStart whose text equals theText (kNone when none).
    int32_t FindText(std::string_view theText, int32_t theStart = 0) const;

    int32_t GetSelectedIndex() const;      // the current row; kNone when none
    cObject* GetSelectedItem() const;
    void SelectRow(int32_t theIndex);      // kNone clears the selection
    void SetRowSelected(int32_t theIndex, bool theIsSelected);   // multiple selection
    bool IsRowSelected(int32_t theIndex) const;
    void ClearSelection();
    void SelectAll();
    std::vector<int32_t> GetSelectedLines() const;   // ascending
    int32_t GetSelectionCount() const;

    int32_t GetVisibleRowCount() const;
    void SetTopRow(int32_t theIndex);
    int32_t GetTopRow() const;
    void Sort();
    // Draws the row again (every row when kNone).
    void Redraw(int32_t theIndex = kNone);
    bool IsFocusStop() const override { return IsVisible() && IsEnabled(); }

protected:
    // Rows are kept here; the peer shows them.
    struct Row {
        cObject* myItem = nullptr;
        std::unique_ptr<cObject> myOwnedItem;   // text rows, and object rows of a list that owns its lines
    };
    cDynString TextOf(const cObject* theItem) const;
    int32_t PlaceRow(int32_t theIndex, cObject* theItem, std::unique_ptr<cObject> theOwned);
    void MakePeer();
    void RowsChanged();

    std::vector<Row> myRows;

private:
    friend class cListBoxPeer;
    std::unique_ptr<cItemHelper> myHelper;
    bool myOwnsLines = false;
    bool myIsSetting = false;   // the program changes the selection: no notice
};
