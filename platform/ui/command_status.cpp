/*
 * Records what handlers say about commands and passes each statement on at once to the menu and,
 * for enabling, to the view, when these are given. The record lets the caller ask afterwards what
 * was said.
 */
#include "platform/ui/command_status.h"

#include "platform/ui/menu.h"
#include "platform/ui/view.h"

void cCommandStatus::Enable(uint16_t theCommand, int theState)
{
    myStates[theCommand].myIsEnabled = theState != 0;
    if (myMenu)
        myMenu->EnableItem(theCommand, theState);
    if (myView)
        myView->EnableCommand(theCommand, theState);
}

void cCommandStatus::Check(uint16_t theCommand, int theState)
{
    myStates[theCommand].myIsChecked = theState != 0;
    if (myMenu)
        myMenu->CheckItem(theCommand, theState);
}

void cCommandStatus::SetText(uint16_t theCommand, std::string_view theText)
{
    myStates[theCommand].myText = cDynString(theText);
    if (myMenu)
        myMenu->SetItemText(theCommand, theText);
}

// A null answer means no setter named the command; a State can still have unset parts, which
// IsEnabled and IsChecked read as false.
const cCommandStatus::State* cCommandStatus::Find(uint16_t theCommand) const
{
    auto it = myStates.find(theCommand);
    return it == myStates.end() ? nullptr : &it->second;
}

bool cCommandStatus::IsEnabled(uint16_t theCommand) const
{
    const State* theState = Find(theCommand);
    return theState && theState->myIsEnabled.value_or(false);
}

bool cCommandStatus::IsChecked(uint16_t theCommand) const
{
    const State* theState = Find(theCommand);
    return theState && theState->myIsChecked.value_or(false);
}
