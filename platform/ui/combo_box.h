#pragma once
// A combo box: CBS_SIMPLE, CBS_DROPDOWN (with an edit field) or CBS_DROPDOWNLIST (a choice only),
// sorted with CBS_SORT. The user's choice tells the owner with notice 17, typing in the edit
// field with notice 13.

#include "platform/ui/control.h"

#include <string_view>
#include <vector>

class cComboBox : public cControl {
    OV_CLASS(cComboBox, cControl)

    static constexpr int32_t kNone = -1;

    cComboBox(cView* theParent, const cRect& theRect, uint16_t theId, uint32_t theStyle = CBS_DROPDOWNLIST);
    explicit cComboBox(const cTemplateItem& theItem);

    void Empty();
    int32_t AddString(std::string_view theText);
    bool DeleteEntry(int32_t theIndex);
    int32_t GetCount() const;
    cDynString GetTextAt(int32_t theIndex) const;
    std::vector<cDynString> GetTexts() const;   // in order
    // The first entry equal to theText, searched from the first; kNone when none.
    int32_t FindExact(std::string_view theText) const;
    void SetCurrent(int32_t theIndex);
    int32_t GetCurrent() const;
    cDynString GetCurrentText() const;
    // The edit field's text (the current entry's in a drop-down list).
    cDynString GetEditText() const;
    void SetEditText(std::string_view theText);

    void SetText(std::string_view theText) override { SetEditText(theText); }
    cDynString GetText() const override { return GetEditText(); }
    bool IsEditable() const { return (GetStyle() & 0x3) != CBS_DROPDOWNLIST; }

private:
    void MakePeer();
};
