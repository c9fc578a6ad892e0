#pragma once
// A command to run later from the message loop. Posted commands form one queue: only its head is
// in the application's hands; when the head has run and been deleted the next one is posted, so
// they run one at a time in the order they were made.

#include "platform/ui/postable.h"

#include <cstdint>

class cBureaucrat;

class zPostDoCommand : public cPostable {
    OV_CLASS(zPostDoCommand, cPostable)

    // Builds the command and queues it; the command owns theArgument and deletes it once it ran.
    zPostDoCommand(const cObject* theRegistration, cBureaucrat* theTarget, uint16_t theCommand,
                   cObject* theArgument, uint16_t theValue);
    // Lets the next queued command go.
    ~zPostDoCommand() override;

    // Hands the command to the application to run from the loop.
    void Post();
    // Runs the target's command handler with the argument when the registrar still knows the
    // target (through the registration, when the command has one), then deletes the argument:
    // the handler borrows it for the call, handled or not. Answers 1.
    int Run() override;
    int HasArgument(const cObject* theObject) const { return theObject == myArgument ? 1 : 0; }
    const cObject* GetArgument() const { return myArgument; }
    // The registration went before the command ran: the command no longer refers to it.
    void ForgetRegistration() { myRegistration = nullptr; }

    uint16_t GetCommand() const { return myCommand; }
    cBureaucrat* GetTarget() const { return myTarget; }
    uint16_t GetValue() const { return myValue; }
    zPostDoCommand* GetNext() const { return myNext; }

    // The queue: the command in the application's hands, and the last one.
    static zPostDoCommand* GetHead();
    static zPostDoCommand* GetTail();

private:
    static void QueuePostedCommand(zPostDoCommand* theCommand);
    static void PostNextCommand(zPostDoCommand* theNext);

    uint16_t myCommand;
    cBureaucrat* myTarget;                 // not owned
    cObject* myArgument;                   // owned; null once the command runs
    uint16_t myValue;
    const cObject* myRegistration;         // not owned
    zPostDoCommand* myNext = nullptr;
};
