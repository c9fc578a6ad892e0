#pragma once
// Inside frame only: the presenter of a program with windows. Each notice and message box is a
// modal dialog of the window layer (so the test driver answers it like any dialog): the text over
// a row of buttons, one per answer. A command posted to the dialog (WM_POSTEDCOMMAND) reaches the
// box's HandleCommand, as a button does.

#include "platform/frame/notice_presenter.h"

#include <vector>

class cMessageBoxDialog;

class cWindowPresenter : public cNoticePresenter {
public:
    void ShowNotice(const cErrorMessage& theNotice) override;
    uint16_t RunMessageBox(cMessageBox& theBox) override;
    void MessageBoxChanged(cMessageBox& theBox) override;
    void MessageBoxEnded(cMessageBox& theBox) override;

private:
    cMessageBoxDialog* FindDialog(const cMessageBox& theBox) const;

    std::vector<cMessageBoxDialog*> myDialogs;   // the running ones, innermost last
};
