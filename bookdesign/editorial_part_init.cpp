#include "bookdesign/editorial_part_init.h"

#include "platform/core/profile.h"
#include "platform/core/resource_templates.h"
#include "platform/core/string.h"
#include "platform/frame/app_holders.h"
#include "platform/frame/error_message.h"
#include "platform/frame/library.h"

#include <optional>
#include <string>

namespace {

std::string TextOf(const cStringListResource& theList, uint16_t theId)
{
    std::optional<std::string_view> theText = theList.FindText(theId);
    return theText ? std::string(*theText) : std::string();
}

}   // namespace

zEditorialPartInit::zEditorialPartInit(cApplication* theApplication, const cNames& theNames)
    : cSubsystemInit(theApplication), myNames(theNames)
{
}

zEditorialPartInit::~zEditorialPartInit()
{
    if (myStarted && myMainLibrary)
        if (auto theDestroy = myMainLibrary->FindEntryAs<DestroyEntry>(myNames.myDestroyEntry))
            theDestroy();
    Unload();
}

void zEditorialPartInit::Unload()
{
    myResourceLibrary.reset();
    myMainLibrary.reset();
    myStarted = 0;
}

bool zEditorialPartInit::IsAskedFor() const
{
    std::optional<cStringListResource> theList = cStringListResource::Find(myNames.myStringList);
    cProfile* theProfile = GetAppProfile();
    if (!theList || !theProfile)
        return false;
    cDynString theValue;
    if (!theProfile->ProfileReadString(TextOf(*theList, myNames.mySectionIndex), TextOf(*theList, myNames.myKeyIndex), theValue))
        return false;
    return theValue.View() == TextOf(*theList, myNames.myValueIndex);
}

void zEditorialPartInit::Start()
{
    Unload();
    if (!IsAskedFor())
        return;
    // A module that is not there, or one without its create entry, is told once; the program runs
    // on without the part.
    CreateEntry theCreate = nullptr;
    try {
        const cStringListResource theList = cStringListResource::Load(myNames.myStringList);
        myResourceLibrary = std::make_unique<cLibrary>(TextOf(theList, myNames.myResourceModuleIndex));
        myMainLibrary = std::make_unique<cLibrary>(TextOf(theList, myNames.myMainModuleIndex));
        theCreate = myMainLibrary->GetEntryAs<CreateEntry>(myNames.myCreateEntry);
    } catch (const cError&) {
        Unload();
        cErrorMessage theNotice(myNames.myFailureNotice);
        return;
    }
    if (theCreate(GetApplication(), myResourceLibrary.get()) != 0)
        myStarted = 1;
    else
        Unload();
}
