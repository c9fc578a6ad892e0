#pragma once
// zVWNameValueText: the name/value viewer (type 382, NAMEVAL) whose value is text in a text
// pane, editable or read-only, optionally bordered. The value comes from the design's VALUE, which
// is usually bound to an item attribute, and goes back there when the tree saves into the item.

#include "itemviewers/name_value_viewer.h"

#include <cstdint>
#include <memory>

class zValuePane;

class zVWNameValueText : public zVWNameVal {
    OV_CLASS(zVWNameValueText, zVWNameVal)

    static constexpr uint16_t kViewerType = 382;
    // An empty value shows as this many blanks, a read-only one with this many after it.
    static constexpr uint32_t kEmptyFill = 30, kReadOnlyFill = 3;

    zVWNameValueText(zVWCollection* theEnclosure, cBureaucrat* theSupervisor, const zBDElem* theElement,
                     uint16_t* theIndex, uint16_t theViewerType);
    ~zVWNameValueText() override;

    static void RegisterClass();

    void ConstructPane() override;
    void Update() override;
    // VALUE: the pane's text without the blanks the viewer filled in.
    bool GetValueForKey(zBDKey theKey, uint16_t theAttribute, zAttributeValue& theValue) override;
    void MeasureName(int32_t& theWidth, int32_t& theHeight) override;
    void MeasureValue(int32_t& theWidth, int32_t& theHeight) override;
    cView* GetValuePane() const override;
    void ReadValue() override;
    void CreateValuePane(int32_t theWidth, int32_t theHeight, int32_t theX, int32_t theY, uint16_t theMode1,
                         uint16_t theMode2) override;
    void FillValuePane() override;
    bool HasValue() const override { return myValueText != nullptr; }

    void GetBorderInsets(int32_t& theHorizontal, int32_t& theVertical) const;
    const cDynString* GetValueText() const { return myValueText.get(); }

private:
    std::unique_ptr<cDynString> myValueText;
    // What the last save handed to the item; kept here, since the store only copies it.
    std::unique_ptr<cDynString> mySavedValue;
    zValuePane* myValuePane = nullptr;   // a child of the viewer's pane
    // The blanks FillValuePane added after the value, and whether it stands for no value.
    uint32_t myFill = 0;
    bool myIsFiller = false;
    bool myIsBordered = false;
    int32_t myBorderWidth = 0;
};
