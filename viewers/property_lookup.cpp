/*
 * Finds design properties by widening the search step by step: a key on an element itself, then in
 * a style, then, for ResolveBDElemProperty, through the viewer's inherited lookup. Styles are
 * found by number in a design item that must be locked while they are read, so a style pointer is
 * good only while that item stays locked.
 */
#include "viewers/property_lookup.h"

#include "bookdesign/bd_elem.h"
#include "bookdesign/bd_exceptions.h"
#include "bookdesign/bd_item.h"
#include "bookdesign/consistency.h"
#include "items/item_locker.h"
#include "platform/ui/show_message.h"
#include "viewers/view.h"

#include <cstdio>

namespace {

constexpr uint16_t kSTYLE = 297;

// The named style of theDesign's item, or null; the locker keeps the item while its style is read.
const zBDElem* FindStyleInDesign(const zBookDesignID& theDesign, uint32_t theStyleNumber, zItemLocker& theLocker)
{
    if (theDesign.IsNull())
        return nullptr;
    // The lock is taken in the caller's locker, as one local to this function would let go of the
    // item on return.
    theLocker.Lock(theDesign.GetzOID());
    const auto* item = theLocker.GetPtrAs<zBDItem>();
    return item ? item->FindStyle(theStyleNumber & ~uint32_t(zBDKey::kFlagBit)) : nullptr;
}

}   // namespace

const zBDKeyValue* FindKeyValueInElementOrStyle(const zVWView& theViewer, zBDKey theKey)
{
    if (const zBDElem* element = theViewer.GetElement())
        if (const zBDKeyValue* found = element->FindKeyValue(theKey))
            return found;
    if (const zBDElem* style = theViewer.GetStyle())
        return style->FindKeyValue(theKey);
    return nullptr;
}

const zBDKeyValue* FindKeyValueInNamedStyle(zVWView& theViewer, zBDKey theKey, uint32_t theStyleNumber)
{
    const zBDElem* style = zVWView::FindNamedStyle(theViewer.GetDesignItemViewer(), theStyleNumber);
    // The search ends at the first design that has the style, whether or not that style has the
    // key.
    return style ? style->FindKeyValue(theKey) : nullptr;
}

int ResolveBDElemProperty(const zBDElem& theElement, zBDKey theKey, zBDValue& theValue, zVWView* theViewer,
                          const zBookDesignID* theDesign)
{
    const zBDKeyValue* found = theElement.FindKeyValue(theKey);
    // Declared outside the if so that the design item stays locked until found has been converted
    // below.
    zItemLocker designLocker;
    if (!found) {
        zVWView* itemViewer = theViewer ? theViewer->GetDesignItemViewer() : nullptr;
        // A design passed in takes precedence; with neither a design nor an item viewer the id is
        // null and FindStyleInDesign finds nothing.
        zBookDesignID design = theDesign ? *theDesign : (itemViewer ? itemViewer->GetBookDesignID() : zBookDesignID());
        if (const zBDKeyValue* styleKey = theElement.FindKeyValue(zBDKey(kSTYLE))) {
            const uint32_t number = styleKey->GetValue().Get().GetUShort();
            const zBDElem* style = FindStyleInDesign(design, number, designLocker);
            // Without the design (or the style in it) the section design of the viewer's item
            // viewer may still have it; without a viewer there is nowhere else to look.
            if (!style && itemViewer)
                style = zVWView::FindNamedStyle(itemViewer, number);
            if (style)
                found = style->FindKeyValue(theKey);
        }
    }
    if (found) {
        try {
            theValue = found->GetValue(nullptr);
            return 1;
        } catch (xBDGeneral& error) {
            ReportNonFatalBDException(error);
            // The failure is final: the viewer's inherited lookup is not tried for a key that was
            // found but could not be converted.
            return 0;
        }
    }
    if (theViewer)
        return theViewer->LookupProperty(theKey, theValue, true, false, 0, zVWView::ElementFirst, 0);
    return 0;
}

void ReportNonFatalBDException(xBDGeneral& theException)
{
    if (theException.GetSpareWord() != 0)
        return;
    char text[128];
    std::snprintf(text, sizeof text, "## Non-fatal Book Design Exception Thrown: %p\n",
                  static_cast<const void*>(&theException));
    MessageBox(text, "Warning!", 0);
    // Marked on the exception itself, so a second report of the same object returns at the top.
    theException.SetSpareWord(1);
}
