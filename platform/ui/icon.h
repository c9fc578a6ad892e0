#pragma once
// The class library's icon: the picture of a desktop window, from an icon resource. A window shows
// it in its title bar and, minimised, as what stands for the window; it is also what a window
// answers when a drag asks for its picture.

#include "platform/core/object.h"
#include "platform/ui/colors.h"
#include "platform/ui/forward.h"

#include <cstdint>
#include <memory>

class cIcon : public cObject {
    OV_CLASS(cIcon, cObject)

    // Icon resource theId of the program's resources. A missing resource throws
    // xResourceNotFound, an image that does not decode xResourceNotLoaded.
    explicit cIcon(uint16_t theId);
    ~cIcon() override;
    cIcon(const cIcon&) = delete;
    cIcon& operator=(const cIcon&) = delete;

    uint16_t GetResourceId() const { return myId; }
    int32_t GetWidth() const;
    int32_t GetHeight() const;
    // Draws the icon with its top left corner at (theX, theY) in theDC's coordinates.
    void Draw(cDeviceContext& theDC, int32_t theX, int32_t theY) const;
    // The colour of one pixel (RGB); kColorNone where the icon is transparent or outside it.
    COLORREF GetPixel(int32_t theX, int32_t theY) const;
    const cBitmap& GetImage() const { return *myImage; }

private:
    uint16_t myId;
    std::unique_ptr<cBitmap> myImage;
};
