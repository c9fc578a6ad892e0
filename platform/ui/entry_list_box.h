#pragma once
// An entry list box: a list box of entries (texts, or object pointers that stay the caller's)
// that the program also reorders and edits: find by text, remove the selected entry, move an
// entry up or down, replace an entry's text (notice 13 tells the owner), and redraw one entry.

#include "platform/ui/list_box.h"

class cEntryListBox : public cListBox {
    OV_CLASS(cEntryListBox, cListBox)

    cEntryListBox(cView* theParent, const cRect& theRect, uint16_t theId, uint32_t theStyle = 0)
        : cListBox(theParent, theRect, theId, theStyle) {}
    explicit cEntryListBox(const cTemplateItem& theItem) : cListBox(theItem) {}

    void Clear() { Empty(); }
    int32_t AddEntry(std::string_view theText) { return AddString(theText); }
    int32_t AddEntry(cObject* theEntry) { return Add(theEntry); }
    cObject* GetSelectedEntry() const { return GetSelectedItem(); }
    cDynString GetEntryText(int32_t theIndex) const { return GetTextAt(theIndex); }
    // Removes the selected entry (the next one becomes selected); false when none is selected.
    bool RemoveSelected();
    // Moves the entry one row up or down, keeping it selected; false at the end of the list.
    bool MoveUp(int32_t theIndex);
    bool MoveDown(int32_t theIndex);
    // Replaces a text entry's text and tells the owner with notice 13.
    bool SetEntryText(int32_t theIndex, std::string_view theText);
    void RedrawEntry(int32_t theIndex) { Redraw(theIndex); }
    // The list sends itself the selection notice, as if the user had changed it.
    void SendSelectionChanged() { Notify(kNotifySelectionChanged); }

private:
    bool Swap(int32_t theFirst, int32_t theSecond);
};
