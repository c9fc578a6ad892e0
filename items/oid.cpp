/*
 * Carries out what an id can do beyond plain value arithmetic: ask the object cache about its
 * parts, delete them, turn temporary ids into permanent ones, and hand out new local ids. The
 * queries and deletions go through the cache's table and answer false, zero or nothing when there
 * is no table. The removal methods build on DeletePartFromStore and keep the item's record of held
 * content in step with what is gone. New ids come from one counter, to be seeded before the first
 * is made.
 */
#include "items/oid.h"

#include "platform/core/clock.h"
#include "items/item.h"
#include "items/item_locker.h"
#include "store/object_cache.h"
#include "store/oid_translator.h"
#include "store/pod.h"

#include <array>
#include <cstdio>

namespace {

// Shared by local-only and temporary ids. An id takes only the low 24 bits, so numbers repeat
// after the counter has run through them, and NewLocalzOID has to test each candidate.
uint32_t theLocalCounter = 0;

// The size must match the number of rows: a spare element would hold a null name, which
// FindWellKnownzOID would then compare against.
const std::array<zWellKnownzOID, 34> kWellKnown = {{
    {"TOPZOID", kTopzOID},
    {"BOOKDESIGNS", kBookDesignsFolderzOID},
    {"INBOXFOLDERZOID", kInboxFolderzOID},
    {"MAILTOPFOLDERZOID", kMailTopFolderzOID},
    {"MAILDRAFTSFOLDERZOID", kMailDraftsFolderzOID},
    {"MAILOUTGOINGFOLDERZOID", kMailOutgoingFolderzOID},
    {"MAILSENTFOLDERZOID", kMailSentFolderzOID},
    {"DOWNLOADSFOLDERZOID", kDownloadsFolderzOID},
    {"PERSONALADDRESSBOOKZOID", kPersonalAddressBookzOID},
    {"LIST", kListFolderzOID},
    {"ARCHIVE", kArchiveFolderzOID},
    {"CUSTOM", kCustomFolderzOID},
    {"DESKTOP", kDesktopzOID},
    {"QUERYMANAGERS", kQueryManagersFolderzOID},
    {"DOCTESTFOLDER", kDocTestFolderzOID},
    {"SYSTEMDATAFOLDER", kSystemDataFolderzOID},
    {"TRANSLATOR", kTranslatorzOID},
    {"REMOVELIST", kRemoveListzOID},
    {"GLOBALDATA", kGlobalDatazOID},
    {"EXTENDEDATTRIBUTELIST", kExtendedAttributeListzOID},
    {"SUPERFOLDER", kSuperFolderzOID},
    {"QUERYMANAGERFOLDER", kQueryManagerFolderzOID},
    {"DEFAULTQUERYMANAGER", kDefaultQueryManagerzOID},
    {"CHANNELCHANGERZOID", kChannelChangerzOID},
    {"PRODUCTIONAREAFOLDER", kProductionAreaFolderzOID},
    {"TASKMANAGER", kTaskManagerzOID},
    {"SYSTEMTASKMANAGERZOID", kSystemTaskManagerzOID},
    {"CHECKMAILTASKZOID", kCheckMailTaskzOID},
    {"MEMBERDIRECTORYSERFZOID", kMemberDirectorySerfzOID},
    {"SERFFOLDER", kSerfFolderzOID},
    {"GLOBALNULLZOID", kGlobalNullzOID},
    {"DDROOT", kDDRootzOID},
    {"DDMASTERATTRIBUTES", kDDMasterAttributeszOID},
    {"DDEXTENDEDATTRIBUTES", kDDExtendedAttributeszOID},
}};

} // namespace

cDynString zOID::FormatHex() const
{
    // Eight two-digit groups and seven blanks make 23 characters, plus the terminator. The inbox
    // folder id, local number 2 in catalog 4101 (0x1005), reads "10 05 FF FF FE 00 00 02".
    char text[24];
    std::snprintf(text, sizeof text, "%02X %02X %02X %02X %02X %02X %02X %02X", myBytes[7], myBytes[6],
                  myBytes[5], myBytes[4], myBytes[3], myBytes[2], myBytes[1], myBytes[0]);
    return cDynString(text);
}

bool zOID::Translate()
{
    const zOIDTranslator* translator = GetStoreTranslator();
    return translator && translator->Translate(*this);
}

bool zOID::IsSameObject(zOID& theOther)
{
    // Both ids may be changed for the caller, which is why neither is const. A temporary id that
    // has no translation yet stays as it is and equals only the same temporary id.
    if (GetKind() == kTemporaryKind)
        Translate();
    if (theOther.GetKind() == kTemporaryKind)
        theOther.Translate();
    return *this == theOther;
}

bool zOID::IsAvailable(uint16_t thePart) const { return IsInStore(thePart); }

bool zOID::IsInStore(uint16_t thePart) const
{
    zHashTable* table = zHashTable::GetTable();
    return table && table->IsInStore(*this, thePart);
}

uint32_t zOID::GetLockCount(uint16_t thePart) const
{
    zHashTable* table = zHashTable::GetTable();
    return table ? table->GetLockCount(*this, thePart) : 0;
}

uint32_t zOID::GetReferenceCount(uint16_t thePart) const
{
    zHashTable* table = zHashTable::GetTable();
    return table ? table->GetState(*this, thePart) : 0;
}

bool zOID::IsInUse(uint16_t theFlags) const
{
    // Either a lock or a reference is enough. With flags 0xC0 a use of either part answers true;
    // nonzero flags without 0x40 and 0x80 answer false.
    auto isUsed = [this](uint16_t part) { return GetLockCount(part) + GetReferenceCount(part) != 0; };
    if (theFlags == 0)
        return isUsed(kPrimaryIndex);
    return ((theFlags & 0x40) && isUsed(kPrimaryIndex)) || ((theFlags & 0x80) && isUsed(kSecondaryIndex));
}

namespace {

// The content kinds an item records as held, in the order a content pod clears them.
constexpr uint16_t kPodContentKinds[] = {0x200, 0x800, 0x400, 0x100};
constexpr uint16_t kKeepItem = 0x40;
// The same bit serves as a keep flag in PurgeContent and as the content bit that the item records
// for its secondary record.
constexpr uint16_t kKeepSecondary = 0x80;

} // namespace

void zOID::DeletePartFromStore(uint16_t thePart) const
{
    if (zHashTable* table = zHashTable::GetTable())
        table->DeletePart(*this, thePart);
}

void zOID::DeleteFromStore(Removal theRemoval) const
{
    // Part 0 must be lockable, since it tells how far the pods reach; otherwise nothing is
    // deleted, not even the secondary record.
    zItemLocker locker(*this, kPrimaryIndex);
    if (!locker)
        return;
    // A part 0 that is no item records no pods.
    auto* item = locker.GetPtrAs<zItem>();
    const uint16_t last = item ? item->GetLastPart() : zItem::kNewLastPart;
    // The counter is wider than a part number: with a last part of 0xFFFF a 16-bit counter would
    // wrap to 0 and the loop would never end.
    for (uint32_t part = kFirstPodIndex; part <= last; ++part)
        DeletePartFromStore(uint16_t(part));
    if (theRemoval == Removal::WithItem) {
        // Called while the item is still locked, with its pods already gone. The item pointer must
        // not be used after the unlock below.
        if (item)
            item->BeforeDelete();
        // The entry goes with the part: the lock is let go first.
        locker.Unlock();
        DeletePartFromStore(kPrimaryIndex);
        DeletePartFromStore(kSecondaryIndex);
        return;
    }
    DeletePartFromStore(kSecondaryIndex);
    if (item)
        for (uint16_t content : {uint16_t(kKeepSecondary), uint16_t(0x200), uint16_t(0x400), uint16_t(0x100), uint16_t(0x800)})
            item->ClearContentHeld(content);
}

void zOID::DeletePod(uint16_t thePart) const
{
    // The flags are copied out so that the pod's lock ends with the inner block, before the part
    // is deleted.
    uint16_t flags = 0;
    {
        zItemLocker pod(*this, thePart);
        auto* stored = pod.GetPtrAs<zPod>();
        if (!stored)
            return;
        flags = stored->GetFlags();
    }
    if (flags & zPod::kSetsOwnerContent) {
        zItemLocker owner(*this, kPrimaryIndex);
        auto* item = owner.GetPtrAs<zItem>();
        if (!item)
            return;
        // Only the first matching kind is cleared, so the order of the table matters: flags 0x1300
        // clear 0x200 and leave 0x100 recorded.
        for (uint16_t content : kPodContentKinds) {
            if (flags & content) {
                item->ClearContentHeld(content);
                break;
            }
        }
    }
    DeletePartFromStore(thePart);
}

void zOID::PurgeContent(uint16_t theKeep) const
{
    // Keep 0 removes the item and everything under it, and so does 0x80 alone, because a secondary
    // record is not kept without its item. Keep 0x40 strips the item of its content. A value such
    // as 0x240 goes on to the selective pass below.
    if (!(theKeep & kKeepItem) || theKeep == kKeepItem) {
        DeleteFromStore((theKeep & kKeepItem) ? Removal::ContentOnly : Removal::WithItem);
        return;
    }
    zItemLocker locker(*this, kPrimaryIndex);
    auto* item = locker.GetPtrAs<zItem>();
    if (!item)
        return;
    for (uint32_t part = kFirstPodIndex; part <= item->GetLastPart(); ++part) {
        // Starts as true so that a part which cannot be read as a pod is left in place. With keep
        // 0x240 a pod of kind 0x200 stays and one of kind 0x100 goes.
        bool isKept = true;
        {
            zItemLocker pod(*this, uint16_t(part));
            if (auto* stored = pod.GetPtrAs<zPod>())
                isKept = (stored->GetFlags() & zPod::kKindBits & theKeep) != 0;
        }
        if (!isKept)
            DeletePartFromStore(uint16_t(part));
    }
    if (!(theKeep & kKeepSecondary)) {
        DeletePartFromStore(kSecondaryIndex);
        item->ClearContentHeld(kKeepSecondary);
    }
    // The item's record follows the keep mask rather than the pods found, so a kind that had no
    // pod is cleared as well.
    for (uint16_t content : {uint16_t(0x200), uint16_t(0x400), uint16_t(0x100), uint16_t(0x800)})
        if (!(theKeep & content))
            item->ClearContentHeld(content);
}

zOID zOID::NewLocalzOID(uint16_t theCatalog, bool theLocalOnly)
{
    for (;;) {
        // The well-known ids keep the local numbers 0-99, also once the counter has passed 24 bits.
        if (theLocalOnly && (theLocalCounter & 0xFFFFFF) < kFirstLocalNumber)
            theLocalCounter = (theLocalCounter & ~0xFFFFFFu) + kFirstLocalNumber;
        // Counting before use means that a local-only id made with the counter at 0 gets number
        // 101: the floor lifts it to 100 first. The id is not reserved, but the advanced counter
        // keeps the next call from starting at the same number.
        ++theLocalCounter;
        zOID id(theCatalog, theLocalOnly ? kLocalOrigin : kTemporaryOrigin, theLocalCounter);
        // A temporary id the translator still has pending counts as taken too.
        const zOIDTranslator* translator = GetStoreTranslator();
        if (!id.IsInStore(kPrimaryIndex) && !(translator && translator->IsPending(id)))
            return id;
    }
}

void SeedLocalzOIDCounter()
{
    const cClock::TimeFields now = cClock::GetTimeFields();
    SeedLocalzOIDCounter(now.myHours, now.myMinutes, now.myMilliseconds);
}

void SeedLocalzOIDCounter(uint16_t t1, uint16_t t2, uint16_t t3)
{
    // For t1 = 10, t2 = 30, t3 = 500: t3 * t1 is 0x1388 and the low byte of t3 * t2 is 0x98, so
    // low is 0x1388 | 0x9800 = 0x9B88. With high = 300 & 0xFF = 0x2C the counter becomes 0x2C9B88.
    const uint32_t low = (uint16_t(t3 * t1) | ((uint32_t(uint16_t(t3 * t2)) & 0xFF) << 8)) & 0xFFFF;
    const uint32_t high = uint32_t(uint16_t(t2 * t1)) & 0xFF;
    theLocalCounter = low | (high << 16);
}

uint32_t GetLocalzOIDCounter() { return theLocalCounter; }

// The value counts as already used: the next id tried takes the number after it.
void SetLocalzOIDCounter(uint32_t theValue) { theLocalCounter = theValue; }

std::span<const zWellKnownzOID> GetWellKnownzOIDs() { return kWellKnown; }

const zOID* FindWellKnownzOID(std::string_view theName)
{
    // The pointer answered leads into the constant table, so it stays valid for the whole run and
    // must not be freed.
    for (const auto& known : kWellKnown)
        if (theName == known.myName)
            return &known.myID;
    return nullptr;
}
