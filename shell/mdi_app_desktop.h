#pragma once
// The main window: the MDI frame with menu bar 100, the window menu 2 and the help menu 3. It
// turns a few window messages into application actions (the end of the session, the framing
// library's quit event, the outside "run the Task List now" message, the framing events while
// zFrameInit is started), and registers a popup's items in the command list while it opens, so
// that their states come from the command handlers.

#include "platform/ui/mdi_frame.h"

#include <cstdint>

class zzKesApp;

class zMDIAppDesktop : public cMDIFrame {
    OV_CLASS(zMDIAppDesktop, cMDIFrame)

    static constexpr uint16_t kMenuBarId = 100;
    static constexpr uint16_t kWindowMenuId = 2;
    static constexpr uint16_t kHelpMenuId = 3;
    static constexpr uint16_t kRunTasksNowMessage = 9197;
    static constexpr intptr_t kQuitEventParam = 830;   // the framing library's quit event (message 18)
    static constexpr uint16_t kCloseWindowCommand = 258;

    explicit zMDIAppDesktop(zzKesApp* theApplication);

    intptr_t HandleMessage(uint16_t theMessage, uint16_t theWParam, intptr_t theLParam, uint16_t theWord = 0) override;
    intptr_t HandleFrameMessage(uint16_t theMessage, uint16_t theWParam, intptr_t theLParam, uint16_t theWord = 0) override;
    // The library's own states, then 8513, 8514 and 8527 off: viewers that take them enable them.
    void UpdateCommandState(cCommandStatus& theStatus, uint16_t theWord) override;

    // 1 while zFrameInit is started: only then do framing events reach the application.
    uint16_t GetFrameStarted() const { return myFrameStarted; }
    void SetFrameStarted(uint16_t theFlag) { myFrameStarted = theFlag; }

    // Placement for a 640 x 480 screen area, from the screen and frame metrics.
    struct cPlacement {
        bool myIsMaximized = false;
        int32_t myX = 0, myY = 0;
        int32_t myClientWidth = 0, myClientHeight = 0;
    };
    static cPlacement ComputePlacement(int32_t theScreenWidth, int32_t theScreenHeight, int32_t theFrameWidth,
                                       int32_t theFrameHeight, int32_t theCaptionHeight, int32_t theBorderHeight);
    void PlaceForScreen();

protected:
    intptr_t OnInitMenuPopup(uint16_t theMenuHandle, uint16_t thePosition, bool theIsSystemMenu) override;
    void OnEndSession(bool theIsEnding) override;

private:
    intptr_t OnMenuBarDoubleClick(uint16_t theHitTest, intptr_t thePoint);
    zzKesApp* GetKesApp() const;

    uint16_t myFrameStarted = 0;
};
