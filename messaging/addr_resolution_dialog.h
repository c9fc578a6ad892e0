#pragma once
// zAddrResolutionDlg: the Address Conflict dialog, which asks which address-book entry a typed
// name means when several match it. One dialog serves every name of one resolution run: for each
// name the caller sets the name and the choices and runs it; the end code is 2 ("OK", the chosen
// line in GetSelection), kSkip (the name is dropped) or 3 (Cancel, the send stops).

#include "platform/core/dyn_string.h"
#include "platform/ui/dialog_box.h"

#include <cstdint>
#include <string_view>
#include <vector>

class cListBox;

class zAddrResolutionDlg : public cDialogBox {
    OV_CLASS(zAddrResolutionDlg, cDialogBox)

    static constexpr uint16_t kTemplateID = 12855;
    enum Control : uint16_t { kOk = 2, kCancel = 3, kSkip = 8896, kNameText = 9840, kChoiceList = 9839 };
    static constexpr uint16_t kDoubleClick = 16;
    // The name's suffix: entry 6 of the address-list texts.
    static constexpr uint16_t kSuffixEntry = 6;

    explicit zAddrResolutionDlg(cBureaucrat* theOwner);

    // The typed name, followed by the suffix.
    void SetName(std::string_view theName);
    // The list holds theLines in order, the line at theIndex selected.
    void SetChoices(const std::vector<cDynString>& theLines, int32_t theIndex);
    // The line chosen with OK; -1 when the dialog did not end with OK.
    int32_t GetSelection() const { return mySelection; }
    // Runs the dialog again for the next name.
    int Run();

    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
    void OnEnd(int theIsAccepting) override;

private:
    cListBox* myChoices = nullptr;
    int32_t mySelection = -1;
    cDynString mySuffix;
};
