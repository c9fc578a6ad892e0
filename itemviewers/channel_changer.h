#pragma once
// zVWChannelChanger (type 414): the whole-item viewer of a set of channel buttons and one embedded
// item viewer, the port, that shows the chosen channel's item in the same window. The port's viewer
// is at the document's level, and the changer itself is not.
//
// Only the class is here: its pane, its buttons and its factory are not built, so no design's 414
// element makes one yet.

#include "viewers/item_viewer.h"

class zVWChannelChanger : public zVWItem {
    OV_CLASS(zVWChannelChanger, zVWItem)

    static constexpr uint16_t kViewerType = 414;

    using zVWItem::zVWItem;

    // 258 is taken and does nothing: the changer does not close its window.
    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override
    {
        if (theCommand == kCmdClose)
            return 1;
        return zVWItem::HandleCommand(theCommand, theArgument, theWord);
    }
};
