#pragma once
// What the protocol and the task lists ask of the application about the connection: to bring the
// line up for a window that waits on it, and to show the connection's state on the status panel.
// The shell installs its answers at start-up; without them (a program without windows) no
// connection can be asked for and nothing is shown.

#include "platform/core/installable.h"

#include <string_view>

class cBureaucrat;

class zConnectionServices : public cInstallable<zConnectionServices> {
public:
    virtual ~zConnectionServices() = default;

    // Logs the member in for theRequester, which hears zConnectionHelper::kConnected (8705) once the
    // session runs or kConnectFailed (8706); false when there is no application to connect.
    virtual bool ConnectFor(cBureaucrat* theRequester);
    // theRequester goes away: an attempt still under way must not report to it.
    virtual void ForgetRequester(const cBureaucrat* theRequester);
    // The status panel's own text.
    virtual void ShowConnectionText(std::string_view theText);
    // The moving stripes under the status panel's own text, while the line comes up or goes down.
    virtual void ShowConnectionBusy(bool theIsBusy);
};
