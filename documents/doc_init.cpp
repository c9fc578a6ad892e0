#include "documents/doc_init.h"

#include "bookdesign/bookd_init.h"
#include "text/text_init.h"
#include "viewers/view_init.h"

zDocInit::zDocInit(cApplication* theApplication) : cSubsystemInit(theApplication)
{
    myParts[Text] = std::make_unique<zTextInit>(theApplication);
    myParts[BookDesign] = std::make_unique<zBookdInit>(theApplication);
    myParts[Viewers] = std::make_unique<zViewInit>(theApplication);
}

zDocInit::~zDocInit() = default;

void zDocInit::Start()
{
    for (auto& thePart : myParts)
        thePart->Start();
}

void zDocInit::Stop()
{
    for (auto thePart = myParts.rbegin(); thePart != myParts.rend(); ++thePart)
        (*thePart)->Stop();
}

cObject* zDocInit::CreateControl(const cTemplateItem& theItem, uint16_t theValue)
{
    for (auto& thePart : myParts)
        if (cObject* theControl = thePart->CreateControl(theItem, theValue))
            return theControl;
    return nullptr;
}
