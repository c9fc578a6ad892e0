#pragma once
// A bitmap's Qt side: its surface (the image and the painter of contexts on it). Private to
// platform/ui.

#include "platform/ui/bitmap.h"
#include "platform/ui/surface_p.h"

#include <span>

// The image in a resource's bytes (theFormat null: told by the bytes), decoded at its first use and
// shared afterwards: the bytes are the program's own tables and never change, and a copy of a QImage
// shares its pixels until it is written. A null image when the bytes do not decode.
QImage DecodedResourceImage(std::span<const uint8_t> theBytes, const char* theFormat = nullptr);

class cBitmapPeer {
public:
    explicit cBitmapPeer(QImage theImage) : mySurface(std::move(theImage)) {}
    cBitmapPeer(int theWidth, int theHeight, const QColor& theFill) : mySurface(theWidth, theHeight, theFill) {}

    cSurface& GetSurface() { return mySurface; }
    const cSurface& GetSurface() const { return mySurface; }
    const QImage& GetImage() const { return mySurface.GetImage(); }

private:
    cSurface mySurface;
};
