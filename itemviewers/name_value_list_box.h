#pragma once
// The name/value viewers whose value is a choice from a list: zVWNameValueListBox (type 427,
// VWNVLB_LISTBOX), a combo box of the kind LISTBOXTYPE names filled from the design's LIST, and
// zVWNameValueListManager (type 437, VWNVLB_LISTEDITOR), the same box with commands that add the
// typed text to the list and remove the chosen entry. The chosen text (VALUE) and the entries
// (LIST) go back to the attributes the design binds them to when the tree saves.

#include "itemviewers/name_value_viewer.h"

#include <cstdint>
#include <memory>

class cComboBox;
class cDynStringList;

class zVWNameValueListBox : public zVWNameVal {
    OV_CLASS(zVWNameValueListBox, zVWNameVal)

    static constexpr uint16_t kViewerType = 427;
    // LISTBOXTYPE values.
    enum ListBoxType : uint16_t {
        LBTYPE_LISTBOX = 510,
        LBTYPE_ENTRYLISTBOX = 511,
        LBTYPE_COMBO = 512,
        LBTYPE_COMBOSIMPLE = 513,
        LBTYPE_COMBOLIST = 514,
    };
    static constexpr uint16_t kDefaultExtendedHeight = 40, kDefaultWidth = 400, kDefaultHeight = 100;

    zVWNameValueListBox(zVWCollection* theEnclosure, cBureaucrat* theSupervisor, const zBDElem* theElement,
                        uint16_t* theIndex, uint16_t theViewerType);
    ~zVWNameValueListBox() override;

    static void RegisterClass();

    // The box's notices of an edit or a new choice mark the viewer changed.
    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
    bool GetValueForKey(zBDKey theKey, uint16_t theAttribute, zAttributeValue& theValue) override;
    void MeasureValue(int32_t& theWidth, int32_t& theHeight) override;
    cView* GetValuePane() const override;
    void ReadValue() override;
    void CreateValuePane(int32_t theWidth, int32_t theHeight, int32_t theX, int32_t theY, uint16_t theMode1,
                         uint16_t theMode2) override;
    void FillValuePane() override;
    bool HasValue() const override { return myValueText != nullptr; }

    cComboBox* GetComboBox() const { return myValuePane; }

protected:
    cComboBox* myValuePane = nullptr;   // a child of the viewer's pane

private:
    std::unique_ptr<cDynString> myValueText;
    // What the last save handed to the item; the store only copies them.
    std::unique_ptr<cDynString> mySavedValue;
    std::unique_ptr<cDynStringList> mySavedList;
};

class zVWNameValueListManager : public zVWNameValueListBox {
    OV_CLASS(zVWNameValueListManager, zVWNameValueListBox)

    static constexpr uint16_t kViewerType = 437;
    static constexpr uint16_t ID_VIEW_ADD = 8652, ID_VIEW_REMOVE = 8653;

    using zVWNameValueListBox::zVWNameValueListBox;

    static void RegisterClass();

    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
    int QueryCommand(uint16_t theCommand) override;
    // Add and Remove from the design's buttons act on this list, not on the document.
    bool IsCommandTaker(uint16_t theCommand) const override
    {
        return theCommand == ID_VIEW_ADD || theCommand == ID_VIEW_REMOVE;
    }
    cView* GetValuePane() const override;
    bool HasValue() const override { return true; }
};
