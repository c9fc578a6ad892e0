#pragma once
// zAttributeManagerToolDlgDir: the "Add Attributes" dialog, in which a designer sets up one
// attribute of a search form: the attribute it searches, its label, the kind of its value entry
// and, for the kinds that offer values, those values. The constructor runs it; Ok (end code 2)
// writes into the attribute manager, Cancel (3) leaves it as it was. A kind change works on a new
// widget manager that the dialog owns until Ok hands it over.

#include "platform/ui/dialog_box.h"
#include "query/widget_manager.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class cListBox;
class zAttributeManager;

class zAttributeManagerToolDlgDir : public cDialogBox {
    OV_CLASS(zAttributeManagerToolDlgDir, cDialogBox)

    static constexpr uint16_t kTemplateID = 9636;
    enum Control : uint16_t {
        kAttributeList = 9637,
        kNameField = 9638,
        kDesignPane = 9646,
        kFirstLabel = 9647,
        kSecondLabel = 9648,
        kFirstField = 9649,
        kSecondField = 9650,
        kKindGroup = 9652,
        kValuesList = 9653,
        kValueField = 9654,
        kValueLabel = 9655,
        kAddButton = 9656,
        kRemoveButton = 9657,
        kUpButton = 9658,
        kDownButton = 9659,
    };
    static constexpr uint16_t kTextChanged = 12, kSelectionChanged = 17;

    // Runs the dialog over theManager (not owned).
    zAttributeManagerToolDlgDir(cBureaucrat* theOwner, zAttributeManager& theManager);
    ~zAttributeManagerToolDlgDir() override;

    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;

    // The widget manager the dialog works on now.
    zWidgetManager& GetWorkingWidgetManager() const { return *myWidgetManager; }

private:
    cListBox* GetValuesList() const;
    void ShowDesignControls(int theState);
    void FillDesignControls();
    // The values the dialog shows, in the kind's order (the list's, or the two fields).
    std::vector<std::string> GetShownValues() const;
    void ReadDesignControls();
    void UpdateOk();
    void UpdateUpDown();
    void OnKindChosen(uint16_t theKind);
    void OnAttributeChosen();
    void OnValueTyped();
    void OnAddValue();
    void OnRemoveValue();
    void OnMoveValue(bool theIsUp);
    void OnOk();

    zAttributeManager& myAttributeManager;
    zWidgetManager* myWidgetManager;             // the working one: the manager's own, or myOwnWidget
    std::unique_ptr<zWidgetManager> myOwnWidget;
};
