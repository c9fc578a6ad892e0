/*
 * Holds the fields and flag word common to items, and carries them between memory, the store and
 * the service. A new item starts busy and locked; PostCreate ends both states once the item, and
 * its secondary record if wanted, is in the store. Setters change a field and then mark the item,
 * either as a local change or as one for the service. Properties such as creator and keywords live
 * in the secondary record, stored under the same id as another part, which is locked for each
 * access. Content, protection, read and surcharge states are not stored as such but worked out
 * from the flags.
 */
#include "items/item.h"

#include "platform/frame/message_box.h"
#include "items/attribute_ids.h"
#include "items/attribute_list.h"
#include "items/item_locker.h"
#include "items/item_secondary.h"
#include "store/decompressor.h"
#include "store/global_data.h"
#include "store/linearizer.h"
#include "store/oid_translator.h"

#include <string>

namespace {

// The state marks of the setters: local state only, or fields that travel to the service.
constexpr uint16_t kLocalMark = zStorable::kChanged;
constexpr uint16_t kServiceMark = zStorable::kMarkChanged;

// A temporary id waits in the translator for the service's permanent one.
void EnterPending(const zOID& theID)
{
    if (theID.GetKind() != zOID::kTemporaryKind)
        return;
    if (zOIDTranslator* translator = GetStoreTranslator())
        translator->AddPending(theID);
}

void ShowMissingAccessor(const char* theCaption, const char* theText, uint16_t theID)
{
    cMessageBox box(nullptr, theCaption, std::string(theText) + std::to_string(theID));
    box.Run();
}

} // namespace

uint16_t zItem::GetCurrentSession() { return zGlobalData::GetConnectionCounter(); }

zItem::zItem(uint16_t theCatalog, bool theLocalOnly, uint16_t theItemType) : zStorable(theCatalog, theLocalOnly)
{
    myItemType = theItemType;
    InitNew();
}

zItem::zItem(const zOID& theID, uint16_t theItemType) : zStorable(theID)
{
    myItemType = theItemType;
    InitNew();
}

// The busy bit set here stays until PostCreate clears it, so SetBusy answers false for an item
// still being created.
void zItem::InitNew() { myFlags |= kNewItemFlags | kBusy; }

// Reads the fields in exactly the order Linearize writes them; a change to one needs the same
// change in the other. The wire form has no session and no parents, and only 16 bits of flags.
zItem::zItem(zDecompressor& theSource) : zStorable(theSource)
{
    myItemType = theSource.GetClassID();
    if (theSource.IsWireForm()) {
        // Only the low half of the flags arrives, so the bits from 16 up, the held extents among
        // them, start at zero: nothing counts as held yet.
        myFlags = theSource.ReadUShort();
        mySession = GetCurrentSession();
        SetStateFlags(kChanged, true);
    } else {
        // A busy bit in a record is damage: it is never written.
        myFlags = theSource.ReadULong() & ~uint32_t(kBusy);
        mySession = theSource.ReadUShort();
    }
    myLastPart = theSource.ReadUShort();
    theSource.ReadString(myTitle);
    myDesignID = theSource.ReadUShort();
    theSource.ReadzOID(myProduct);
    theSource.ReadTime(myLastModified);
    if (!theSource.IsWireForm())
        theSource.ReadValueList(myParents);
}

zItem::~zItem() = default;

void zItem::Linearize(zLinearizer& theLinearizer)
{
    zStorable::Linearize(theLinearizer);
    const bool wire = theLinearizer.IsWireForm();
    if (wire) {
        // The upper half of the flags describes this machine's copy and stays here; the stored
        // form below keeps all 32 bits except busy.
        theLinearizer.WriteUShort(uint16_t(myFlags));
    } else {
        theLinearizer.WriteULong(myFlags & ~uint32_t(kBusy));
        theLinearizer.WriteUShort(mySession);
    }
    theLinearizer.WriteUShort(myLastPart);
    theLinearizer.WriteString(myTitle.View());
    theLinearizer.WriteUShort(uint16_t(myDesignID));
    theLinearizer.WritezOID(myProduct);
    theLinearizer.WriteTime(myLastModified);
    if (!wire)
        theLinearizer.WriteValueList(myParents);
}

zItem* zItem::AddNew(std::unique_ptr<zItem> theItem, Secondary theSecondary)
{
    // Taken before the move, which leaves theItem empty.
    const zOID id = theItem->GetzOID();
    auto* item = static_cast<zItem*>(AddToStore(std::move(theItem)));
    EnterPending(id);
    // The item is in the store by now and is still locked when it is returned; the caller finishes
    // with PostCreate.
    if (theSecondary == Secondary::With)
        item->CreateOwnSecondary();
    return item;
}

zOID zItem::Create(Secondary theSecondary, uint16_t theCatalog, bool theLocalOnly, uint16_t theItemType)
{
    zItem* item = AddNew(std::make_unique<zItem>(theCatalog, theLocalOnly, theItemType), theSecondary);
    item->PostCreate();
    return item->GetzOID();
}

zOID zItem::Create(const zOID& theID, uint16_t theItemType)
{
    // Makes no secondary record and, unlike the other Create, enters nothing in the translator, as
    // the caller supplies the id.
    zItem* item = static_cast<zItem*>(AddToStore(std::make_unique<zItem>(theID, theItemType)));
    item->PostCreate();
    return item->GetzOID();
}

zOID zItem::CreateSecondary(const zOID& theID)
{
    AddToStore(std::make_unique<zItemSecondary>(theID))->Unlock();
    return theID;
}

uint32_t zItem::GetGrowthReserve(uint32_t) const { return IsModifiable() ? 46 : 16; }

void zItem::PostCreate()
{
    // Gives back the lock that AddToStore left on the item; clearing busy then ends the creation.
    zStorable::Unlock();
    ClearBusy();
}

void zItem::ReleaseAsNew()
{
    zStorable::ReleaseAsNew();
    myParents.Clear();
    SetStateFlags(kChanged, true);
    // Drops explicit and inherited protection with both LevelB bits, so the item starts at level 0
    // for every kind. The held extents are not touched here.
    myFlags &= ~uint32_t(kStationery | kInheritedProtection | kSubscribed | kBusy | kExplicitLevelB | kInheritedLevelB);
    myFlags |= kModifiable;
    // Uses the id the item has after the base call; one that is not temporary enters nothing.
    EnterPending(GetzOID());
}

// Looks the attribute up by id and runs its getter on this item or on its secondary record,
// whichever the descriptor names. An unknown or unregistered id, or an object the descriptor does
// not accept, gives 0 or an empty value; a registered attribute without a getter shows a message
// box.
zAttributeValue zItem::GetAttribute(uint16_t theID)
{
    const zAttributeDescriptor* descriptor = theAttributeList ? theAttributeList->GetDescriptor(theID) : nullptr;
    if (!descriptor || !descriptor->IsRegistered())
        return 0;
    zAttributeGetter getter = descriptor->GetGetter() ? descriptor->GetGetter() : &ErrorGetAccessor;
    if (descriptor->HasFlags(zAttributeDescriptor::kPrimary))
        return descriptor->Accepts(*this) ? getter(*this, theID) : zAttributeValue();
    // Tested before the locker is made, so no lock is tried for a secondary record that does not
    // exist or is not held.
    if (!HasSecondary() || !HasFlag(kSecondaryHeld))
        return 0;
    zItemLocker record(GetzOID(), kSecondaryIndex);
    return record && descriptor->Accepts(*record.GetPtr()) ? getter(*record.GetPtr(), theID) : zAttributeValue();
}

void zItem::SetAttribute(zAttributeValue theValue, uint16_t theID)
{
    const zAttributeDescriptor* descriptor = theAttributeList ? theAttributeList->GetDescriptor(theID) : nullptr;
    if (!descriptor || !descriptor->IsRegistered())
        return;
    zAttributeSetter setter = descriptor->GetSetter() ? descriptor->GetSetter() : &ErrorSetAccessor;
    if (descriptor->HasFlags(zAttributeDescriptor::kPrimary)) {
        if (descriptor->Accepts(*this))
            setter(*this, theID, theValue);
        return;
    }
    // No held test as in GetAttribute: if the record cannot be locked, the value is dropped
    // without a message.
    zItemLocker record(GetzOID(), kSecondaryIndex);
    if (record && descriptor->Accepts(*record.GetPtr()))
        setter(*record.GetPtr(), theID, theValue);
}

zAttributeValue zItem::GetSecondaryProperty(uint16_t theID)
{
    if (!HasSecondary() || !HasFlag(kSecondaryHeld))
        return 0;
    zItemLocker record(GetzOID(), kSecondaryIndex);
    auto* secondary = record.GetPtrAs<zItemSecondary>();
    return secondary ? secondary->GetProperty(theID) : zAttributeValue();
}

void zItem::SetSecondaryProperty(zAttributeValue theValue, uint16_t theID)
{
    // Without a secondary record the value is dropped silently; callers get no sign of it.
    zItemLocker record(GetzOID(), kSecondaryIndex);
    if (auto* secondary = record.GetPtrAs<zItemSecondary>())
        secondary->SetProperty(theValue, theID);
}

zProperty* zItem::FindSecondaryProperty(uint16_t theID)
{
    zItemLocker record(GetzOID(), kSecondaryIndex);
    auto* secondary = record.GetPtrAs<zItemSecondary>();
    return secondary ? secondary->FindProperty(theID) : nullptr;
}

zAttributeValue zItem::ErrorGetAccessor(zStorable&, uint16_t theID)
{
    ShowMissingAccessor("zItem::ErrorGetAccessor", "No GetAccessor for attribute: ", theID);
    return 0;
}

void zItem::ErrorSetAccessor(zStorable&, uint16_t theID, zAttributeValue)
{
    ShowMissingAccessor("zItem::ErrorSetAccessor", "No SetAccessor for attribute: ", theID);
}

void zItem::SetTitle(std::string_view theTitle)
{
    myTitle = theTitle;
    // Marks the item even when the title is the same, unlike the flag setters that go through
    // SetFlagPair.
    SetStateFlags(kServiceMark, true);
}

void zItem::SetLastModified(const cTimeStamp& theTime)
{
    myLastModified = theTime;
    SetStateFlags(kServiceMark, true);
}

void zItem::Touch() { SetLastModified(cTimeStamp::Now()); }

void zItem::SetDesignID(int32_t theDesign)
{
    myDesignID = theDesign;
    SetStateFlags(kServiceMark, true);
}

void zItem::SetProduct(const zOID& theProduct)
{
    myProduct = theProduct;
    SetStateFlags(kServiceMark, true);
}

uint16_t zItem::AdoptProduct(const zOID& theOther)
{
    zItemLocker other(theOther);
    // An item keeps the product it already has; only a null one is replaced.
    if (const zItem* item = other.GetPtrAs<zItem>(); item && myProduct.IsNull())
        SetProduct(item->GetProduct());
    // The same answer in every case, so it does not tell whether a product was taken over.
    return 2;
}

uint32_t zItem::GetCreator()
{
    zItemLocker record(GetzOID(), kSecondaryIndex);
    const auto* secondary = record.GetPtrAs<zItemSecondary>();
    // 0 also stands for a secondary record that could not be locked.
    return secondary ? secondary->GetCreatorValue() : 0;
}

const cDynString* zItem::GetKeywords()
{
    zItemLocker record(GetzOID(), kSecondaryIndex);
    auto* secondary = record.GetPtrAs<zItemSecondary>();
    return secondary ? secondary->GetKeywords() : nullptr;
}

void zItem::SetKeywords(std::string_view theKeywords)
{
    zItemLocker record(GetzOID(), kSecondaryIndex);
    if (auto* secondary = record.GetPtrAs<zItemSecondary>())
        secondary->SetKeywords(theKeywords);
}

zAttributeValue zItem::GetChildren() { return GetSecondaryProperty(aidChildren); }

const cDynString& zItem::GetChildNameSingular() const
{
    static const cDynString theName("item");
    return theName;
}

const cDynString& zItem::GetChildNamePlural() const
{
    static const cDynString theName("items");
    return theName;
}

const cDynString& zItem::GetKindName() const
{
    static const cDynString theName("Item");
    return theName;
}

uint16_t zItem::GetIconWithAvailability()
{
    // Being connected is enough to count as available; offline, the content must be held here.
    const bool available = IsConnected() || IsContentHeld();
    uint16_t offset = 0;
    if (IsSubscribed())
        offset = available ? kIconSubscribed : kIconSubscribedNotAvailable;
    else if (!available)
        offset = kIconNotAvailable;
    // The offset is added to the item's own icon id, so each icon needs its variants at the same
    // distances; 0 is the plain, available one.
    return uint16_t(GetIconID() + offset);
}

uint16_t zItem::GetReadState()
{
    // Unread children win over the item's own state: 2 is answered even when the item itself is
    // unread.
    if (HasUnreadChildren())
        return 2;
    return IsUnread() ? 1 : 0;
}

bool zItem::IsUnread()
{
    // An item with neither explicit nor inherited protection never counts as unread, whatever its
    // read bit says. Inherited level 3 is enough to qualify.
    return (GetProtectionLevel(0) != 0 || GetProtectionLevel(1) != 0) && !HasFlag(kRead);
}

void zItem::ChangeFlags(uint32_t theBits, bool theOn)
{
    // Changes the bits without marking the item; a caller that wants the change stored sets the
    // state itself.
    myFlags = theOn ? (myFlags | theBits) : (myFlags & ~theBits);
}

void zItem::ClearContentHeld(uint16_t theExtent)
{
    // The shift binds before the mask: extent 0x80 becomes 0x800000, the position from which
    // GetReplicateFlags reads it back.
    const uint32_t bit = uint32_t(theExtent) << 16 & kHeldExtents;
    if (!HasFlag(bit))
        return;
    ChangeFlags(bit, false);
    SetStateFlags(kChanged, true);
}

void zItem::SetFlagPair(bool theCurrent, bool theOn, uint32_t theBits, uint16_t theMark)
{
    // Compares with the state the caller passes in, not with theBits, so an unchanged value leaves
    // the item unmarked and causes no needless store.
    if (theCurrent == theOn)
        return;
    ChangeFlags(theBits, theOn);
    SetStateFlags(theMark, true);
}

void zItem::SetSubscribed(bool theOn) { SetFlagPair(IsSubscribed(), theOn, kSubscribed, kLocalMark); }

void zItem::SetExplicitLevelB(bool theOn) { SetFlagPair(IsExplicitLevelB(), theOn, kExplicitLevelB, kLocalMark); }

void zItem::SetInheritedLevelB(bool theOn) { SetFlagPair(IsInheritedLevelB(), theOn, kInheritedLevelB, kLocalMark); }

void zItem::SetExplicitProtectionFlag(bool theOn)
{
    // Writes the same bit as SetSubscribed: subscription and explicit protection are one flag.
    SetFlagPair(IsExplicitProtection(), theOn, kSubscribed, kLocalMark);
}

// Switching off takes an item from level 2 to 0; clearing the protection bit alone would leave
// LevelB set, which GetProtectionLevel reports as 3.
void zItem::SetInheritedProtectionFlag(bool theOn)
{
    // Level 3 (LevelB alone) cannot outlive the protection it halves.
    SetFlagPair(IsInheritedProtection(), theOn, theOn ? kInheritedProtection : kInheritedProtection | kInheritedLevelB,
                kLocalMark);
}

void zItem::SetForceFilePods(bool theOn)
{
    // Marks before it compares: an unchanged value marks the item too.
    SetStateFlags(kServiceMark, true);
    if (IsForceFilePods() != theOn)
        ChangeFlags(kFilePodsNotForced, !theOn);
}

void zItem::SetModifiable(bool theOn) { SetFlagPair(IsModifiable(), theOn, kModifiable, kLocalMark); }

// Production and stationery carry the service mark, while the modifiable bit above is marked as a
// local change only.
void zItem::SetInProduction(bool theOn) { SetFlagPair(IsInProduction(), theOn, kInProduction, kServiceMark); }

void zItem::SetStationery(bool theOn) { SetFlagPair(IsStationery(), theOn, kStationery, kServiceMark); }

// Test and set in one: true means the caller now owns the busy state and must end it with
// ClearBusy. No change is marked, as the bit is never written to a record.
bool zItem::SetBusy()
{
    if (IsBusy())
        return false;
    ChangeFlags(kBusy, true);
    return true;
}

void zItem::ClearBusy() { ChangeFlags(kBusy, false); }

uint16_t zItem::GetReplicateFlags() const
{
    // Bit 22 is the busy bit, not an extent: 0x40 is ORed in, never added, so a busy item does
    // not report extents it lacks.
    return uint16_t(((myFlags >> 16) & 0xF80) | 0x40);
}

uint16_t zItem::AdjustForFilePods(uint16_t theFlags) const
{
    // Asking for 0x80 brings 0x800 along when file pods are forced: 0x280 becomes 0xA80. Without
    // 0x80 the request stays as it is.
    if (IsForceFilePods() && (theFlags & 0x80))
        theFlags |= 0x800;
    return theFlags;
}

uint16_t zItem::GetMissingContent(uint16_t theRequested) const
{
    const uint16_t requested = AdjustForFilePods(theRequested);
    // The content kinds sit two bits lower in the flag word than the matching request bits.
    uint16_t existing = uint16_t((myFlags & kContentKinds) << 2);
    if (HasSecondary())
        existing |= 0x80;
    // Missing means asked for, existing and not held. With 0x2C0 asked, 0x280 existing and 0xC0
    // held, 0x200 is left. What the item does not have is never reported as missing, even if it
    // was asked for.
    return uint16_t(requested & existing & ~GetReplicateFlags());
}

// GetReplicateFlags always reports 0x40, so what decides is 0x80 and 0x200, plus 0x800 with forced
// file pods. An item with none of these counts as held.
bool zItem::IsContentHeld() const { return GetMissingContent(0x2C0) == 0; }

uint16_t zItem::GetSurchargeState()
{
    const int16_t surcharge = GetSurcharge(2);
    if (surcharge == 0)
        return 0;
    // Tested before protection and content, so a surcharge of -1 gives 3 even for an item already
    // held.
    if (surcharge == -1)
        return 3;
    // 2 means the item is explicitly protected or its content is already here, 1 that neither is
    // so.
    return (IsExplicitProtection() || IsContentHeld()) ? 2 : 1;
}

uint16_t zItem::GetProtectionLevel(uint16_t theKind)
{
    switch (theKind) {
    case 0:
        if (!IsExplicitProtection())
            return 0;
        return IsExplicitLevelB() ? 2 : 1;
    case 1:
        if (IsInheritedProtection())
            return IsInheritedLevelB() ? 2 : 1;
        // LevelB without the inherited protection bit is a level of its own, 3, which has no
        // counterpart in kind 0.
        return IsInheritedLevelB() ? 3 : 0;
    case 2:
        // Explicit protection wins; the inherited level is computed only when there is none.
        return IsExplicitProtection() ? GetProtectionLevel(0) : ComputeInheritedProtection();
    default:
        return 0;
    }
}

bool zItem::CanEdit() const
{
    if (!IsModifiable())
        return false;
    // A modifiable item whose id is not of the local kind, a temporary one for instance, can be
    // edited only if it came from the service.
    return GetzOID().GetKind() == zOID::kLocalKind || HasState(kFromService);
}

bool zItem::CanReplicate() const { return IsConnected(); }

// An item in no folder answers a default zOID; with several parents, the first in the list counts.
zOID zItem::GetFirstParent() const { return myParents.GetCount() ? myParents.Get(0) : zOID(); }
