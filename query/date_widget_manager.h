#pragma once
// zDateWidgetManager: a date comparison (After, Before, On, Between) or an age (Within, and with
// SearchFull also Not Within, a number of days or, with SearchFull, hours). Stores nothing of
// its own; SearchFull is the Find dialog's setting, copied in when a row is shown.
//
// Dates are written month/day/year ("12/24/1994"); a date that does not parse is written empty.
// Saved state (the value; the state word is left as the row set it), fields separated by one
// blank: "op date" (After, Before, On), "3 date1 date2" (Between), "op N units" (Within, Not
// Within; units 0 days, 1 hours, always 0 without SearchFull). The Within count is digits only:
// anything else counts as empty, so that neither the query nor the saved state changes shape.

#include "query/widget_manager.h"

#include <optional>

class zDateWidgetManager : public zWidgetManager {
    OV_CLASS(zDateWidgetManager, zWidgetManager)

    enum Operator : uint16_t { kAfter = 0, kBefore = 1, kOn = 2, kBetween = 3, kWithin = 4, kNotWithin = 5 };
    enum Units : uint16_t { kDays = 0, kHours = 1 };
    struct Date {
        int myYear = 0;
        int myMonth = 0;
        int myDay = 0;
    };

    std::unique_ptr<zWidgetManager> Clone() const override { return std::make_unique<zDateWidgetManager>(*this); }
    uint16_t GetKindControlID() const override { return kDate; }
    // Within 30, today in both date fields.
    void InitValues(Values& theValues, uint32_t theNow) const override;
    void BuildQuery(const Values& theValues, std::string_view theAttributePart, cDynString& theDisplayed,
                    cDynString& thePiece, zAttributeStateManager& theState) override;
    void RestoreValues(const zAttributeStateManager& theState, Values& theValues) override;

    uint16_t GetSearchFull() const { return mySearchFull; }
    void SetSearchFull(uint16_t theValue) { mySearchFull = theValue; }
    // The number of operators offered: Not Within only with SearchFull.
    uint16_t GetOperatorCount() const { return mySearchFull ? 6 : 5; }

    // "m/d/y" with a year of two digits (50-99 the 1900s, else the 2000s) or four; blanks around
    // it are ignored. Nothing for any other text or a day the month does not have.
    static std::optional<Date> ParseDate(std::string_view theText);
    static std::string FormatDate(const Date& theDate);
    // theText parsed and written again, or the empty text.
    static std::string NormalizeDate(std::string_view theText);
    // Set by an On search for 5 August; the Find dialog reads and clears it.
    static uint16_t GetGreetingFlag();
    static void SetGreetingFlag(uint16_t theValue);

private:
    uint16_t mySearchFull = 0;
};
