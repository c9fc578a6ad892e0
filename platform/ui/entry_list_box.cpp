/*
 * Reorders and edits rows in place on top of cListBox. Both moves check their range and then share
 * one swap, while removal and text changes keep the selection or the owner's notice in step.
 */
#include "platform/ui/entry_list_box.h"

#include <algorithm>
#include <utility>

bool cEntryListBox::RemoveSelected()
{
    int32_t theIndex = GetSelectedIndex();
    if (theIndex == kNone)
        return false;
    DeleteAt(theIndex);
    // With three rows and row 2 removed, the count is 2 and min(2, 1) selects row 1.
    if (GetCount() > 0)
        SelectRow(std::min(theIndex, GetCount() - 1));
    return true;
}

bool cEntryListBox::MoveUp(int32_t theIndex)
{
    return theIndex > 0 && Swap(theIndex - 1, theIndex);
}

bool cEntryListBox::MoveDown(int32_t theIndex)
{
    return theIndex >= 0 && theIndex + 1 < GetCount() && Swap(theIndex, theIndex + 1);
}

bool cEntryListBox::Swap(int32_t theFirst, int32_t theSecond)
{
    // Both flags are read before either is written, so each entry takes its selection along to its
    // new row.
    bool isFirstSelected = IsRowSelected(theFirst);
    bool isSecondSelected = IsRowSelected(theSecond);
    std::swap(myRows[static_cast<size_t>(theFirst)], myRows[static_cast<size_t>(theSecond)]);
    Redraw(theFirst);
    Redraw(theSecond);
    SetRowSelected(theFirst, isSecondSelected);
    SetRowSelected(theSecond, isFirstSelected);
    return true;
}

bool cEntryListBox::SetEntryText(int32_t theIndex, std::string_view theText)
{
    auto* theString = dynamic_cast<cString*>(GetItemAt(theIndex));
    if (!theString)
        return false;
    *theString = theText;
    Redraw(theIndex);
    Notify(kNotifyListTextEdited);
    return true;
}
