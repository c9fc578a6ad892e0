#pragma once
// Shared by the data dictionary's files.

#include "items/item.h"

#include <string_view>

// Titles theItem under the busy mark, so that the change is not written back half made; a mark
// that was set already stays.
inline void SetTitleWhileBusy(zItem& theItem, std::string_view theTitle)
{
    const bool marked = theItem.SetBusy();
    theItem.SetTitle(theTitle);
    if (marked)
        theItem.ClearBusy();
}
