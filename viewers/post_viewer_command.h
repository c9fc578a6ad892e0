#pragma once
// zPostViewerCommand: a command for a viewer (or another target of the viewer layer: the director,
// the viewer window), run later from the application's message loop: the deferred update 8667,
// the rebuild 8622, the tab change 8660 and others. A process-wide table of the pending commands
// by target lets a target's destruction make its commands inert, so no command outlives its
// target. A command may own its argument: the handler takes it over on delivery; a command that
// is cancelled or never delivered deletes it.

#include "platform/ui/postable.h"

#include <cstdint>
#include <memory>

class cBureaucrat;

class zPostViewerCommand : public cPostable {
    OV_CLASS(zPostViewerCommand, cPostable)

    // Makes the command, enters it under its target (when there is one) and posts it to the
    // running application, which owns it from then on. An owned argument goes to the handler as
    // its argument; a borrowed one must outlive the command. Without a running application
    // nothing could deliver it: nothing is posted (an owned argument is deleted) and the answer
    // is false.
    static bool Post(uint16_t theCommand, cBureaucrat* theTarget, cObject* theArgument, uint16_t theWord);
    static bool Post(uint16_t theCommand, cBureaucrat* theTarget, std::unique_ptr<cObject> theOwnedArgument,
                     uint16_t theWord);
    ~zPostViewerCommand() override;

    // Calls the target's command handler, when it is still there.
    int Run() override;

    // Every pending command for theTarget loses its target (and its owned argument).
    static void ForgetViewer(const cBureaucrat* theTarget);
    // The number of commands still waiting for theTarget.
    static uint32_t CountPending(const cBureaucrat* theTarget);

    uint16_t GetCommand() const { return myCommand; }
    cBureaucrat* GetTarget() const { return myTarget; }

private:
    zPostViewerCommand(uint16_t theCommand, cBureaucrat* theTarget, cObject* theArgument,
                       std::unique_ptr<cObject> theOwnedArgument, uint16_t theWord);
    static bool Enter(std::unique_ptr<zPostViewerCommand> theCommand);
    // Leaves the table and drops the target.
    void Unlink();

    uint16_t myCommand;
    cBureaucrat* myTarget;   // not owned; null once cancelled
    cObject* myArgument;     // borrowed
    std::unique_ptr<cObject> myOwnedArgument;
    uint16_t myWord;
};
