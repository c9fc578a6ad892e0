#pragma once
// Where notices and message boxes appear. The application installs a presenter over its windows;
// without one (the local service, the daemon, command-line tools, tests) the log presenter writes
// them to the log and keeps a record that tests read. One presenter is installed at a time.

#include <cstdint>

class cErrorMessage;
class cMessageBox;

class cNoticePresenter {
public:
    virtual ~cNoticePresenter() = default;

    // Shows a notice; returns once it has been acknowledged (at once where nobody can).
    virtual void ShowNotice(const cErrorMessage& theNotice) = 0;
    // The notice's object goes: anything still shown for it goes too.
    virtual void TakeDownNotice(const cErrorMessage&) {}
    // Shows theBox modally until it is answered or ended; answers the id.
    virtual uint16_t RunMessageBox(cMessageBox& theBox) = 0;
    // The running box's title, text, labels, enabling or focus changed.
    virtual void MessageBoxChanged(cMessageBox&) {}
    // The running box was ended from outside (HandleCommand or End).
    virtual void MessageBoxEnded(cMessageBox&) {}

    // The installed presenter; the log presenter when none is.
    static cNoticePresenter& Get();
    // Installs thePresenter (not owned; null restores the log presenter). Answers the one before.
    static cNoticePresenter* Install(cNoticePresenter* thePresenter);
};
