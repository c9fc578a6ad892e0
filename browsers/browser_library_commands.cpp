// zVWBrowser: the commands that reach library messages, Download and Upload (a contribution).

#include "browsers/browser_viewer.h"

#include "browsers/browser_grid.h"
#include "browsers/browser_row.h"
#include "items/folder.h"
#include "items/item_locker.h"
#include "messaging/library_msg.h"

void zVWBrowser::DownloadSelection()
{
    for (zBrowserRow* row : GetSelectedRows()) {
        // This locker lives for one pass of the loop, so one item is released before the next is
        // taken; items of another kind give null and are skipped.
        zItemLocker locker(row->GetzOID());
        if (auto* message = locker.GetPtrAs<zLibraryMsg>())
            message->DownloadFile(this);
    }
}

void zVWBrowser::ContributeToSelection()
{
    zSimplezOIDList targets;
    // With no selection to use, the grid's own folder becomes the target.
    if (!GetSelectedzOIDs(targets))
        if (zBrowserGrid* grid = GetGridWidget())
            targets.Append(grid->GetFolderzOID());
    // Two selected items end here, since the new message is created for a single target.
    if (targets.GetCount() != 1 || targets[0].IsNull())
        return;
    const zOID made = zLibraryMsg::Create(zLibraryMsg::kContributionCatalog, targets[0], true);
    if (made.IsNull())
        return;
    {
        // The inner block releases the drafts folder before the new message is locked and opened.
        zItemLocker drafts(kMailDraftsFolderzOID);
        if (auto* folder = drafts.GetPtrAs<zFolder>())
            folder->AddChild(made, kNullzOID, 1);
    }
    zItemLocker locker(made);
    if (auto* message = locker.GetPtrAs<zLibraryMsg>())
        message->Inspect(-1, -1, 0, 0);
}
