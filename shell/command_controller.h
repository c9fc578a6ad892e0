#pragma once
// The base of the command controllers (desktop, Find, item commands): each is one object per
// run, made and destroyed by the services start-up object, that registers its table of command
// pairs with the command dictionary when it is made and takes them away when it goes. Commands
// reach a controller through the dictionary only.

#include "platform/frame/app_holders.h"
#include "platform/frame/frame_app.h"
#include "platform/ui/bureaucrat.h"
#include "shell/command_dict.h"

#include <cstdint>
#include <span>

// One registration: the handler of a command at a target type code, with its route flag.
struct zControllerCommand {
    uint16_t myCommand;
    uint16_t myTargetType;
    uint16_t myRouteFlag;
    zCommandHandlerValue::FunctionHandler myHandler;
};

class zCommandController : public cBureaucrat {
    OV_CLASS(zCommandController, cBureaucrat)

    int HandleCommand(uint16_t, cObject*, uint16_t) override { return 0; }

protected:
    // Every construction registers: the destructor takes the commands away, so a controller made
    // again after one went must put them back. theCommands outlives the controller.
    zCommandController(cBureaucrat* theApplication, std::span<const zControllerCommand> theCommands);
    ~zCommandController() override;

private:
    std::span<const zControllerCommand> myCommands;
};

// The one controller of a class in a run, made with the application as its parent.
template <class Controller>
class zControllerSingleton {
public:
    static void Create()
    {
        if (!theController)
            theController = new Controller(GetApplication());
    }
    static void Destroy()
    {
        delete theController;
        theController = nullptr;
    }
    static Controller* Get() { return theController; }

private:
    static inline Controller* theController = nullptr;
};
