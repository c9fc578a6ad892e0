#include "items/post_do_command.h"

#include "items/registrar.h"
#include "platform/ui/application.h"
#include "platform/ui/bureaucrat.h"

#include <memory>

namespace {

zPostDoCommand* theHead = nullptr;
zPostDoCommand* theTail = nullptr;

}   // namespace

zPostDoCommand* zPostDoCommand::GetHead()
{
    return theHead;
}

zPostDoCommand* zPostDoCommand::GetTail()
{
    return theTail;
}

zPostDoCommand::zPostDoCommand(const cObject* theRegistration, cBureaucrat* theTarget, uint16_t theCommand,
                               cObject* theArgument, uint16_t theValue)
    : myCommand(theCommand), myTarget(theTarget), myArgument(theArgument), myValue(theValue),
      myRegistration(theRegistration)
{
    QueuePostedCommand(this);
}

zPostDoCommand::~zPostDoCommand()
{
    delete myArgument;
    if (theHead == this) {
        PostNextCommand(myNext);
        return;
    }
    // Taken away before its turn: unlink it so the queue stays whole.
    for (zPostDoCommand* theCommand = theHead; theCommand; theCommand = theCommand->myNext) {
        if (theCommand->myNext != this)
            continue;
        theCommand->myNext = myNext;
        if (theTail == this)
            theTail = theCommand;
        break;
    }
}

void zPostDoCommand::QueuePostedCommand(zPostDoCommand* theCommand)
{
    if (!theHead) {
        theHead = theTail = theCommand;
        theCommand->Post();
        return;
    }
    theTail->myNext = theCommand;
    theTail = theCommand;
}

void zPostDoCommand::PostNextCommand(zPostDoCommand* theNext)
{
    theHead = theNext;
    if (!theNext) {
        theTail = nullptr;
        return;
    }
    theNext->Post();
}

void zPostDoCommand::Post()
{
    if (cApplication* theApplication = cApplication::GetCurrent())
        theApplication->PostLater(this);
}

int zPostDoCommand::Run()
{
    // The handler only borrows the argument, whether it takes the command or passes it on, so
    // nothing is lost when no one handles it. It leaves the command first: a notice the handler
    // causes is then not taken for this one, which has run.
    const std::unique_ptr<cObject> theArgument(myArgument);
    myArgument = nullptr;
    if (myTarget && zRegistrar::IsTargetRegistered(myTarget, myRegistration))
        myTarget->HandleCommand(myCommand, theArgument.get(), myValue);
    return 1;
}
