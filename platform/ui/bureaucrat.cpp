/*
 * Passes commands, keys, characters and command queries up the chain of supervisors by recursion
 * until an override answers, or gives 0 where the chain ends. UpdateCommandState stands apart: it
 * forwards nothing.
 */
#include "platform/ui/bureaucrat.h"

cBureaucrat::cBureaucrat(cBureaucrat* theSupervisor) : mySupervisor(theSupervisor) {}

namespace {

cBureaucrat::DestroyHook theDestroyHook = nullptr;

} // namespace

void cBureaucrat::SetDestroyHook(DestroyHook theHook) { theDestroyHook = theHook; }

cBureaucrat::~cBureaucrat()
{
    // Derived parts are already destroyed here, so the hook can use the pointer as an address to
    // look up and forget, but a virtual call would reach this class's own version.
    if (theDestroyHook)
        theDestroyHook(this);
}

int cBureaucrat::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    return mySupervisor ? mySupervisor->HandleCommand(theCommand, theArgument, theWord) : 0;
}

int cBureaucrat::HandleKey(uint16_t theKey, uint16_t theRepeat, uint16_t theFlags)
{
    return mySupervisor ? mySupervisor->HandleKey(theKey, theRepeat, theFlags) : 0;
}

int cBureaucrat::HandleChar(uint8_t theChar, uint16_t theRepeat, uint16_t theFlags)
{
    return mySupervisor ? mySupervisor->HandleChar(theChar, theRepeat, theFlags) : 0;
}

void cBureaucrat::UpdateCommandState(cCommandStatus& theStatus, uint16_t theWord)
{
    (void)theStatus;
    (void)theWord;
}

int cBureaucrat::QueryCommand(uint16_t theCommand)
{
    return mySupervisor ? mySupervisor->QueryCommand(theCommand) : 0;
}
