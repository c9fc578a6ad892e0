#include "items/post_do_command.h"

#include "items/registrar.h"
#include "platform/ui/application.h"
#include "platform/ui/bureaucrat.h"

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
    cObject* theArgument = myArgument;
    myArgument = nullptr;
    if (!myTarget || !zRegistrar::IsTargetRegistered(myTarget, myRegistration)) {
        delete theArgument;
        return 1;
    }
    myTarget->HandleCommand(myCommand, theArgument, myValue);
    return 1;
}
