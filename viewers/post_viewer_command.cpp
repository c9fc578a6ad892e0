/*
 * Carries a command from the moment it is posted until the application's message loop runs it.
 * Enter lists it under its target and hands it to the application; Run takes it off the list and
 * calls the target. ForgetViewer works from the other side: it blanks the commands of a target
 * that goes away, and the application, which still holds them, later runs them to no effect. From
 * Enter on, a command is listed just as long as its myTarget is set.
 */
#include "viewers/post_viewer_command.h"

#include "platform/ui/application.h"
#include "platform/ui/bureaucrat.h"

#include <unordered_map>

namespace {

// PendingViewerCommands: every posted command that still has a target, by target.
std::unordered_multimap<const cBureaucrat*, zPostViewerCommand*>& PendingViewerCommands()
{
    static std::unordered_multimap<const cBureaucrat*, zPostViewerCommand*> thePending;
    return thePending;
}

}   // namespace

zPostViewerCommand::zPostViewerCommand(uint16_t theCommand, cBureaucrat* theTarget, cObject* theArgument,
                                       std::unique_ptr<cObject> theOwnedArgument, uint16_t theWord)
    : myCommand(theCommand), myTarget(theTarget), myArgument(theArgument), myOwnedArgument(std::move(theOwnedArgument)),
      myWord(theWord)
{
}

bool zPostViewerCommand::Post(uint16_t theCommand, cBureaucrat* theTarget, cObject* theArgument, uint16_t theWord)
{
    return Enter(std::unique_ptr<zPostViewerCommand>(new zPostViewerCommand(theCommand, theTarget, theArgument, nullptr, theWord)));
}

bool zPostViewerCommand::Post(uint16_t theCommand, cBureaucrat* theTarget, std::unique_ptr<cObject> theOwnedArgument,
                              uint16_t theWord)
{
    return Enter(std::unique_ptr<zPostViewerCommand>(
        new zPostViewerCommand(theCommand, theTarget, nullptr, std::move(theOwnedArgument), theWord)));
}

bool zPostViewerCommand::Enter(std::unique_ptr<zPostViewerCommand> theCommand)
{
    cApplication* application = cApplication::GetCurrent();
    if (!application)
        return false;
    // Listed before the move, which leaves theCommand empty; a command without a target is posted
    // but not listed.
    if (theCommand->myTarget)
        PendingViewerCommands().emplace(theCommand->myTarget, theCommand.get());
    application->PostLater(std::move(theCommand));
    return true;
}

zPostViewerCommand::~zPostViewerCommand()
{
    Unlink();
}

void zPostViewerCommand::Unlink()
{
    if (!myTarget)
        return;
    auto [first, last] = PendingViewerCommands().equal_range(myTarget);
    for (auto entry = first; entry != last; ++entry) {
        if (entry->second == this) {
            // Just this command's entry goes, as others may wait for the same target; the loop
            // must stop here because an erased iterator cannot be advanced.
            PendingViewerCommands().erase(entry);
            break;
        }
    }
    myTarget = nullptr;
}

int zPostViewerCommand::Run()
{
    // Copied because Unlink clears myTarget.
    cBureaucrat* target = myTarget;
    if (!target)
        return 1;
    // Out of the table first: the handler may destroy the target, which forgets its commands.
    Unlink();
    // release() leaves the argument to the handler; otherwise this command's destructor would
    // delete it as well.
    cObject* argument = myOwnedArgument ? myOwnedArgument.release() : myArgument;
    target->HandleCommand(myCommand, argument, myWord);
    return 1;
}

void zPostViewerCommand::ForgetViewer(const cBureaucrat* theTarget)
{
    auto& pending = PendingViewerCommands();
    auto [first, last] = pending.equal_range(theTarget);
    for (auto entry = first; entry != last; ++entry) {
        // With myTarget null, the command's later Unlink returns before touching the table.
        entry->second->myTarget = nullptr;
        entry->second->myOwnedArgument.reset();
    }
    pending.erase(theTarget);
}

uint32_t zPostViewerCommand::CountPending(const cBureaucrat* theTarget)
{
    return uint32_t(PendingViewerCommands().count(theTarget));
}
