/*
 * Loads the icon's image once, at construction, and passes size, drawing and pixel requests on to
 * it.
 */
#include "platform/ui/icon.h"

#include "platform/core/resource_store.h"
#include "platform/ui/bitmap.h"

cIcon::cIcon(uint16_t theId) : myId(theId), myImage(cBitmap::FromImageResource(cResourceStore::Icon, theId)) {}

// Defined here, where bitmap.h is included, because unique_ptr needs the complete cBitmap to
// delete it.
cIcon::~cIcon() = default;

int32_t cIcon::GetWidth() const
{
    return myImage->GetWidth();
}

int32_t cIcon::GetHeight() const
{
    return myImage->GetHeight();
}

void cIcon::Draw(cDeviceContext& theDC, int32_t theX, int32_t theY) const
{
    myImage->Draw(theDC, theX, theY);
}

COLORREF cIcon::GetPixel(int32_t theX, int32_t theY) const
{
    return myImage->GetPixel(theX, theY);
}
