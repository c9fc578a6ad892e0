#pragma once
// zTerm: one search-term row of the Find dialog, made from window template 9995: the attribute
// list of the query manager's attributes on the left and, to its right, the value controls of
// every kind of entry, hidden until the chosen attribute's kind shows the ones it needs. The row
// turns what the user entered into a saved state, a displayed value and a piece of query text
// (through the attribute's widget manager), and shows a saved state again.
//
// zDateField: the date field of the rows, which names the form it wants when a date does not
// read.

#include "platform/ui/date_field.h"
#include "platform/ui/pane.h"
#include "query/widget_manager.h"

#include <cstdint>

class cEntryListBox;
class zAttributeManager;
class zAttributeStateManager;
class zItemLocker;
class zSearchDialogDir;

class zTerm : public cPane {
    OV_CLASS(zTerm, cPane)

    static constexpr uint16_t kTemplateID = 9995;
    enum Control : uint16_t {
        kAttributeList = 9997,
        kValueList = 9998,
        kValueText = 9999,
        kSubqueryButton = 10000,
        kCheckBoxButton = 10001,
        kRadioGroup = 10002,
        kFirstButton = 10003,
        kSecondButton = 10004,
        kChosenText = 10005,
        kFirstDate = 10033,
        kSecondDate = 10034,
        kAndText = 10035,
        kFirstNumber = 10036,
        kSecondNumber = 10037,
        kOperatorList = 10038,
        kDaysText = 10041,
        kUnitsList = 10047,
    };
    enum StringList : uint16_t { kDateOperators = 10040, kNumberOperators = 10042 };
    static constexpr uint16_t kSelectionChanged = 17;

    // A row in theEnclosure (the Find dialog's term pane) at theRect; its controls' owner is the
    // row itself, so that it hears their changes. theFindDialog may be null.
    zTerm(cView* theEnclosure, zSearchDialogDir* theFindDialog, const cRect& theRect);
    ~zTerm() override;

    zSearchDialogDir* GetFindDialog() const { return myFindDialog; }
    cEntryListBox* GetAttributeList() const;
    // The attribute chosen in the list; null when none is.
    zAttributeManager* GetSelectedAttributeManager() const;

    // Hides every value control but the attribute list; the attribute search button is enabled
    // only while the service is connected, since its dialog asks the service.
    void HideValueControls();
    // Shows the chosen attribute's value controls, filled as for a new term.
    void ShowControls();
    // Shows theState again with the first attribute of the query manager that has its id (none:
    // the value controls stay hidden). The query manager's locker is released before returning.
    void RestoreControls(zItemLocker theQueryManager, const zAttributeStateManager& theState);
    // Appends the label of the chosen attribute to theLabel, sets theAttributePart ("12 " for
    // attribute 12) and the state's attribute, and lets the widget manager write the piece of
    // query text, the displayed value and the state's word and value.
    void BuildQuery(cDynString& theLabel, cDynString& theAttributePart, cDynString& theDisplayed, cDynString& thePiece,
                    zAttributeStateManager& theState);

    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;

    // What the row's value controls hold now.
    zWidgetManager::Values ReadValues() const;

private:
    // Fills and shows the value controls of theManager's kind from theValues.
    void ShowValues(zWidgetManager& theManager, const zWidgetManager::Values& theValues);
    // Shows the controls that the chosen operator needs (date and number kinds).
    void OperatorChanged();
    void FillOperators(zWidgetManager& theManager);
    void ShowChosenValues(zWidgetManager& theManager);
    bool IsSearchFull() const;
    cControl* Control(uint16_t theId) const;

    zSearchDialogDir* myFindDialog;   // not owned
};

class zDateField : public cDateField {
    OV_CLASS(zDateField, cDateField)

    explicit zDateField(const cTemplateItem& theItem) : cDateField(theItem) {}
    // A beep and "Please use format 12/24/94"; the field keeps its text.
    void ReportFormatError() override;
};
