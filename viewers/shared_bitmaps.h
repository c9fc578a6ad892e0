#pragma once
// The bitmaps that many viewers show alike (the waiting indicator's images, the marks beside
// links): each is loaded from the program's resources once, kept on the viewer clean-up list and
// shared until the viewer layer stops.

#include <cstdint>

class cBitmap;

// The shared bitmap of resource theResourceId, loaded on first need; null outside the viewer
// layer's Start..Stop, when nothing would keep it. A missing resource throws as cBitmap does.
const cBitmap* GetSharedViewerBitmap(uint16_t theResourceId);
