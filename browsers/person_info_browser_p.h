#pragma once
// What the person browsers share: the walk over the entries of the selected rows. Private to
// browsers/.

#include "browsers/browser_row.h"
#include "browsers/person_info_browser.h"
#include "items/item_locker.h"
#include "messaging/person_info_entry.h"

template <class Each>
void zVWPersonInfoBrowser::ForEachSelectedEntry(Each theEach)
{
    for (zBrowserRow* row : GetSelectedRows()) {
        zItemLocker locker(row->GetzOID());
        if (auto* entry = locker.GetPtrAs<zPersonInfoEntry>())
            theEach(*entry);
    }
}

