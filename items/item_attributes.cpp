// zItem's rows of the attribute table and their accessors. Each accessor calls the item's virtual
// operation, so a subclass changes an attribute by overriding the operation.

#include "items/item.h"

#include "platform/core/string.h"
#include "items/attribute_ids.h"
#include "items/attribute_list.h"
#include "items/item_secondary.h"

namespace {

using Type = zAttributeDescriptor::ValueType;

// The cast is unchecked, so these accessors may only be called with an object that really is a
// zItem or a subclass of it; any other storable would be misread as one.
zItem& ItemOf(zStorable& theObject) { return static_cast<zItem&>(theObject); }

// The operation answers a reference, and the attribute value gets the address of the object it
// refers to. A reader should use it while the item is held and before the attribute is set again.
// The other getters below that take an address work the same way.
zAttributeValue GetTitle(zStorable& o, uint16_t) { return &ItemOf(o).GetTitle(); }
void SetTitle(zStorable& o, uint16_t, zAttributeValue v) { ItemOf(o).SetTitle(AttributeText(v)); }
zAttributeValue GetLastModified(zStorable& o, uint16_t) { return &ItemOf(o).GetLastModified(); }
zAttributeValue GetzOID(zStorable& o, uint16_t) { return &ItemOf(o).GetzOID(); }
zAttributeValue GetProduct(zStorable& o, uint16_t) { return &ItemOf(o).GetProduct(); }
void SetProduct(zStorable& o, uint16_t, zAttributeValue v)
{
    // A value holding a null pointer is accepted and sets a default-constructed zOID, so the
    // dereference below never meets null.
    const zOID* id = v.GetPointer<const zOID>();
    ItemOf(o).SetProduct(id ? *id : zOID());
}
// Here the operation's own result is passed on: a new iterator that the reader of the attribute
// must release, or null. Branches answers the same unless a subclass overrides GetBranches.
zAttributeValue GetChildren(zStorable& o, uint16_t) { return ItemOf(o).GetChildren(); }
zAttributeValue GetChildCount(zStorable& o, uint16_t) { return ItemOf(o).GetChildCount(); }
zAttributeValue GetBranches(zStorable& o, uint16_t) { return ItemOf(o).GetBranches(); }
zAttributeValue GetBranchCount(zStorable& o, uint16_t) { return ItemOf(o).GetBranchCount(); }
zAttributeValue GetSingular(zStorable& o, uint16_t) { return &ItemOf(o).GetChildNameSingular(); }
zAttributeValue GetPlural(zStorable& o, uint16_t) { return &ItemOf(o).GetChildNamePlural(); }
zAttributeValue GetItemType(zStorable& o, uint16_t) { return ItemOf(o).GetItemType(); }
zAttributeValue GetKindName(zStorable& o, uint16_t) { return &ItemOf(o).GetKindName(); }
// Availability and subscription are added to the base icon here: a plain item with base 11379
// shows 11427 when not available, 11476 when subscribed and 11524 when both. GetBaseIcon below
// leaves the offset out.
zAttributeValue GetIcon(zStorable& o, uint16_t) { return ItemOf(o).GetIconWithAvailability(); }
zAttributeValue GetBaseIcon(zStorable& o, uint16_t) { return ItemOf(o).GetIconID(); }
// Only the low 16 bits are answered, as in the stored form, while the setter passes on the whole
// long. A design set as 0x12345 therefore reads back as 0x2345, and -1 as 65535.
zAttributeValue GetDesign(zStorable& o, uint16_t) { return uint16_t(ItemOf(o).GetDesignID()); }
void SetDesign(zStorable& o, uint16_t, zAttributeValue v) { ItemOf(o).SetDesignID(v.GetLong()); }
// The number runs against the attribute's name "Is Read": 0 means read, 1 unread and 2 unread
// children, so it must not be tested as a boolean.
zAttributeValue GetReadState(zStorable& o, uint16_t) { return ItemOf(o).GetReadState(); }
zAttributeValue GetSurchargeState(zStorable& o, uint16_t) { return ItemOf(o).GetSurchargeState(); }

// The flag pairs: a getter and a setter per operation pair.
template <bool (zItem::*Get)() const>
zAttributeValue GetFlag(zStorable& o, uint16_t) { return (ItemOf(o).*Get)(); }
// The operation is a template argument, so each instance is a plain function with the signature
// the table needs. The call through the member pointer is still virtual and reaches a subclass's
// override.
template <void (zItem::*Set)(bool)>
void SetFlag(zStorable& o, uint16_t, zAttributeValue v) { (ItemOf(o).*Set)(v.IsTrue()); }

using Row = zAttributeList::Row;

// Writing an attribute that has this setter brings up the message box naming its id and leaves the
// item unchanged.
constexpr zAttributeSetter kReadOnly = &zItem::ErrorSetAccessor;

// Several ids share accessors: Title and RealTitle, The zOID and Real zOID, Icon ID and Real Icon
// ID. Subscribed and Explicit Protection have separate operations, but in zItem both read bit
// 0x00080000, so setting one shows in the other. FreeDownload and Dynamic read false and ignore
// writes until a subclass overrides their operations.
const Row kRows[] = {
    {aidTitle, "Title", Type::kText, 0, GetTitle, SetTitle},
    {aidRealTitle, "RealTitle", Type::kText, 0, GetTitle, SetTitle},
    {aidLastModifiedDate, "LastModifiedDate", Type::kDateTime, 0, GetLastModified, kReadOnly},
    {aidTheZOID, "The zOID", Type::kzOID, 0, GetzOID, kReadOnly},
    {aidRealzOID, "Real zOID", Type::kzOID, 0, GetzOID, kReadOnly},
    {aidProduct, "The Product", Type::kzOID, 0, GetProduct, SetProduct},
    {aidChildren, "Children", Type::kzOIDList, 0, GetChildren, kReadOnly},
    {aidNumChildren, "Number of Children", Type::kInteger, 0, GetChildCount, kReadOnly},
    {aidBranches, "Branches", Type::kzOIDList, 0, GetBranches, kReadOnly},
    {aidNumBranches, "Number of Branches", Type::kInteger, 0, GetBranchCount, kReadOnly},
    {aidChildNameSingular, "Child Name Singular", Type::kText, 0, GetSingular, kReadOnly},
    {aidChildNamePlural, "Child Name Plural", Type::kText, 0, GetPlural, kReadOnly},
    {aidType, "Item Type", Type::kCode, 0, GetItemType, kReadOnly},
    {aidTypeName, "Item Type Name", Type::kText, 0, GetKindName, kReadOnly},
    {aidIconID, "Icon ID", Type::kInteger, 0, GetIcon, kReadOnly},
    {aidBaseIconID, "Base Icon ID", Type::kInteger, 0, GetBaseIcon, kReadOnly},
    {aidRealIconID, "Real Icon ID", Type::kInteger, 0, GetIcon, kReadOnly},
    {aidDesignID, "aidDesignID", Type::kInteger, 0, GetDesign, SetDesign},
    {aidForceFilePods, "Force File Pods", Type::kBoolean, 0, GetFlag<&zItem::IsForceFilePods>,
     SetFlag<&zItem::SetForceFilePods>},
    {aidRead, "Is Read", Type::kInteger, 0, GetReadState, kReadOnly},
    {aidSubscribed, "Subscribed", Type::kBoolean, 0, GetFlag<&zItem::IsSubscribed>, SetFlag<&zItem::SetSubscribed>},
    {aidExplicitProtection, "Explicit Protection", Type::kBoolean, 0, GetFlag<&zItem::IsExplicitProtection>,
     SetFlag<&zItem::SetExplicitProtectionFlag>},
    {aidInheritedProtection, "Inherited Protection", Type::kBoolean, 0, GetFlag<&zItem::IsInheritedProtection>,
     SetFlag<&zItem::SetInheritedProtectionFlag>},
    {aidExplicitProtectionLevelB, "Explicit Protection LevelB", Type::kBoolean, 0, GetFlag<&zItem::IsExplicitLevelB>,
     SetFlag<&zItem::SetExplicitLevelB>},
    {aidInheritedProtectionLevelB, "Inherited Protection LevelB", Type::kBoolean, 0,
     GetFlag<&zItem::IsInheritedLevelB>, SetFlag<&zItem::SetInheritedLevelB>},
    {aidStationery, "Stationery", Type::kBoolean, 0, GetFlag<&zItem::IsStationery>, SetFlag<&zItem::SetStationery>},
    {aidFreeDownload, "FreeDownload", Type::kBoolean, 0, GetFlag<&zItem::IsFreeDownload>,
     SetFlag<&zItem::SetFreeDownload>},
    {aidInProduction, "InProduction", Type::kBoolean, 0, GetFlag<&zItem::IsInProduction>, kReadOnly},
    {aidModifiable, "Modifiable", Type::kBoolean, 0, GetFlag<&zItem::IsModifiable>, kReadOnly},
    {aidDynamic, "Dynamic", Type::kBoolean, 0, GetFlag<&zItem::IsDynamic>, SetFlag<&zItem::SetDynamic>},
    {aidSurchargeState, "Surcharge State", Type::kInteger, 0, GetSurchargeState, kReadOnly},
    {aidCreator, "Creator", Type::kNumber, zAttributeList::OnSecondary, &zItemSecondary::CreatorGetter, kReadOnly},
    {aidKeywords, "Keywords", Type::kText, 2, &zItemSecondary::PropertyGetter, &zItemSecondary::PropertySetter},
};

} // namespace

// Must run before zItem's attributes are used by id, since an unregistered id reads 0 and drops
// writes without any message.
void zItem::RegisterAttributes()
{
    // Both classes are named because the rows mix two kinds of accessors: Creator and Keywords use
    // those of zItemSecondary, the rest work on the zItem itself.
    zAttributeList::RegisterRows(kRows, &IsAccessorClass<zItem>, &IsAccessorClass<zItemSecondary>);
}
