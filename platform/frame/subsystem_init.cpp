/*
 * Gives the default answer, null, for subsystems that build no controls.
 */
#include "platform/frame/subsystem_init.h"

cObject* cSubsystemInit::CreateControl(const cTemplateItem&, uint16_t)
{
    return nullptr;
}
