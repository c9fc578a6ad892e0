#pragma once
// zListBoxWidgetManager: one value from a list that the designer set up. zCheckBoxWidgetManager:
// any of up to 32 such values, chosen in a dialog of its own; the chosen values are kept in the
// manager (shared by every row that shows the attribute), not in the row. Stored part of both:
// the value list (16-bit count, then each value).
//
// Saved state: the list box keeps the selected index as the state word; the check box its choice
// mask. The state word has 16 bits, so the choices from the 17th value on are searched for but
// come back unchosen when a saved search is shown again.

#include "items/pointer_list.h"
#include "query/widget_manager.h"

#include <vector>

class zListBoxWidgetManager : public zWidgetManager {
    OV_CLASS(zListBoxWidgetManager, zWidgetManager)

    zListBoxWidgetManager() = default;
    explicit zListBoxWidgetManager(const std::vector<std::string>& theValues);
    explicit zListBoxWidgetManager(zDecompressor& theSource);
    zListBoxWidgetManager(const zListBoxWidgetManager& theOther);

    std::unique_ptr<zWidgetManager> Clone() const override { return std::make_unique<zListBoxWidgetManager>(*this); }
    uint16_t GetKindControlID() const override { return kListBox; }
    void Write(zLinearizer& theLinearizer) const override;
    void InitValues(Values& theValues, uint32_t theNow) const override;
    void BuildQuery(const Values& theValues, std::string_view theAttributePart, cDynString& theDisplayed,
                    cDynString& thePiece, zAttributeStateManager& theState) override;
    void RestoreValues(const zAttributeStateManager& theState, Values& theValues) override;

    Design GetDesign() const override { return Design::ValueList; }
    std::vector<std::string> GetDesignValues() const override;
    // The values become theValues, as many as the kind holds.
    void SetDesignValues(const std::vector<std::string>& theValues) override;

    const ListOfcDynString& GetValues() const { return myValues; }
    // Appends theValue unless the kind holds as many as it can.
    virtual void AddValue(std::string_view theValue);

protected:
    ListOfcDynString myValues;
};

class zCheckBoxWidgetManager : public zListBoxWidgetManager {
    OV_CLASS(zCheckBoxWidgetManager, zListBoxWidgetManager)

    static constexpr uint16_t kMaxValues = 32;

    zCheckBoxWidgetManager() = default;
    explicit zCheckBoxWidgetManager(const std::vector<std::string>& theValues);
    explicit zCheckBoxWidgetManager(zDecompressor& theSource);
    // A copy has the values, not the choices.
    zCheckBoxWidgetManager(const zCheckBoxWidgetManager& theOther) : zListBoxWidgetManager(theOther) {}

    std::unique_ptr<zWidgetManager> Clone() const override { return std::make_unique<zCheckBoxWidgetManager>(*this); }
    uint16_t GetKindControlID() const override { return kCheckBox; }
    void InitValues(Values&, uint32_t) const override {}
    void BuildQuery(const Values& theValues, std::string_view theAttributePart, cDynString& theDisplayed,
                    cDynString& thePiece, zAttributeStateManager& theState) override;
    void RestoreValues(const zAttributeStateManager& theState, Values& theValues) override;
    void AddValue(std::string_view theValue) override;

    // Bit n set: value n + 1 is chosen.
    uint32_t GetChoiceMask() const { return myChoiceMask; }
    void SetChoiceMask(uint32_t theMask) { myChoiceMask = theMask; }
    // The chosen values, each in double quotes, joined by " OR ".
    std::string GetChosenValues() const;

private:
    void KeepAtMostMaxValues();

    uint32_t myChoiceMask = 0;
};
