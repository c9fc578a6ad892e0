/*
 * Shows a push button whose face is cut from a strip of equal-width frames. SetBitmap decodes the
 * strip once; UpdateFace then gathers the state from the Qt widget and the view, asks GetFrame for
 * a frame number and sets that slice as the widget's icon. Presses, focus changes, enabling and
 * checking all end in UpdateFace, which does nothing when the right frame is already up.
 */
#include "platform/ui/picture_button.h"

#include "platform/core/library_errors.h"
#include "platform/core/resource_store.h"
#include "platform/core/resource_templates.h"
#include "platform/ui/application.h"
#include "platform/ui/bitmap_peer.h"
#include "platform/ui/control_peer_p.h"
#include "platform/ui/template_item.h"

#include <QImage>
#include <QPixmap>
#include <QPushButton>

namespace {

QPushButton* ButtonOf(const cView& theView)
{
    return static_cast<QPushButton*>(theView.GetPeer()->GetWidget());
}

void WatchPresses(cPictureButton& theButton)
{
    // The lambda keeps the handle and looks the button up at each signal, so it holds no pointer
    // that could outlive the view.
    uint16_t theHandle = theButton.GetHandle();
    auto theUpdate = [theHandle] {
        cApplication::Guarded([theHandle] {
            if (auto* theSelf = dynamic_cast<cPictureButton*>(cView::FromHandle(theHandle)))
                theSelf->UpdateFace();
        });
    };
    QPushButton* theWidget = ButtonOf(theButton);
    QObject::connect(theWidget, &QPushButton::pressed, theWidget, theUpdate);
    QObject::connect(theWidget, &QPushButton::released, theWidget, theUpdate);
}

}   // namespace

cPictureButton::cPictureButton(cView* theParent, const cRect& theRect, uint16_t theBitmapId, uint16_t theId)
    : cPushButton(theParent, theRect, theId, PictureTag{})
{
    WatchPresses(*this);
    SetBitmap(theBitmapId);
}

cPictureButton::cPictureButton(const cTemplateItem& theItem) : cPushButton(theItem, PictureTag{})
{
    WatchPresses(*this);
    SetBitmap(theItem.GetResourceId());
}

void cPictureButton::SetBitmap(uint16_t theBitmapId)
{
    // The new strip is loaded and checked in a local, so a throw leaves the old bitmap and face in
    // place.
    std::shared_ptr<QImage> theFrames;
    if (theBitmapId) {
        cImageResource theImage = cImageResource::LoadBitmap(theBitmapId);
        theFrames = std::make_shared<QImage>(DecodedResourceImage(theImage.myImage));
        if (theFrames->isNull())
            throw xResourceNotLoaded(cResourceStore::Describe(cResourceStore::Bitmap, theBitmapId) + ": the image cannot be read");
    }
    myBitmapId = theBitmapId;
    myFrames = std::move(theFrames);
    // Forces a redraw even when the frame number stays the same, since the pixels behind it have
    // changed.
    myIsFaceShown = false;
    UpdateFace();
}

void cPictureButton::SetChecked(bool theIsChecked)
{
    myIsChecked = theIsChecked;
    UpdateFace();
}

uint16_t cPictureButton::GetFrame(uint16_t theState)
{
    // The first match wins, so the order is the priority: focused and checked together (0xC) give
    // Checked, and a disabled button never looks pressed.
    if (theState & IsDisabled)
        return Disabled;
    if (theState & IsPressed)
        return Pressed;
    if (theState & IsCheckedState)
        return Checked;
    if (theState & HasTheFocus)
        return Focused;
    return Normal;
}

void cPictureButton::UpdateFace()
{
    QPushButton* theWidget = ButtonOf(*this);
    uint16_t theState = 0;
    if (theWidget->isDown())
        theState |= IsPressed;
    if (!IsEnabled())
        theState |= IsDisabled;
    if (theWidget->hasFocus())
        theState |= HasTheFocus;
    if (myIsChecked)
        theState |= IsCheckedState;
    // An overriding GetFrame may answer any number; holding it to 4 keeps the copy inside the
    // strip.
    const uint16_t theFrame = std::min<uint16_t>(GetFrame(theState), kFrameCount - 1);
    if (myIsFaceShown && theFrame == myShownFrame)
        return;
    myShownFrame = theFrame;
    if (!myBitmapId || !myFrames) {
        theWidget->setIcon(QIcon());
        return;
    }
    // A strip 310 pixels wide gives 62 per frame, so Focused (3) is copied from x = 186.
    const int theFrameWidth = myFrames->width() / kFrameCount;
    QPixmap theFace = QPixmap::fromImage(myFrames->copy(theFrameWidth * myShownFrame, 0, theFrameWidth, myFrames->height()));
    theWidget->setIcon(QIcon(theFace));
    theWidget->setIconSize(theFace.size());
    myIsFaceShown = true;
}
