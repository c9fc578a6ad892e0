#pragma once
// The presenter of a program without windows: every notice and message box is written to the
// framing log (when one is installed) and kept in a record that tests and tools read. A message
// box runs the program's loop (by default: framing events and due chore steps) until something
// answers it or nothing more is due; then it answers for the user with its focused button.

#include "platform/frame/notice_presenter.h"
#include "platform/core/dyn_string.h"

#include <cstdint>
#include <deque>
#include <functional>

class cLogPresenter : public cNoticePresenter {
public:
    struct Record {
        enum class Kind { Notice, MessageBox };
        Kind myKind;
        uint16_t myNumber;   // the message code (0 for a text notice) or the box's template id
        cDynString myTitle;
        cDynString myText;
        uint16_t myAnswer;   // the box's answer; 0 for a notice
    };
    static constexpr size_t kMaxRecords = 256;   // the oldest records go first
    // One step of the program's loop while a box runs; answers false when nothing was done.
    using ModalStep = std::function<bool()>;

    cLogPresenter();

    void ShowNotice(const cErrorMessage& theNotice) override;
    uint16_t RunMessageBox(cMessageBox& theBox) override;

    const std::deque<Record>& GetRecords() const { return myRecords; }
    void ClearRecords() { myRecords.clear(); }
    void SetModalStep(ModalStep theStep);
    // The default modal step: dispatches the pending framing events, then runs one due chore step.
    static bool RunFrameStep();

    // The presenter that cNoticePresenter::Get answers when none is installed.
    static cLogPresenter& GetDefault();
    // Sends the window layer's plain boxes (ShowMessage) of a program without windows here too:
    // recorded and logged, answered with the style's default button.
    void TakePlainMessages();

protected:
    void Keep(Record theRecord);

private:
    std::deque<Record> myRecords;
    ModalStep myModalStep;
};
