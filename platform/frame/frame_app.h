#pragma once
// The framing library's application base, between the window layer's cApplication and the
// program's application. While it lives it is the application of the holders (GetApplication),
// runs the chore scheduler from the application's idle time, posts framing events to the main
// window, and shows notices and message boxes in windows of the window layer.

#include "platform/ui/application.h"

#include <cstdint>
#include <memory>
#include <string_view>

class cFrameEvent;
class cNoticePresenter;
class cWindowPresenter;

class cFrameApp : public cApplication {
    OV_CLASS(cFrameApp, cApplication)

    explicit cFrameApp(std::string_view theCommandLine = {});
    ~cFrameApp() override;

    // One idle step: the framing events that waited for the main window, then one chore step.
    // Answers as the window layer's idle hook does: 0 when more is due at once, the milliseconds
    // until a waiting chore falls due, or kIdleNothingDue.
    int32_t RunIdleStep();

private:
    void PostFrameEvent(const cFrameEvent& theEvent);

    std::unique_ptr<cWindowPresenter> myPresenter;
    cNoticePresenter* myPresenterBefore = nullptr;
};

// The main window's handle (the owner of the file dialogs); 0 when there is none.
uint16_t GetAppWindowHandle();
