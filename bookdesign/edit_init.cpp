/*
 * Fills in the shared start-up of zEditorialPartInit for the editor, with its names, a zEditor
 * loader and a program-wide controller factory, and holds the editorial-mode flag.
 */
#include "bookdesign/edit_init.h"

#include "bookdesign/editor.h"
#include "platform/ui/bureaucrat.h"

namespace {

uint16_t theEditorialModeFlag = 0;
zEditorialPartInit::ControllerFactory theControllerFactory = nullptr;

// Index 0 is the resource module; 4 to 7 are main module, section, key and switch value.
constexpr zEditorialPartInit::cNames kEditorNames = {
    11995, 0, 4, 5, 6, 7, "zEditMgr::Create", "zEditMgr::Destroy", 13214,
};

}   // namespace

zEditInit::zEditInit(cApplication* theApplication) : zEditorialPartInit(theApplication, kEditorNames) {}

uint16_t zEditInit::GetEditorialModeFlag()
{
    return theEditorialModeFlag;
}

void zEditInit::SetEditorialModeFlag(uint16_t theFlag)
{
    theEditorialModeFlag = theFlag;
}

void zEditInit::SetControllerFactory(ControllerFactory theFactory)
{
    theControllerFactory = theFactory;
}

// Start gets here only once the profile switch matches; otherwise the flag keeps its value.
std::unique_ptr<zEditorialLoader> zEditInit::MakeLoader(std::string_view theResourceModule, std::string_view theMainModule)
{
    // The flag starts cleared with every editor.
    theEditorialModeFlag = 0;
    return std::make_unique<zEditor>(theResourceModule, theMainModule);
}

zEditorialPartInit::ControllerFactory zEditInit::GetControllerFactory() const
{
    return theControllerFactory;
}
