/*
 * Filters keys and clicks before the base grid sees them.
 */
#include "browsers/discussion_grid.h"

#include "platform/ui/win_constants.h"

int zDiscussionGrid::HandleKey(uint16_t theKey, uint16_t theRepeat, uint16_t theFlags)
{
    if (theKey == VK_RETURN || theKey == VK_DELETE || theKey == VK_F9)
        return 1;
    return zBrowserGrid::HandleKey(theKey, theRepeat, theFlags);
}

int zDiscussionGrid::OnMouseDown(const cPoint& thePoint, uint16_t theFlags)
{
    // Clears just the Control bit; Shift and the button flags still reach the base grid.
    return zBrowserGrid::OnMouseDown(thePoint, static_cast<uint16_t>(theFlags & ~MK_CONTROL));
}
