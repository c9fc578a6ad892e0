/*
 * Paints the background first, so the library's drawing lands over it.
 */
#include "viewers/basic_pane.h"

void zBasicPane::Draw(cDeviceContext& theDC, const cRect& theUpdateRect)
{
    DrawBackground(theDC, theUpdateRect);
    cPane::Draw(theDC, theUpdateRect);
}
