/*
 * Shows the same information box for any kind and topic, ignoring both arguments.
 */
#include "platform/ui/help.h"

#include "platform/ui/show_message.h"
#include "platform/ui/win_constants.h"

void cHelp::Show(uint16_t theKind, uint16_t theTopic)
{
    (void)theKind;
    (void)theTopic;
    ShowMessage("Help is not available for this topic.", "Help", MB_OK | MB_ICONINFORMATION);
}
