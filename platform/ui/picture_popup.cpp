/*
 * Drops a bitmap under a control in a Qt popup window. One static record holds the window, the
 * bitmap id and the target: Show fills it, Close clears it, and the getters answer from it only
 * while IsShown is true. The window deletes itself on close, which turns the record's QPointer
 * null, so a popup closed by the user needs no handler here.
 */
#include "platform/ui/picture_popup.h"

#include "platform/core/library_errors.h"
#include "platform/core/resource_store.h"
#include "platform/core/resource_templates.h"
#include "platform/ui/view.h"
#include "platform/ui/view_peer.h"

#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <utility>

namespace {

// QWidget's own key and press handling closes a popup on Escape and on a press outside it.
class cPictureWidget : public QWidget {
public:
    cPictureWidget(QWidget* theParent, QImage theImage) : QWidget(theParent, Qt::Popup), myImage(std::move(theImage))
    {
        setAttribute(Qt::WA_DeleteOnClose);
        setFixedSize(myImage.size());
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, myImage); }

private:
    QImage myImage;
};

struct cShownPopup {
    QPointer<QWidget> myWidget;   // deletes itself on close
    uint16_t myBitmapId = 0;
    cBureaucrat* myTarget = nullptr;
};

cShownPopup& Shown()
{
    static cShownPopup theShown;
    return theShown;
}

}   // namespace

void cPicturePopup::Show(const cView& theAnchor, uint16_t theBitmapId, cBureaucrat* theTarget)
{
    // The image is decoded before the old popup is closed, so a missing or unreadable bitmap
    // throws and leaves the shown one alone.
    cImageResource theResource = cImageResource::LoadBitmap(theBitmapId);
    QImage theImage;
    if (!theImage.loadFromData(theResource.myImage.data(), static_cast<int>(theResource.myImage.size())))
        throw xResourceNotLoaded(cResourceStore::Describe(cResourceStore::Bitmap, theBitmapId) + ": the image cannot be read");
    Close();
    QWidget* theAnchorWidget = theAnchor.GetPeer()->GetWidget();
    auto* theWidget = new cPictureWidget(theAnchorWidget, theImage);
    // The picture itself, not a frame around it, starts under the anchor.
    theWidget->setGeometry(QRect(theAnchorWidget->mapToGlobal(QPoint(0, theAnchorWidget->height())), theImage.size()));
    Shown() = {theWidget, theBitmapId, theTarget};
    theWidget->show();
}

bool cPicturePopup::IsShown()
{
    // Deletion on close is deferred to the event loop, so a popup just closed can still be
    // non-null; the visibility test covers that gap.
    return Shown().myWidget && Shown().myWidget->isVisible();
}

uint16_t cPicturePopup::GetShownBitmap()
{
    return IsShown() ? Shown().myBitmapId : 0;
}

cRect cPicturePopup::GetShownRect()
{
    if (!IsShown())
        return {};
    const QRect theRect = Shown().myWidget->geometry();
    // QRect::right() is left + width - 1, so the far edges are computed from the size: 100 wide at
    // x = 20 gives 20 to 120.
    return cRect(theRect.left(), theRect.top(), theRect.left() + theRect.width(), theRect.top() + theRect.height());
}

cBureaucrat* cPicturePopup::GetTarget()
{
    return IsShown() ? Shown().myTarget : nullptr;
}

void cPicturePopup::Close()
{
    if (Shown().myWidget)
        Shown().myWidget->close();
    Shown() = {};
}
