/*
 * The recording and its state live in cPicturePeer; these methods query or reset them, and Draw
 * leaves the replay to the device context.
 */
#include "platform/ui/picture.h"

#include "platform/ui/device_context.h"
#include "platform/ui/picture_peer.h"

cPicture::cPicture() : myPeer(std::make_unique<cPicturePeer>()) {}

cPicture::~cPicture() = default;

bool cPicture::IsValid() const
{
    return myPeer->myIsValid;
}

bool cPicture::IsRecording() const
{
    return myPeer->myUsers > 0;
}

void cPicture::Draw(cDeviceContext& theDC, int32_t theX, int32_t theY) const
{
    theDC.DrawPicture(*this, theX, theY);
}

cRect cPicture::GetBounds() const
{
    if (!IsValid())
        return cRect();
    QRect theBox = myPeer->myPicture.boundingRect();
    // The right and bottom edges come from the size, because QRect::right() is x + width - 1.
    return cRect(theBox.x(), theBox.y(), theBox.x() + theBox.width(), theBox.y() + theBox.height());
}

void cPicture::Clear()
{
    // While recording is in progress, the QPicture must stay in place.
    if (IsRecording())
        return;
    myPeer->myPicture = QPicture();
    myPeer->myIsValid = false;
    myComments.clear();
}
