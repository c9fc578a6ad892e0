/*
 * Ties the framing library to the window layer's message loop. The constructor registers the
 * application, its presenter and two callbacks that capture this; the destructor takes them back.
 * Events posted once a main window exists become window messages, earlier ones wait in a queue,
 * and an idle step moves them over before it runs a chore.
 */
#include "platform/frame/frame_app.h"

#include "platform/frame/app_holders.h"
#include "platform/frame/app_holders_p.h"
#include "platform/frame/chore_scheduler.h"
#include "platform/frame/frame_event.h"
#include "platform/frame/window_presenter_p.h"
#include "platform/ui/view.h"

#include <algorithm>

cFrameApp::cFrameApp(std::string_view theCommandLine)
    : cApplication(theCommandLine), myPresenter(std::make_unique<cWindowPresenter>())
{
    SetFrameApplication(this);
    myPresenterBefore = cNoticePresenter::Install(myPresenter.get());
    cFrameEvent::SetPoster([this](const cFrameEvent& theEvent) { PostFrameEvent(theEvent); });
    SetIdleHook([this] { return RunIdleStep(); });
}

cFrameApp::~cFrameApp()
{
    // The callbacks hold a bare this, so they go first; the earlier presenter is put back before
    // myPresenter is destroyed with the members.
    SetIdleHook({});
    cFrameEvent::SetPoster({});
    cNoticePresenter::Install(myPresenterBefore);
    SetFrameApplication(nullptr);
}

// Before the main window exists an event waits in frame's own queue; the idle step hands it on.
void cFrameApp::PostFrameEvent(const cFrameEvent& theEvent)
{
    cView* window = GetMainWindow();
    if (!window || !PostMessage(window, theEvent.GetNumber(), theEvent.GetWordParam(), theEvent.GetLongParam()))
        theEvent.PostToOwnQueue();
}

int32_t cFrameApp::RunIdleStep()
{
    // Dispatching takes events off the queue, so they stay there until a window exists.
    if (cFrameEvent::GetPendingCount() > 0 && GetMainWindow()) {
        cFrameEvent::DispatchPending([this](const cFrameEvent& theEvent) {
            PostMessage(GetMainWindow(), theEvent.GetNumber(), theEvent.GetWordParam(), theEvent.GetLongParam());
        });
    }
    cChoreScheduler& scheduler = GetChoreScheduler();
    scheduler.RunStep();
    const uint64_t wait = scheduler.GetMsUntilDue();
    if (wait == cChoreScheduler::kNever)
        return kIdleNothingDue;
    // The answer is signed 32-bit: a wait of 3,000,000,000 ms becomes 2,147,483,647.
    return int32_t(std::min<uint64_t>(wait, INT32_MAX));
}

uint16_t GetAppWindowHandle()
{
    cFrameApp* application = GetApplication();
    cView* window = application ? application->GetMainWindow() : nullptr;
    return window ? window->GetHandle() : 0;
}
