/*
 * Registers a table of command handlers for as long as the controller lives. The span does not own
 * the table, which must outlive the controller because the destructor walks it again.
 */
#include "shell/command_controller.h"

zCommandController::zCommandController(cBureaucrat* theApplication, std::span<const zControllerCommand> theCommands)
    : cBureaucrat(theApplication), myCommands(theCommands)
{
    for (const zControllerCommand& c : myCommands)
        zCommandDict::RegisterFunction(c.myCommand, c.myHandler, c.myTargetType, c.myRouteFlag, 0);
}

zCommandController::~zCommandController()
{
    for (const zControllerCommand& c : myCommands)
        zCommandDict::Unregister(c.myCommand, c.myTargetType);
}
