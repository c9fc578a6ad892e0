/*
 * Stands in for windows by turning notices and boxes into records, which Keep logs and then
 * stores. RunMessageBox drives the program's loop through myModalStep, so that an event or a chore
 * can end the box. Plain messages reach the same Keep through a callback, without running a loop.
 */
#include "platform/frame/log_presenter.h"

#include "platform/frame/chore_scheduler.h"
#include "platform/frame/error_message.h"
#include "platform/frame/frame_event.h"
#include "platform/frame/frame_log.h"
#include "platform/frame/message_box.h"
#include "platform/ui/show_message.h"

namespace {

// A box that nothing answers would otherwise hold a program without windows for good.
constexpr int kMaxModalSteps = 100000;

// A box gives one line such as "message box 200 Title - Text answer 1"; a notice stops after its
// text.
void LogRecord(const cLogPresenter::Record& theRecord)
{
    cFrameLog* log = GetFrameLog();
    if (!log)
        return;
    const bool isNotice = theRecord.myKind == cLogPresenter::Record::Kind::Notice;
    log->LogText(isNotice ? "notice" : "message box");
    log->LogWord(theRecord.myNumber);
    log->LogText(theRecord.myTitle.View());
    log->LogText("-");
    log->LogText(theRecord.myText.View());
    if (!isNotice) {
        log->LogText("answer");
        log->LogWord(theRecord.myAnswer);
    }
    log->EndEntry();
}

} // namespace

cLogPresenter::cLogPresenter() : myModalStep(RunFrameStep) {}

cLogPresenter& cLogPresenter::GetDefault()
{
    static cLogPresenter thePresenter;
    return thePresenter;
}

void cLogPresenter::SetModalStep(ModalStep theStep)
{
    myModalStep = theStep ? std::move(theStep) : ModalStep(RunFrameStep);
}

bool cLogPresenter::RunFrameStep()
{
    // Events go first, since a wake-up among them may concern a chore that the next line can then
    // run.
    const size_t events = cFrameEvent::DispatchPending();
    const bool ran = GetChoreScheduler().RunStep() == cChoreScheduler::Step::Ran;
    return events > 0 || ran;
}

void cLogPresenter::Keep(Record theRecord)
{
    // Logged before the move below gives the record's contents away.
    LogRecord(theRecord);
    if (myRecords.size() >= kMaxRecords)
        myRecords.pop_front();
    myRecords.push_back(std::move(theRecord));
}

void cLogPresenter::ShowNotice(const cErrorMessage& theNotice)
{
    Keep(Record{Record::Kind::Notice, theNotice.GetCode(), theNotice.GetTitle(), theNotice.GetText(), 0});
}

uint16_t cLogPresenter::RunMessageBox(cMessageBox& theBox)
{
    // Ends when the box is answered, when a step finds nothing to do, or at the step limit, which
    // stops chores that stay due forever.
    for (int step = 0; step < kMaxModalSteps && !theBox.IsEnded(); ++step)
        if (!myModalStep())
            break;
    // Run marks the box ended only after this method returns, so IsEnded here means that End was
    // called during the loop.
    const uint16_t answer = theBox.IsEnded() ? theBox.GetAnswer() : theBox.GetDefaultAnswer();
    Keep(Record{Record::Kind::MessageBox, theBox.GetTemplateId(), theBox.GetTitle(), theBox.GetText(), answer});
    return answer;
}

void cLogPresenter::TakePlainMessages()
{
    // The callback captures this, so the presenter must outlive its installation.
    SetMessagePresenter([this](std::string_view theText, std::string_view theCaption, uint16_t theStyle) {
        const int answer = GetMessageBoxButtons(theStyle).myDefault;
        Keep(Record{Record::Kind::MessageBox, 0, cDynString(theCaption), cDynString(theText), uint16_t(answer)});
        return answer;
    });
}
