#include "bookdesign/dtools_init.h"

namespace {

constexpr zEditorialPartInit::cNames kDesignToolNames = {
    12866, 0, 1, 2, 3, 4, "zDesignTools::Create", "zDesignTools::Destroy", 13415,
};

}   // namespace

zDToolsInit::zDToolsInit(cApplication* theApplication) : zEditorialPartInit(theApplication, kDesignToolNames) {}
