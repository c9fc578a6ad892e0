#pragma once
// zAddressingDialog: the Address dialog, in which the user fills a message's To: and cc: lists
// from the personal address book. It works on copies of the message's addresses and writes them
// back only on OK; Cancel leaves both lists as they were. At most one of its three lists has
// selected lines at a time: the Add buttons need book lines, a Remove button lines of its own list.
// The caller runs it (RunModal) and reads the end code.

#include "platform/ui/dialog_box.h"

#include <cstdint>

class cListBox;
class cPushButton;
class ListOfzAddress;

class zAddressingDialog : public cDialogBox {
    OV_CLASS(zAddressingDialog, cDialogBox)

    static constexpr uint16_t kTemplateID = 12854;
    enum Control : uint16_t {
        kOk = 2,
        kAddTo = 8892,
        kAddCc = 8893,
        kRemoveTo = 8894,
        kRemoveCc = 8895,
        kBookList = 9836,
        kToList = 9837,
        kCcList = 9838,
    };
    enum Notice : uint16_t { kDoubleClick = 16, kSelectionChanged = 17 };

    // theTo and theCc stay the caller's; the dialog holds copies of their addresses.
    zAddressingDialog(cBureaucrat* theOwner, ListOfzAddress& theTo, ListOfzAddress& theCc);
    ~zAddressingDialog() override;

    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
    // A focused push button's command, else Add >> while it is enabled, else OK's.
    void DefaultAction() override;
    // OK writes both lists back; otherwise the copies go with the dialog.
    void OnEnd(int theIsAccepting) override;

private:
    void FillLists();
    void AddSelected(cListBox& theTarget);
    void RemoveSelection(cListBox& theList, uint16_t theRemoveButton);
    void OnSelectionChange(const cListBox& theList);
    void OnBookSelection();
    // The rule of the To: or cc: list: theList's own selection clears the other two.
    void OnRecipientSelection(cListBox& theList, uint16_t theRemoveButton, cListBox& theOther,
                              uint16_t theOtherRemoveButton);
    void EnableButton(uint16_t theId, bool theOn);
    void WriteBack(cListBox& theLines, ListOfzAddress& theList);

    cListBox* myBookList = nullptr;
    cListBox* myToList = nullptr;
    cListBox* myCcList = nullptr;
    ListOfzAddress& myTo;
    ListOfzAddress& myCc;
};
