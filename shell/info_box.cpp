#include "shell/info_box.h"

zInfoBox::zInfoBox(cBureaucrat* theOwner, const Connection* theConnection) : cDialogBox(theOwner, kTemplateID)
{
    // The product version is the build's own; there is no version resource to ask.
    SetControlText(kVersion, ORVANE_VERSION);
    ShowControl(kDebugBuild, 0);
    SetControlText(kServerPort, theConnection ? theConnection->myServerPort : "N/C");
    SetControlText(kServerAddress, theConnection ? theConnection->myServerAddress : "N/C");
    SetControlText(kClientAddress, theConnection ? theConnection->myClientAddress : "N/C");
    RunModal();
}
