#pragma once
// A pane's Qt side: its widget, the backing image, the update region and the pending erase.
// The widget's paint event runs the pane's paint when anything is invalid and shows the image
// (and the caret over it); its mouse events become the pane's mouse messages; it follows its
// enclosure's size. Private to platform/ui.

#include "platform/ui/pane.h"
#include "platform/ui/surface_p.h"
#include "platform/ui/view_peer.h"

#include <QRegion>
#include <QWidget>

class cPaneWidget : public QWidget {
public:
    explicit cPaneWidget(QWidget* theParent);

protected:
    void paintEvent(QPaintEvent* theEvent) override;
    void mousePressEvent(QMouseEvent* theEvent) override;
    void mouseReleaseEvent(QMouseEvent* theEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* theEvent) override;
    void mouseMoveEvent(QMouseEvent* theEvent) override;
    bool eventFilter(QObject* theWatched, QEvent* theEvent) override;

private:
    void SendMouse(uint16_t theMessage, QMouseEvent* theEvent);
};

class cPanePeer : public cViewPeer {
public:
    cPanePeer(cPane& thePane, QWidget* theWidget);
    ~cPanePeer() override;

    cPane& GetPane() const { return myPane; }
    cSurface& GetSurface() { return mySurface; }
    const cSurface& GetSurface() const { return mySurface; }

    // The update region, in client pixels.
    const QRegion& GetInvalid() const { return myInvalid; }
    void AddInvalid(const QRegion& theRegion, bool theErase);
    void RemoveInvalid(const QRegion& theRegion);
    // Takes the region for a paint: answers it and whether an erase was pending; both clear.
    QRegion TakeInvalid(bool* theErase);
    bool IsErasePending() const { return myIsErasePending; }
    void SetErasePending(bool theIsPending) { myIsErasePending = theIsPending; }
    void OffsetInvalid(int theDX, int theDY) { myInvalid.translate(theDX, theDY); }

    // Asks the window system to show the image again (a paint event later).
    void Show(const QRegion& theRegion);
    void ShowAll();
    // The image follows the widget's size; everything becomes invalid.
    // While a context paints, the new size waits until the last one closes (ReleaseSurface).
    void Resize(int theWidth, int theHeight);
    QPainter& AcquireSurface() { return mySurface.Acquire(); }
    void ReleaseSurface();
    // The colour a new image area starts with.
    QColor GetFill() const;

private:
    cPane& myPane;
    cSurface mySurface;
    QRegion myInvalid;
    bool myIsErasePending = false;
    bool myHasPendingSize = false;
    int myPendingWidth = 0;
    int myPendingHeight = 0;
};

// The Qt colour of a colour value (kColorNone: transparent).
QColor ToQColor(COLORREF theColor);
// The RGB colour value of an image pixel; kColorNone where nothing was drawn (transparent).
COLORREF FromQRgb(QRgb thePixel);
