#pragma once
// The notice presenter of a scheduled run, which nobody watches: notices and the service's boxes
// (its message of the day) go to the log instead of waiting to be acknowledged, and the connection-progress dialog, still shown, answers itself once
// its dial-up has failed, where an attended run waits for the user's "Ok". Every other box is
// shown by the presenter beneath, as before.

#include "platform/frame/log_presenter.h"

#include <memory>

class zUnattendedPresenter : public cLogPresenter {
public:
    // Installs itself over the presenter installed now; the destructor puts that one back while
    // this one is still the installed one.
    zUnattendedPresenter();
    ~zUnattendedPresenter() override;
    zUnattendedPresenter(const zUnattendedPresenter&) = delete;
    zUnattendedPresenter& operator=(const zUnattendedPresenter&) = delete;

    uint16_t RunMessageBox(cMessageBox& theBox) override;
    void MessageBoxChanged(cMessageBox& theBox) override;
    void MessageBoxEnded(cMessageBox& theBox) override;

private:
    cNoticePresenter* myBeneath;
    bool myIsAnswerPosted = false;
    std::shared_ptr<bool> myAlive = std::make_shared<bool>(true);
};
