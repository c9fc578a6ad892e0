#pragma once
// A drawing surface: an image that device contexts paint into through one shared painter, made
// when the first context opens and ended when the last one closes (QPainter allows one painter
// per image). Private to platform/ui.

#include "platform/ui/verify_p.h"

#include <QImage>
#include <QPainter>

#include <memory>

class cSurface {
public:
    cSurface(int theWidth, int theHeight, const QColor& theFill)
        : myImage(std::max(1, theWidth), std::max(1, theHeight), QImage::Format_ARGB32_Premultiplied),
          myWidth(theWidth), myHeight(theHeight)
    {
        myImage.fill(theFill);
    }
    explicit cSurface(QImage theImage)
        : myImage(std::move(theImage)), myWidth(myImage.width()), myHeight(myImage.height())
    {
        if (myImage.format() != QImage::Format_ARGB32_Premultiplied)
            myImage = myImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    cSurface(const cSurface&) = delete;
    cSurface& operator=(const cSurface&) = delete;

    const QImage& GetImage() const { return myImage; }
    QImage& GetImage() { UI_VERIFY(!myPainter); return myImage; }
    // The size as set (the image is at least 1 x 1).
    int GetWidth() const { return myWidth; }
    int GetHeight() const { return myHeight; }

    QPainter& Acquire()
    {
        if (myUsers++ == 0)
            myPainter = std::make_unique<QPainter>(&myImage);
        return *myPainter;
    }
    void Release()
    {
        UI_VERIFY(myUsers > 0);
        if (--myUsers == 0)
            myPainter.reset();
    }
    bool IsPainting() const { return myUsers > 0; }

    // A new size: the old pixels stay at the top left, the rest is theFill. Not while painting.
    void Resize(int theWidth, int theHeight, const QColor& theFill)
    {
        UI_VERIFY(!myPainter);
        myWidth = theWidth;
        myHeight = theHeight;
        QImage theImage(std::max(1, theWidth), std::max(1, theHeight), QImage::Format_ARGB32_Premultiplied);
        theImage.fill(theFill);
        {
            QPainter thePainter(&theImage);
            thePainter.setCompositionMode(QPainter::CompositionMode_Source);
            thePainter.drawImage(0, 0, myImage);
        }
        myImage = std::move(theImage);
    }

private:
    QImage myImage;
    std::unique_ptr<QPainter> myPainter;
    int myUsers = 0;
    int myWidth;
    int myHeight;
};
