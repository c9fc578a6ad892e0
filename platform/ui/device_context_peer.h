#pragma once
// A device context's Qt side: the painter it shares with the other contexts on its surface, the
// surface's image (for pixels and block copies), its own selections and modes, and its clipping.
// Private to platform/ui.

#include "platform/ui/device_context.h"

#include <QImage>
#include <QPainter>
#include <QRegion>

#include <functional>

class cDeviceContextPeer {
public:
    cDeviceContextPeer() = default;
    cDeviceContextPeer(const cDeviceContextPeer&) = delete;
    cDeviceContextPeer& operator=(const cDeviceContextPeer&) = delete;
    ~cDeviceContextPeer()
    {
        if (myRelease)
            myRelease();
    }

    // The surface: a painter (null for the information context), the image drawn on (null for a
    // picture), its size, and what closing the context does.
    QPainter* myPainter = nullptr;
    const QImage* myImage = nullptr;
    QSize mySize;
    std::function<void()> myRelease;

    // What this context drew, in device pixels within its clip: a pane shows only that again
    // when a context other than its paint's closes.
    QRect myDrawn;

    // The paint context's region (device pixels).
    void SetPaintRegion(const QRegion& theRegion) { myPaintRegion = theRegion; myHasPaintRegion = true; }
    QRegion myPaintRegion;
    bool myHasPaintRegion = false;
    // The drawing frame (device pixels), when set.
    QRect myUserClip;
    bool myHasUserClip = false;

    // Selections, colours and modes.
    cPen myPen;
    cBrush myBrush;
    cFont myFont;
    COLORREF myTextColor = RGB(0, 0, 0);
    COLORREF myBkColor = RGB(255, 255, 255);
    int myBkMode = OPAQUE;
    int myRop2 = R2_COPYPEN;
    cPoint myOrigin;      // the logical point at device (0, 0)
    cPoint myPosition;    // MoveTo / LineTo, logical
    cPicture* myPicture = nullptr;

    // The clip in device pixels: the surface, the paint region and the drawing frame.
    QRegion GetClip() const
    {
        // A picture has no bounds of its own.
        QRegion theClip = mySize.isEmpty() ? QRegion(-32768, -32768, 65535, 65535) : QRegion(0, 0, mySize.width(), mySize.height());
        if (myHasPaintRegion)
            theClip &= myPaintRegion;
        if (myHasUserClip)
            theClip &= QRegion(myUserClip);
        return theClip;
    }
};
