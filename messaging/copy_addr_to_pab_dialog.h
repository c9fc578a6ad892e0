#pragma once
// zCopyAddrToPABDlg: the Save Addresses dialog, which asks which of a message's addresses become
// new address-book entries. It opens with every candidate selected; "Add" adds the selected ones
// itself, Cancel nothing. The candidates stay the caller's. The caller runs it (RunModal).

#include "platform/ui/dialog_box.h"

#include <cstdint>

class cListBox;
class ListOfzAddress;

class zCopyAddrToPABDlg : public cDialogBox {
    OV_CLASS(zCopyAddrToPABDlg, cDialogBox)

    static constexpr uint16_t kTemplateID = 12856;
    enum Control : uint16_t { kAdd = 2, kList = 9841 };
    static constexpr uint16_t kSelectionChanged = 17;

    zCopyAddrToPABDlg(cBureaucrat* theOwner, const ListOfzAddress& theCandidates);

    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
    void OnEnd(int theIsAccepting) override;

private:
    void AddSelected();

    cListBox* myList = nullptr;
};
