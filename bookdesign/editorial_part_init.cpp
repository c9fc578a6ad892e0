/*
 * Runs a part's start-up from its cNames: compare the profile switch, load the modules through the
 * subclass's loader, make the controller, then call the create operation. myStarted is set only
 * when create answers non-zero, and the public getters for modules and controller answer null
 * until then. The part's destroy operation is called from the destructor, not from Stop.
 */
#include "bookdesign/editorial_part_init.h"

#include "bookdesign/editorial_loader.h"
#include "platform/core/profile.h"
#include "platform/core/resource_templates.h"
#include "platform/core/string.h"
#include "platform/frame/app_holders.h"
#include "platform/frame/error_message.h"
#include "platform/frame/library.h"
#include "platform/ui/bureaucrat.h"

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
    // The destroy operation is found through the main module, so it is called before Unload
    // releases that module. A part whose create was not accepted gets no destroy call.
    if (myStarted)
        if (auto theDestroy = GetOperation<DestroyEntry>(myNames.myDestroyEntry))
            theDestroy();
    Unload();
}

void zEditorialPartInit::Unload()
{
    myStarted = 0;
    // The controller goes while the loader, and so both modules, is still there.
    myController.reset();
    myLoader.reset();
}

const cLibrary* zEditorialPartInit::GetLibrary() const
{
    return myStarted && myLoader ? &myLoader->GetMainLibrary() : nullptr;
}

const cLibrary* zEditorialPartInit::GetResourceLibrary() const
{
    return myStarted && myLoader ? &myLoader->GetResourceLibrary() : nullptr;
}

// Tests the loader, not myStarted, because Start looks up the create operation before the part
// counts as started.
void (*zEditorialPartInit::FindOperation(std::string_view theName) const)()
{
    return myLoader ? myLoader->GetClassFunc(theName) : nullptr;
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
    // The texts must match exactly: against a switch text of 1, a value of 01 leaves the part off.
    return theValue.View() == TextOf(*theList, myNames.myValueIndex);
}

void zEditorialPartInit::Start()
{
    Unload();
    if (!IsAskedFor())
        return;
    // A module that is not there, or one without its create operation, is told once; the program
    // runs on without the part.
    CreateEntry theCreate = nullptr;
    try {
        const cStringListResource theList = cStringListResource::Load(myNames.myStringList);
        myLoader = MakeLoader(TextOf(theList, myNames.myResourceModuleIndex), TextOf(theList, myNames.myMainModuleIndex));
        if (ControllerFactory theFactory = GetControllerFactory())
            myController = theFactory(GetApplication());
        theCreate = GetOperation<CreateEntry>(myNames.myCreateEntry);
        if (!theCreate)
            throw xEntryNotFound(myLoader->GetMainLibrary().GetFileName(), myNames.myCreateEntry);
    } catch (const cError&) {
        Unload();
        cErrorMessage theNotice(myNames.myFailureNotice);
        return;
    }
    // A part that its module refuses goes again quietly.
    if (theCreate(GetApplication(), &myLoader->GetResourceLibrary()) != 0)
        myStarted = 1;
    else
        Unload();
}
