#pragma once
// zTextWidgetManager: the plain free-text entry, which the default search form uses for all its
// attributes. zTeeterTotterWidgetManager ("Subquery") is the same entry with a button that looks
// a value up on the service. Neither stores anything of its own.
//
// Saved state: the entered text as the value; the state word is left as the row set it.

#include "query/widget_manager.h"

class zTextWidgetManager : public zWidgetManager {
    OV_CLASS(zTextWidgetManager, zWidgetManager)

    std::unique_ptr<zWidgetManager> Clone() const override { return std::make_unique<zTextWidgetManager>(*this); }
    uint16_t GetKindControlID() const override { return kText; }
    void BuildQuery(const Values& theValues, std::string_view theAttributePart, cDynString& theDisplayed,
                    cDynString& thePiece, zAttributeStateManager& theState) override;
    void RestoreValues(const zAttributeStateManager& theState, Values& theValues) override;
};

class zTeeterTotterWidgetManager : public zTextWidgetManager {
    OV_CLASS(zTeeterTotterWidgetManager, zTextWidgetManager)

    std::unique_ptr<zWidgetManager> Clone() const override { return std::make_unique<zTeeterTotterWidgetManager>(*this); }
    uint16_t GetKindControlID() const override { return kTeeterTotter; }
};
