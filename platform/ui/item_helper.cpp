/*
 * Supplies the default behaviour of list-item helpers and the painter they draw rows with.
 * cRowPainter forwards to a peer holding the QPainter, palette, row rectangle and selection flag,
 * so helpers need no Qt types. In cItemHelper, sorting builds on GetItemText, so overriding the
 * text also changes the order unless CompareItems is overridden too.
 */
#include "platform/ui/item_helper.h"

#include "platform/core/library_errors.h"
#include "platform/core/resource_store.h"
#include "platform/core/resource_templates.h"
#include "platform/ui/bitmap_peer.h"
#include "platform/ui/control_peer_p.h"
#include "platform/ui/item_helper_peer.h"

#include <QImage>
#include <QPainter>
#include <QPalette>

namespace {

QRect ToQt(const cRect& theRect)
{
    // QRect takes a width and height, not a right and bottom edge: edges 10, 20, 50, 40 become
    // QRect(10, 20, 40, 20).
    return QRect(theRect.GetLeft(), theRect.GetTop(), theRect.GetWidth(), theRect.GetHeight());
}

}   // namespace

const cRect& cRowPainter::GetRect() const
{
    return myPeer.myRect;
}

bool cRowPainter::IsSelected() const
{
    return myPeer.myIsSelected;
}

void cRowPainter::FillBackground(const cRect& theRect)
{
    myPeer.myPainter.fillRect(ToQt(theRect), myPeer.myIsSelected ? myPeer.myPalette.highlight() : myPeer.myPalette.base());
}

void cRowPainter::DrawBitmap(uint16_t theBitmapId, int32_t theX, int32_t theY)
{
    cImageResource theImage = cImageResource::LoadBitmap(theBitmapId);
    const QImage theDecoded = DecodedResourceImage(theImage.myImage);
    // An undecodable image raises an error here instead of leaving a gap in the row.
    if (theDecoded.isNull())
        throw xResourceNotLoaded(cResourceStore::Describe(cResourceStore::Bitmap, theBitmapId) + ": the image cannot be read");
    myPeer.myPainter.drawImage(QPoint(theX, theY), theDecoded);
}

void cRowPainter::DrawText(const cRect& theRect, std::string_view theText, bool theIsGrayed)
{
    // Greying picks the colour group and selection the role, so a greyed selected row uses the
    // disabled highlighted-text colour.
    QPalette::ColorGroup theGroup = theIsGrayed ? QPalette::Disabled : QPalette::Active;
    QPalette::ColorRole theRole = myPeer.myIsSelected ? QPalette::HighlightedText : QPalette::Text;
    // Save and restore keep this pen from leaking into later drawing with the shared painter.
    myPeer.myPainter.save();
    myPeer.myPainter.setPen(myPeer.myPalette.color(theGroup, theRole));
    myPeer.myPainter.drawText(ToQt(theRect), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, ToQtText(theText));
    myPeer.myPainter.restore();
}

int32_t cRowPainter::GetTextHeight() const
{
    return myPeer.myPainter.fontMetrics().height();
}

int cItemHelper::CompareItems(const cObject* theLeft, const cObject* theRight)
{
    cDynString theLeftText;
    cDynString theRightText;
    GetItemText(theLeft, theLeftText);
    GetItemText(theRight, theRightText);
    return cString::CompareText(theLeftText.View(), theRightText.View());
}

void cItemHelper::GetItemText(const cObject* theItem, cString& theText)
{
    // A null item fails the cast as well and ends up with empty text, so CompareItems can be given
    // null.
    if (auto* theString = dynamic_cast<const cString*>(theItem))
        theText = theString->View();
    else
        theText = theItem ? theItem->GetClassName() : "";
}

void cItemHelper::MeasureItem(const cObject* theItem, int32_t& theWidth, int32_t& theHeight)
{
    (void)theItem;
    theWidth = 0;
    theHeight = 0;
}

bool cItemHelper::DrawItem(const cObject* theItem, cRowPainter& thePainter)
{
    (void)theItem;
    (void)thePainter;
    return false;
}
