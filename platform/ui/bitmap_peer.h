#pragma once
// A bitmap's Qt side: its surface (the image and the painter of contexts on it). Private to
// platform/ui.

#include "platform/ui/bitmap.h"
#include "platform/ui/surface_p.h"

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
