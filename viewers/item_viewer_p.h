#pragma once
// Shared by the item viewer's source files.

class zVWItem;

// A viewer being destroyed leaves the viewers in the middle of paging to another item.
void ForgetPagingViewer(const zVWItem* theViewer);
