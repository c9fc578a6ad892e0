/*
 * Gives a link viewer its target, icon and text from the design, filling what the design leaves
 * out from a link attribute of the viewed item or from the target itself. Construction runs
 * TakeLinkFromDesign first and BuildPane second, so the fields are settled before the pane is
 * built. The attribute is read during that step and is not kept afterwards.
 */
#include "itemviewers/link_attribute_viewer.h"

#include "bookdesign/bd_elem.h"
#include "documents/link_attribute.h"
#include "items/attribute_ids.h"
#include "items/attribute_list.h"
#include "items/holder.h"
#include "items/item.h"
#include "items/item_locker.h"

#include <memory>

namespace {

constexpr uint16_t kTITLE = 294, kRESID = 306, kZOIDPROP = 352;

// The link attribute that an attribute-bound ZOIDPROP of theElement names in theContext's item;
// null when the key is not bound, the attribute is of another type or the item has none.
std::unique_ptr<zLinkAttribute> BoundLinkAttribute(const zBDElem* theElement, const zItemHolder* theContext)
{
    const zBDKeyValue* value = theElement ? theElement->FindKeyValue(zBDKey(kZOIDPROP)) : nullptr;
    // Only a flagged key binds to an attribute; an unflagged ZOIDPROP gives no attribute here.
    if (!value || !value->GetKey().IsFlagged() || !theContext || !theAttributeList)
        return nullptr;
    const auto attribute = uint16_t(value->GetWord().GetULong());
    if (theAttributeList->GetValueType(attribute) != zLinkAttribute::kValueType)
        return nullptr;
    zItemLocker locker(theContext->GetzOID());
    auto* item = locker.GetPtrAs<zItem>();
    // TakeObject hands over an owned object, so the result outlives the locker.
    return item ? item->GetAttribute(attribute).TakeObject<zLinkAttribute>() : nullptr;
}

}   // namespace

zVWLinkAttrib::~zVWLinkAttrib()
{
    SetState(VW_PANE_CONSTRUCTED_STATE, false);
}

void zVWLinkAttrib::TakeLinkFromDesign()
{
    std::unique_ptr<zOID> target;
    if (GetzOID(zBDKey(kZOIDPROP), target) && target)
        myTarget = *target;
    const std::unique_ptr<zLinkAttribute> attribute = BoundLinkAttribute(GetElement(), GetPropertyContext());
    int32_t resource = 0;
    // A RESID of 0 counts as none given, and the attribute's icon is used; with no attribute
    // either, the icon is 0.
    if (GetLong(zBDKey(kRESID), resource) && resource != 0)
        SetTargetIconID(uint16_t(resource));
    else
        SetTargetIconID(attribute ? attribute->GetIconID() : 0);

    std::unique_ptr<cDynString> title;
    // The first source that applies wins: design title, non-empty attribute title, the available
    // target's own title, then a fixed text for a null or an unavailable target.
    if (GetString(zBDKey(kTITLE), title) && title) {
        myText = *title;
    } else if (attribute && !attribute->GetTitle()->View().empty()) {
        myText = *attribute->GetTitle();
    } else if (IsTargetAvailable()) {
        zItemLocker locker(myTarget);
        auto* item = locker.GetPtrAs<zItem>();
        myText = item ? item->GetTitle() : cDynString(kNotAvailableText);
    } else if (myTarget.IsNull()) {
        myText = cDynString(kClearedText);
    } else {
        myText = cDynString(kNotAvailableText);
    }
}

void zVWLinkAttrib::ConstructPane()
{
    TakeLinkFromDesign();
    BuildPane();
}
