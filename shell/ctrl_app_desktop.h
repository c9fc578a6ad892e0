#pragma once
// The desktop's command controller: Open (257) at the application and for browsers and link
// viewers, "&Keep Updated\tCtrl+K" (8500) and "A&lso Keep Branches Updated" (8503) over the items
// selected anywhere. One per run, made and destroyed by the services start-up object; it registers
// its commands when it is made and takes them away when it goes.

#include "shell/command_controller.h"

#include <cstdint>

class zSimplezOIDList;
class zOIDCollection;

class zCtrlAppDesktop : public zCommandController, public zControllerSingleton<zCtrlAppDesktop> {
    OV_CLASS(zCtrlAppDesktop, zCommandController)

    enum Command : uint16_t { kOpen = 257, kKeepUpdated = 8500, kKeepBranchesUpdated = 8503 };
    enum TargetType : uint16_t { kBrowserType = 416, kLinkType = 456 };
    static constexpr uint16_t kMenuTexts = 12694;
    enum MenuText : uint16_t { kKeepContentsText = 5, kKeepBranchesText = 6 };

    explicit zCtrlAppDesktop(cBureaucrat* theApplication);

    // Each answers 1.
    static int StartKeepingUpdated(const zSimplezOIDList& theIDs);
    static int StopKeepingUpdated(const zSimplezOIDList& theIDs);

    // The handlers, with the dispatch's arguments.
    static uint16_t OnOpen(cObject* theTarget, cObject* theArgument, uint16_t theCommand, uint16_t theQuery, uint16_t* theOut);
    static uint16_t OnOpenSelection(cObject* theTarget, cObject* theArgument, uint16_t theCommand, uint16_t theQuery,
                                    uint16_t* theOut);
    static uint16_t OnOpenLink(cObject* theTarget, cObject* theArgument, uint16_t theCommand, uint16_t theQuery,
                               uint16_t* theOut);
    static uint16_t OnKeepUpdated(cObject* theTarget, cObject* theArgument, uint16_t theCommand, uint16_t theQuery,
                                  uint16_t* theOut);
    static uint16_t OnKeepBranchesUpdated(cObject* theTarget, cObject* theArgument, uint16_t theCommand, uint16_t theQuery,
                                          uint16_t* theOut);

private:
    static int ToggleKeepUpdated(const zSimplezOIDList& theIDs);
    static int SwitchLevelB(const zSimplezOIDList& theIDs);
    // Whether Keep Updated applies to every selected item (theIsKept: and all are kept updated).
    static bool AppliesToAll(const zOIDCollection& theSelection, bool& theIsKept);
};
