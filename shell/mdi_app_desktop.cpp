/*
 * Places the application's main MDI frame on the screen and routes window messages, menu openings
 * and session ends to the application object or the base frame. HandleMessage lets its own cases
 * act first and then passes the message to the base class, except when a double click on the menu
 * bar was handled. Menu items are registered in the command list just for the time their popup
 * opens. The application is looked up anew for each message and may be null, so the handlers test
 * it.
 */
#include "shell/mdi_app_desktop.h"

#include "platform/frame/app_holders.h"
#include "platform/frame/frame_event.h"
#include "platform/ui/command_status.h"
#include "platform/ui/doc_window.h"
#include "platform/ui/menu.h"
#include "platform/ui/system_metrics.h"
#include "platform/ui/win_constants.h"
#include "shell/cmd_list.h"
#include "shell/kes_app.h"

#include <vector>

zMDIAppDesktop::zMDIAppDesktop(zzKesApp* theApplication)
    : cMDIFrame(theApplication, kMenuBarId, kWindowMenuId, kHelpMenuId)
{
}

zzKesApp* zMDIAppDesktop::GetKesApp() const
{
    return dynamic_cast<zzKesApp*>(cApplication::GetCurrent());
}

zMDIAppDesktop::cPlacement zMDIAppDesktop::ComputePlacement(int32_t theScreenWidth, int32_t theScreenHeight,
                                                            int32_t theFrameWidth, int32_t theFrameHeight,
                                                            int32_t theCaptionHeight, int32_t theBorderHeight)
{
    // Example for a 1024 by 768 screen with frames of 4, a caption of 19 and a border of 1:
    // theCaption is 18, the client area 640 by 462, and the corner lands at (1024 - 648) / 2 = 188
    // and (768 - 488) / 2 = 140.
    const int32_t theCaption = theCaptionHeight - theBorderHeight;
    cPlacement thePlacement;
    // The width alone decides. At 640 with frames of 4 and theCaption 18 the client area is 632 by
    // 454, and myX and myY keep the defaults of cPlacement.
    if (theScreenWidth <= 640) {
        thePlacement.myIsMaximized = true;
        thePlacement.myClientWidth = 640 - 2 * theFrameWidth;
        thePlacement.myClientHeight = 480 - 2 * theFrameHeight - theCaption;
        return thePlacement;
    }
    thePlacement.myClientWidth = 640;
    thePlacement.myClientHeight = 480 - theCaption;
    thePlacement.myX = (theScreenWidth - (640 + 2 * theFrameWidth)) / 2;
    thePlacement.myY = (theScreenHeight - (480 + 2 * theFrameHeight)) / 2;
    return thePlacement;
}

void zMDIAppDesktop::PlaceForScreen()
{
    const cPlacement thePlacement =
        ComputePlacement(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), GetSystemMetrics(SM_CXFRAME),
                         GetSystemMetrics(SM_CYFRAME), GetSystemMetrics(SM_CYCAPTION), GetSystemMetrics(SM_CYBORDER));
    SetClientSize(thePlacement.myClientWidth, thePlacement.myClientHeight);
    // The outer size is read after SetClientSize has changed it, because Move needs the width and
    // height of the whole window.
    const cRect theWindow = GetWindowRect();
    Move(thePlacement.myX, thePlacement.myY, theWindow.GetWidth(), theWindow.GetHeight());
    if (thePlacement.myIsMaximized)
        Maximize();
}

void zMDIAppDesktop::UpdateCommandState(cCommandStatus& theStatus, uint16_t theWord)
{
    cMDIFrame::UpdateCommandState(theStatus, theWord);
    // Done after the base class, so that whatever it decided, these three commands end up
    // disabled.
    for (uint16_t theCommand : {8513, 8514, 8527})
        theStatus.Disable(theCommand);
}

intptr_t zMDIAppDesktop::HandleMessage(uint16_t theMessage, uint16_t theWParam, intptr_t theLParam, uint16_t theWord)
{
    zzKesApp* theApplication = GetKesApp();
    switch (theMessage) {
    case WM_QUIT:
        if (theLParam != kQuitEventParam || !theApplication)
            break;
        theApplication->RequestClose();
        break;
    case WM_NCLBUTTONDBLCLK:
        // Zero means the click was not handled here, and the base class gets it.
        if (intptr_t theResult = OnMenuBarDoubleClick(theWParam, theLParam))
            return theResult;
        break;
    case kRunTasksNowMessage:
        if (theApplication)
            theApplication->HandleCommand(kRunTasksNowMessage, this, 1);
        break;
    default:
        break;
    }
    return cMDIFrame::HandleMessage(theMessage, theWParam, theLParam, theWord);
}

intptr_t zMDIAppDesktop::OnMenuBarDoubleClick(uint16_t theHitTest, intptr_t thePoint)
{
    if (theHitTest != HTMENU || !IsActiveChildMaximized())
        return 0;
    cView* theChild = GetActiveChild();
    cDocWindow* theOwner = theChild ? theChild->GetDocWindow() : nullptr;
    if (!theOwner)
        return 0;
    // The system-menu box of the maximised child, at the left end of the menu bar.
    const cRect theWindow = GetWindowRect();
    const int32_t theLeft = theWindow.GetLeft() + GetSystemMetrics(SM_CXFRAME);
    const int32_t theTop = theWindow.GetTop() + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYSIZE) +
                           GetSystemMetrics(SM_CYBORDER);
    // With a window corner at (-4, -4), frames of 4, a button size of 18, a border of 1 and a menu
    // height of 19, the box covers x 0 to 17 and y 19 to 37; its right and bottom edges are
    // outside.
    const cRect theBox(theLeft, theTop, theLeft + GetSystemMetrics(SM_CXSIZE), theTop + GetSystemMetrics(SM_CYMENU));
    const cWindowMessage theMessage{WM_NCLBUTTONDBLCLK, theHitTest, thePoint};
    // Screen coordinates are signed: a low word of 65532 means -4, which a plain widening would
    // put far to the right.
    const int32_t theX = static_cast<int16_t>(theMessage.GetLowLParam());
    const int32_t theY = static_cast<int16_t>(theMessage.GetHighLParam());
    if (theX < theBox.GetLeft() || theX >= theBox.GetRight() || theY < theBox.GetTop() || theY >= theBox.GetBottom())
        return 0;
    return theOwner->HandleCommand(kCloseWindowCommand, this, 1);
}

intptr_t zMDIAppDesktop::OnInitMenuPopup(uint16_t theMenuHandle, uint16_t thePosition, bool theIsSystemMenu)
{
    cMenu* thePopup = cMenu::FromHandle(theMenuHandle);
    cMenu* theBar = GetMenuBar();
    zCmdList* theList = zCmdList::Get();
    if (theIsSystemMenu || !thePopup || !theBar || !theList || !theBar->IsPopupOf(thePopup))
        return cMDIFrame::OnInitMenuPopup(theMenuHandle, thePosition, theIsSystemMenu);
    // The popup's items, and those of its direct submenus, take their states from the handlers
    // while it opens.
    std::vector<uint16_t> theRegistered;
    auto Register = [&](int32_t theId) {
        if (theId <= 0)
            return;
        // Only ids that the list accepted are remembered, so the cleanup below leaves refused ones
        // alone.
        if (theList->Register(new zCommandID(static_cast<uint16_t>(theId), zCommandID::MenuItem, theBar)))
            theRegistered.push_back(static_cast<uint16_t>(theId));
    };
    for (uint32_t i = 0; i < thePopup->GetItemCount(); ++i) {
        const int32_t theId = thePopup->GetItemId(i);
        if (theId == cMenu::kSeparatorId)
            continue;
        if (theId == cMenu::kPopupId) {
            if (cMenu* theSub = thePopup->GetSubMenu(i))
                for (uint32_t j = 0; j < theSub->GetItemCount(); ++j)
                    Register(theSub->GetItemId(j));
            continue;
        }
        Register(theId);
    }
    // The base call must lie between registering and unregistering, as the items are in the list
    // only for this time.
    const intptr_t theResult = cMDIFrame::OnInitMenuPopup(theMenuHandle, thePosition, theIsSystemMenu);
    for (uint16_t theId : theRegistered)
        theList->Unregister(theId, true, zCommandID::MenuItem);
    return theResult;
}

void zMDIAppDesktop::OnEndSession(bool theIsEnding)
{
    if (!theIsEnding)
        return;
    // With an application, its own shutdown replaces the base class's handling.
    if (zzKesApp* theApplication = GetKesApp())
        theApplication->CloseForSessionEnd();
    else
        cMDIFrame::OnEndSession(theIsEnding);
}

intptr_t zMDIAppDesktop::HandleFrameMessage(uint16_t theMessage, uint16_t theWParam, intptr_t theLParam, uint16_t)
{
    const cFrameEvent theEvent(theMessage, theWParam, theLParam);
    // Events are not passed on unless myFrameStarted is 1; the answer is 0 either way.
    if (myFrameStarted == 1)
        if (zzKesApp* theApplication = GetKesApp())
            theApplication->HandleFrameEvent(theEvent);
    return 0;
}
