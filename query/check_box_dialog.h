#pragma once
// zCheckBoxDialogDirector: the "CheckBoxes" dialog of a check-box term: one check box for each of
// the entry's values, checked where the entry's choices say. The constructor builds and runs it;
// after Ok (end code 2) GetChosenText records the boxes as the entry's choices and answers the
// row's label for them.

#include "platform/ui/dialog_box.h"

#include <cstdint>
#include <string>
#include <vector>

class cCheckBox;
class zCheckBoxWidgetManager;

class zCheckBoxDialogDirector : public cDialogBox {
    OV_CLASS(zCheckBoxDialogDirector, cDialogBox)

    static constexpr uint16_t kTemplateID = 9665;
    static constexpr uint16_t kInnerPane = 9667;
    static constexpr uint16_t kRowTemplateID = 9668;
    static constexpr uint16_t kCheckBox = 9669;
    static constexpr uint16_t kOk = 2, kCancel = 3;
    // A label longer than this is cut with "...".
    static constexpr size_t kLabelLimit = 25;

    zCheckBoxDialogDirector(cBureaucrat* theOwner, zCheckBoxWidgetManager& theManager);
    ~zCheckBoxDialogDirector() override;

    // The check boxes set and clear the choices, in value order; answers the checked values'
    // texts joined by ", ", cut with "..." once they pass kLabelLimit characters (empty when none
    // is checked).
    std::string GetChosenText();
    // The same label for theManager's recorded choices.
    static std::string LabelOf(const zCheckBoxWidgetManager& theManager);
    static std::string LabelOf(const std::vector<std::string_view>& theChosen);

    const std::vector<cCheckBox*>& GetCheckBoxes() const { return myBoxes; }
    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;

private:
    void AddCheckBoxes();

    zCheckBoxWidgetManager& myWidgetManager;   // not owned
    std::vector<cCheckBox*> myBoxes;           // in their rows, owned by the inner pane
};
