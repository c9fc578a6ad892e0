#pragma once
// zRadioButtonWidgetManager: one of two texts that the designer set up. Stored part: the first
// and then the second text. Saved state: the id of the checked button as the state word.

#include "query/widget_manager.h"

class zRadioButtonWidgetManager : public zWidgetManager {
    OV_CLASS(zRadioButtonWidgetManager, zWidgetManager)

    zRadioButtonWidgetManager() = default;
    zRadioButtonWidgetManager(std::string_view theFirst, std::string_view theSecond)
        : myFirstChoice(theFirst), mySecondChoice(theSecond) {}
    explicit zRadioButtonWidgetManager(zDecompressor& theSource);

    std::unique_ptr<zWidgetManager> Clone() const override { return std::make_unique<zRadioButtonWidgetManager>(*this); }
    uint16_t GetKindControlID() const override { return kRadioButtons; }
    void Write(zLinearizer& theLinearizer) const override;
    bool IsDesignComplete() const override { return !myFirstChoice.IsEmpty() && !mySecondChoice.IsEmpty(); }
    Design GetDesign() const override { return Design::TwoValues; }
    std::vector<std::string> GetDesignValues() const override { return {myFirstChoice.Std(), mySecondChoice.Std()}; }
    // The first two of theValues (an empty text for one that is missing).
    void SetDesignValues(const std::vector<std::string>& theValues) override;
    void BuildQuery(const Values& theValues, std::string_view theAttributePart, cDynString& theDisplayed,
                    cDynString& thePiece, zAttributeStateManager& theState) override;
    void RestoreValues(const zAttributeStateManager& theState, Values& theValues) override;

    const cDynString& GetFirstChoice() const { return myFirstChoice; }
    const cDynString& GetSecondChoice() const { return mySecondChoice; }

private:
    cDynString myFirstChoice;
    cDynString mySecondChoice;
};
