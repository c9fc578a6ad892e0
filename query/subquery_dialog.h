#pragma once
// zSubqueryDialogDir: the Attribute Search dialog of a term row. The user types some words and
// presses Find; the service answers with the values its items hold for the row's attribute that
// begin with them; the user moves the wanted ones into the selected list, and Ok writes them into
// the row's value field, each in double quotes, joined by ", ". Opening it again on that field
// lists the values again, cut at the commas.
//
// A value from the service loses its double quotes and commas: inside the field's quotes a quote
// would end the value and a comma split it.
//
// zErrorDialogDir: "Searching", saying that nothing matched.

#include "platform/ui/dialog_box.h"

#include <cstdint>
#include <string>

class cEditControl;
class cListBox;
class cPushButton;
class zSearchDialogDir;
class zWaiter;

class zSubqueryDialogDir : public cDialogBox {
    OV_CLASS(zSubqueryDialogDir, cDialogBox)

    static constexpr uint16_t kTemplateID = 9701;
    enum Control : uint16_t {
        kWordsField = 9702,
        kFindButton = 9703,
        kFoundList = 9704,
        kSelectButton = 9705,
        kRemoveButton = 9706,
        kSelectedList = 9707,
    };
    static constexpr uint16_t kAnswered = 9709;
    static constexpr uint16_t kMaximumValues = 200;
    static constexpr uint16_t kWrongAnswerNotice = 13523;

    // Runs the dialog over theValueField for theAttribute; theFindDialog's results folder gives
    // the search its folders and base.
    zSubqueryDialogDir(cBureaucrat* theOwner, cEditControl* theValueField, uint16_t theAttribute,
                       zSearchDialogDir* theFindDialog);
    ~zSubqueryDialogDir() override;

    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;

    cListBox* GetFoundList() const;
    cListBox* GetSelectedList() const;
    // theValue as the found list shows it: in double quotes, without quotes or commas of its own.
    static std::string QuotedValue(std::string_view theValue);

private:
    void UpdateButtons();
    void LoadSelection();
    void OnOk();
    void OnSelect();
    void OnRemove();
    void OnFind();
    void OnAnswer(zWaiter* theWaiter);

    cEditControl* myValueField;       // the row's, not owned
    zSearchDialogDir* myFindDialog;   // not owned
    uint16_t myAttributeID;
};

class zErrorDialogDir : public cDialogBox {
    OV_CLASS(zErrorDialogDir, cDialogBox)

    static constexpr uint16_t kTemplateID = 9700;

    // Runs the dialog; it has ended when the constructor returns.
    explicit zErrorDialogDir(cBureaucrat* theOwner);
};
