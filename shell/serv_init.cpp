#include "shell/serv_init.h"

#include "platform/ui/template_item.h"
#include "shell/drop_button.h"
#include "shell/kes_panel.h"
#include "shell/time_field.h"
#include "shell/toolbar.h"

// The service layer's classes, controllers, folders and task lists register themselves here as
// their subsystems arrive; the platform's own template classes are built by the application's
// last-resort factory.
void zServInit::Start() {}

void zServInit::Stop() {}

cObject* zServInit::CreateControl(const cTemplateItem& theItem, uint16_t)
{
    if (theItem.IsClass("zKesToolbar"))
        return new zKesToolbar(theItem);
    if (theItem.IsClass("zStatusPanel"))
        return new zStatusPanel(theItem);
    if (theItem.IsClass("zKesPanel"))
        return new zKesPanel(theItem);
    if (theItem.IsClass("zDropButton"))
        return new zDropButton(theItem);
    if (theItem.IsClass("zTimeField"))
        return new zTimeField(theItem);
    return nullptr;
}
