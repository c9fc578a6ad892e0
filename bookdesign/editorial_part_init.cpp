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

// A module that is not registered is simply not there.
std::unique_ptr<cLibrary> LoadLibrary(const std::string& theName)
{
    if (theName.empty() || !cLibrary::IsAvailable(theName))
        return nullptr;
    return std::make_unique<cLibrary>(theName);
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
    try {
        const cStringListResource theList = cStringListResource::Load(myNames.myStringList);
        myResourceLibrary = LoadLibrary(TextOf(theList, myNames.myResourceModuleIndex));
        myMainLibrary = LoadLibrary(TextOf(theList, myNames.myMainModuleIndex));
    } catch (const cError&) {
        Unload();
        cErrorMessage theNotice(myNames.myFailureNotice);
        return;
    }
    auto theCreate = myMainLibrary ? myMainLibrary->FindEntryAs<CreateEntry>(myNames.myCreateEntry) : nullptr;
    if (theCreate && theCreate(GetApplication(), myResourceLibrary.get()) != 0)
        myStarted = 1;
    else
        Unload();
}
