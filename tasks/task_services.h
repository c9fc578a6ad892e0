#pragma once
// What the task lists ask of the application: the user's update time at the end of a session, whether
// this is a scheduled run, the toolbar's status object and the Task List window. The shell installs
// its answers at start-up; without them (a program without windows) nothing is shown or recorded.

#include "items/oid.h"
#include "platform/core/installable.h"

#include <memory>

class cTimeStamp;
class zTaskListWindow;
class zTaskStatusView;

class zTaskServices : public cInstallable<zTaskServices> {
public:
    virtual ~zTaskServices() = default;

    // The user's time of the last finished update.
    virtual void SetUpdateTime(const cTimeStamp& theTime);
    // A run started by the scheduler, which exits rather than staying on after its list.
    virtual bool IsScheduledRun() const;
    // A status object for the toolbar's panel; null without one.
    virtual std::unique_ptr<zTaskStatusView> MakeToolbarStatus();
    // Puts theStatus on the toolbar's panel in front, or takes it off.
    virtual void ShowOnToolbar(zTaskStatusView& theStatus);
    virtual void RemoveFromToolbar(zTaskStatusView& theStatus);
    // A new Task List window for theList, shown; null without windows. The window owns itself.
    virtual zTaskListWindow* MakeTaskListWindow(const zOID& theList);
};
