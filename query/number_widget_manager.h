#pragma once
// zNumberWidgetManager: compares the attribute with one number (Equals, Less Than, Greater Than)
// or two (Between). Stores nothing of its own; saved state: the operator as the state word.
// Less Than includes its bound ("<="), as the service has always been sent; Greater Than does
// the same (">=").

#include "query/widget_manager.h"

class zNumberWidgetManager : public zWidgetManager {
    OV_CLASS(zNumberWidgetManager, zWidgetManager)

    enum Operator : uint16_t { kEquals = 0, kLessThan = 1, kGreaterThan = 2, kBetween = 3 };

    std::unique_ptr<zWidgetManager> Clone() const override { return std::make_unique<zNumberWidgetManager>(*this); }
    uint16_t GetKindControlID() const override { return kNumber; }
    void InitValues(Values& theValues, uint32_t theNow) const override;
    void BuildQuery(const Values& theValues, std::string_view theAttributePart, cDynString& theDisplayed,
                    cDynString& thePiece, zAttributeStateManager& theState) override;
    void RestoreValues(const zAttributeStateManager& theState, Values& theValues) override;

    // What a number field answers for theText: its 32-bit value, 0 when it holds no number.
    static int32_t NumberOf(std::string_view theText);
};
