#include "bookdesign/edit_init.h"

namespace {

uint16_t theEditorialModeFlag = 0;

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
