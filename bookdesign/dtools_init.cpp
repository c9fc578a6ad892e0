/*
 * Supplies what the shared start-up in zEditorialPartInit needs for the design tools: names, a
 * zTool loader and the controller factory, which must be installed before Start for a controller
 * to be made.
 */
#include "bookdesign/dtools_init.h"

#include "bookdesign/editor.h"
#include "platform/ui/bureaucrat.h"

namespace {

zEditorialPartInit::ControllerFactory theControllerFactory = nullptr;

// Indexes 1 to 4 are main module, section, key and switch value.
constexpr zEditorialPartInit::cNames kDesignToolNames = {
    12866, 0, 1, 2, 3, 4, "zDesignTools::Create", "zDesignTools::Destroy", 13415,
};

}   // namespace

zDToolsInit::zDToolsInit(cApplication* theApplication) : zEditorialPartInit(theApplication, kDesignToolNames) {}

void zDToolsInit::SetControllerFactory(ControllerFactory theFactory)
{
    theControllerFactory = theFactory;
}

std::unique_ptr<zEditorialLoader> zDToolsInit::MakeLoader(std::string_view theResourceModule, std::string_view theMainModule)
{
    return std::make_unique<zTool>(theResourceModule, theMainModule);
}

zEditorialPartInit::ControllerFactory zDToolsInit::GetControllerFactory() const
{
    return theControllerFactory;
}
