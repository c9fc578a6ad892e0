#pragma once
// A command target: commands, keys and command-state questions that it does not take go on to its
// supervisor (the application, a window, a dialog's owner), and the chain ends at null.
// The window layer's handlers answer 0 when they did not take a command or key and non-zero when
// they did, as the class library's do; the command dictionary's codes are the program's own.

#include "platform/core/object.h"
#include "platform/ui/forward.h"

#include <cstdint>

class cBureaucrat : public cObject {
    OV_CLASS(cBureaucrat, cObject)

    explicit cBureaucrat(cBureaucrat* theSupervisor = nullptr);
    ~cBureaucrat() override;
    cBureaucrat(const cBureaucrat&) = delete;
    cBureaucrat& operator=(const cBureaucrat&) = delete;

    // Run for every bureaucrat as it is destroyed, so that whoever keeps plain pointers to command
    // targets (the registrar) forgets it; one hook per program, none by default.
    using DestroyHook = void (*)(const cBureaucrat* theBureaucrat);
    static void SetDestroyHook(DestroyHook theHook);

    cBureaucrat* GetSupervisor() const { return mySupervisor; }
    void SetSupervisor(cBureaucrat* theSupervisor) { mySupervisor = theSupervisor; }

    // A command with its argument (a control, a waiter, a callback; or null) and word (1 from
    // menus, buttons and posted commands). The default hands it to the supervisor.
    virtual int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord);
    // A key (a virtual-key code) with the key data words; the default hands it to the supervisor.
    virtual int HandleKey(uint16_t theKey, uint16_t theRepeat, uint16_t theFlags);
    // A character (Windows-1252) typed; the default hands it to the supervisor.
    virtual int HandleChar(uint8_t theChar, uint16_t theRepeat, uint16_t theFlags);
    // The command-state pass: set the states of the commands this target knows. The pass visits
    // its targets itself (cApplication::RunCommandStatePass), so the default sets nothing; an
    // override calls its base first and then sets its own.
    virtual void UpdateCommandState(cCommandStatus& theStatus, uint16_t theWord);
    // Whether a command is available here: 1 available, 0 not; the default asks the supervisor and
    // answers 0 at the end of the chain.
    virtual int QueryCommand(uint16_t theCommand);

private:
    cBureaucrat* mySupervisor;   // not owned
};
