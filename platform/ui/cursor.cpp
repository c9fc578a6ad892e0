/*
 * Shows cursors over the whole program through Qt's override cursor and remembers the number of
 * the one shown. SetCursor replaces an existing override instead of stacking another on it. The
 * wait guard saves the number and sets it again at the end.
 */
#include "platform/ui/cursor.h"

#include "platform/core/library_errors.h"
#include "platform/core/resource_store.h"
#include "platform/core/resource_templates.h"
#include "platform/ui/application_peer.h"
#include "platform/ui/bitmap_peer.h"
#include "platform/ui/win_constants.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QPixmap>

namespace {

uint16_t theCurrentCursor = kCursorNormal;

QCursor MakeCursor(uint16_t theId)
{
    if (theId == kCursorWait)
        return QCursor(Qt::WaitCursor);
    cImageResource theImage = cImageResource::LoadCursor(theId);
    const QImage theDecoded = DecodedResourceImage(theImage.myImage);
    if (theDecoded.isNull())
        throw xResourceNotLoaded(cResourceStore::Describe(cResourceStore::Cursor, theId) + ": the image cannot be read");
    return QCursor(QPixmap::fromImage(theDecoded), theImage.myHotSpotX, theImage.myHotSpotY);
}

}   // namespace

cCursor::cCursor(uint16_t theId) : myId(theId)
{
    if (theId != kCursorNormal && theId != kCursorWait)
        cImageResource::LoadCursor(theId);   // missing: the resource error, now
}

void cCursor::Set() const
{
    SetCursor(myId);
}

void cCursor::SetCursor(uint16_t theId)
{
    cApplicationPeer::EnsureQtApplication();
    // The normal cursor means no override, so the whole stack is popped. Otherwise the top entry
    // is replaced, or one is pushed if there is none. MakeCursor may throw, and it does so before
    // the override and theCurrentCursor change.
    if (theId == kCursorNormal) {
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    } else if (QApplication::overrideCursor()) {
        QApplication::changeOverrideCursor(MakeCursor(theId));
    } else {
        QApplication::setOverrideCursor(MakeCursor(theId));
    }
    theCurrentCursor = theId;
}

uint16_t cCursor::GetCurrent()
{
    return theCurrentCursor;
}

cWaitCursor::cWaitCursor() : myPrevious(cCursor::GetCurrent())
{
    cCursor::SetCursor(kCursorWait);
}

cWaitCursor::~cWaitCursor()
{
    // An exception leaving a destructor would end the program.
    try {
        cCursor::SetCursor(myPrevious);
    } catch (...) {
        cCursor::SetCursor(kCursorNormal);   // a cursor resource that went away: the normal one
    }
}
