/*
 * Chooses and draws the picture of a row's cell. GetValue turns the row into a number, GetBitmap
 * turns the number into a bitmap that is loaded on first use, and Paint draws it at the cell's top
 * left corner. Most subclasses replace just GetValue. The two-picture cells need ConstructPane to
 * read their resource ids before GetBitmap can find anything.
 */
#include "browsers/icon_cell.h"

#include "browsers/browser_keys_p.h"
#include "browsers/browser_row.h"
#include "items/attribute_ids.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/device_context.h"

using namespace zBrowserKeys;

zVWCIcon::~zVWCIcon() = default;

int32_t zVWCIcon::GetValue(zBrowserRow&)
{
    int32_t value = 0;
    GetInheritedLongOrDefault(zBDKey(kRESID), value, 0);
    return value;
}

const cBitmap* zVWCIcon::LoadBitmap(std::unique_ptr<cBitmap>& theSlot, uint16_t theId)
{
    // Id 0 means no picture. A failed load is swallowed and leaves the slot empty, so the caller
    // gets null and the next call tries again.
    if (!theSlot && theId != 0) {
        try {
            theSlot = cBitmap::FromResource(theId);
        } catch (...) {
            theSlot.reset();
        }
    }
    return theSlot.get();
}

const cBitmap* zVWCIcon::GetBitmap(zBrowserRow& theRow)
{
    const uint16_t id = uint16_t(GetValue(theRow));
    if (auto found = myCache.find(id); found != myCache.end())
        return found->second.get();
    std::unique_ptr<cBitmap> bitmap;
    // Only a loaded bitmap enters the cache, so a cache hit is never null.
    if (!LoadBitmap(bitmap, id))
        return nullptr;
    return myCache.emplace(id, std::move(bitmap)).first->second.get();
}

bool zVWCIcon::HitTest(zBrowserRow& theRow, uint16_t theFlags, uint16_t* theAction, uint16_t* theDragFlag)
{
    // The base chooses the action, but its drag flag is then overwritten with 1.
    const bool repaint = zVWCell::HitTest(theRow, theFlags, theAction, theDragFlag);
    *theDragFlag = 1;
    return repaint;
}

void zVWCIcon::Paint(cDeviceContext& theDC, zBrowserRow& theRow, const cRect&)
{
    if (const cBitmap* bitmap = GetBitmap(theRow))
        theDC.DrawBitmap(*bitmap, GetCellRect().GetLeft(), GetCellRect().GetTop(), SRCCOPY);
}

zVWCBooleanIcon::~zVWCBooleanIcon() = default;

void zVWCBooleanIcon::ConstructPane()
{
    zVWCell::ConstructPane();
    int32_t id = 0;
    LookupOwnLongOrDefault(zBDKey(kTRUERESID), id, 0, 0);
    myTrueId = uint16_t(id);
    id = 0;
    LookupOwnLongOrDefault(zBDKey(kFALSERESID), id, 0, 0);
    myFalseId = uint16_t(id);
}

bool zVWCBooleanIcon::IsValid() const
{
    // While the cell is being built its ids may still be unread, so two zeros pass. Afterwards one
    // id is enough, for a cell that shows a picture for just one of its values.
    return zVWCIcon::IsValid() && (IsState(VW_BEING_BUILT_STATE) || myTrueId != 0 || myFalseId != 0);
}

const cBitmap* zVWCBooleanIcon::GetBitmap(zBrowserRow& theRow)
{
    switch (uint16_t(GetValue(theRow))) {
    case 0:
        return LoadBitmap(myFalseBitmap, myFalseId);
    case 1:
        return LoadBitmap(myTrueBitmap, myTrueId);
    default:
        return nullptr;
    }
}

int32_t zVWCTrashCan::GetValue(zBrowserRow& theRow)
{
    return theRow.IsRemoved() ? 1 : 0;
}

int32_t zVWCUnread::GetValue(zBrowserRow& theRow)
{
    int32_t state = 0;
    // An expanded discussion has its state read from aidDiscussionRead; a row that is not expanded
    // goes through the RESID lookup of zVWCIcon::GetValue.
    if (theRow.GetExpansionState() == zBrowserRow::kExpanded) {
        if (!theRow.IsDiscussionFolder())
            return 2;
        state = GetRowAttribute(theRow, aidDiscussionRead);
    } else {
        state = zVWCBooleanIcon::GetValue(theRow);
    }
    return state == 1 ? 0 : state == 2 ? 1 : 2;
}

int32_t zVWCCheckMark::GetValue(zBrowserRow& theRow)
{
    return GetRowAttribute(theRow, aidSubscribed);
}

void zVWCKnob::ConstructPane()
{
    zVWCBooleanIcon::ConstructPane();
    uint16_t count = 47;
    GetInheritedUShortOrDefault(zBDKey(kCHILDCOUNTATTRIBUTE), count, 47);
    myCountAttribute = count;
    // Sent after the bitmap ids and the count attribute are set, so a receiver finds the knob
    // complete.
    zVWView::HandleCommand(kCmdKnobBuilt, this, 1);
}

int32_t zVWCKnob::GetValue(zBrowserRow& theRow)
{
    // The expansion state itself picks the bitmap, so a state numbered other than 0 or 1 draws
    // nothing.
    return theRow.GetExpansionState();
}

bool zVWCKnob::IsKnobShown(const zBrowserRow& theRow) const
{
    if (myCountAttribute == aidNumChildren)
        return true;
    if (!theRow.IsDiscussionFolder())
        return true;
    // A discussion at the top or in an ordinary folder keeps its knob; a discussion whose parent
    // row is a discussion loses it.
    const zBrowserRow* parent = theRow.GetParent();
    return !parent || !parent->IsDiscussionFolder();
}

bool zVWCKnob::HitTest(zBrowserRow& theRow, uint16_t, uint16_t* theAction, uint16_t*)
{
    // A hidden knob, like a row neither collapsed nor expanded, leaves the caller's action
    // unchanged. The values 1 and 2 are kExpand and kCollapse of zGridRowViewer.
    if (!IsKnobShown(theRow))
        return false;
    if (theRow.GetExpansionState() == zBrowserRow::kCollapsed)
        *theAction = 1;
    else if (theRow.GetExpansionState() == zBrowserRow::kExpanded)
        *theAction = 2;
    return false;
}

void zVWCKnob::Paint(cDeviceContext& theDC, zBrowserRow& theRow, const cRect& theRowRect)
{
    // Same test as in HitTest, so a knob that is not drawn takes no press either.
    if (IsKnobShown(theRow))
        zVWCIcon::Paint(theDC, theRow, theRowRect);
}
