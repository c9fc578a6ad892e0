/*
 * Passes start, stop and control creation on to two owned start-up objects, the editor's first and
 * the design tools' second.
 */
#include "bookdesign/tools_init.h"

#include "bookdesign/dtools_init.h"
#include "bookdesign/edit_init.h"

zToolsInit::zToolsInit(cApplication* theApplication)
    : cSubsystemInit(theApplication), myEditInit(std::make_unique<zEditInit>(theApplication)),
      myDToolsInit(std::make_unique<zDToolsInit>(theApplication))
{
}

zToolsInit::~zToolsInit()
{
    // Explicit resets delete the editor's object first; implicit member destruction would run the
    // other way round.
    myEditInit.reset();
    myDToolsInit.reset();
}

void zToolsInit::Start()
{
    myEditInit->Start();
    myDToolsInit->Start();
}

void zToolsInit::Stop()
{
    myEditInit->Stop();
    myDToolsInit->Stop();
}

cObject* zToolsInit::CreateControl(const cTemplateItem& theItem, uint16_t theValue)
{
    // The design tools are asked only when the editor answers null.
    if (cObject* theControl = myEditInit->CreateControl(theItem, theValue))
        return theControl;
    return myDToolsInit->CreateControl(theItem, theValue);
}

cBureaucrat* zToolsInit::GetControlTool(uint16_t) const
{
    return myDToolsInit->GetControlTool();
}
