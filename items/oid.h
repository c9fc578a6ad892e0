#pragma once
// zOID: the 8-byte id of everything the system stores or exchanges with the service, a plain value
// compared bit for bit. Its bytes in memory are its linearized form (two little-endian halves).
//
//   bytes 0-3  object number (kinds 1, 2);   bytes 0-2 object number (kinds 3, 4, 5)
//   bytes 3-5  origin id, 24 bits (kinds 3-5: 0xFFFFFF temporary, 0xFFFFFE local-only)
//   bytes 4-5  origin id, 16 bits (kind 2);  byte 4 extra id byte, byte 5 = 0 (kind 1)
//   bytes 6-7  catalog id (DBCatID): 4101 main, 4105 book designs, 4107 queries, 4111 task lists
//
// zSOID names one stored part of an object: the zOID and a 16-bit part number (0 the object,
// 1 its secondary record, 3 and up its pods).

#include "platform/core/dyn_string.h"

#include <compare>
#include <cstdint>
#include <span>
#include <string_view>

class zOID {
public:
    // The kinds, decided from the bytes in the order null, 1, 2, 4, 5, 3.
    enum Kind : uint16_t {
        kNullKind = 0,
        kServiceKind = 1,     // no origin id: service objects and well-known service folders
        kOrigin16Kind = 2,    // 32-bit number, 16-bit origin
        kOrigin24Kind = 3,    // 24-bit number, 24-bit origin
        kTemporaryKind = 4,   // made locally, renumbered by the service later
        kLocalKind = 5,       // local-only: the service never sees it
    };
    static constexpr uint32_t kTemporaryOrigin = 0xFFFFFF;
    static constexpr uint32_t kLocalOrigin = 0xFFFFFE;
    // Local-only numbers start above this, leaving 0..99 to the well-known ids.
    static constexpr uint32_t kFirstLocalNumber = 100;

    constexpr zOID() : myBytes{} {}
    // Kind 1 from five id bytes (b0 least significant) and the catalog id.
    constexpr zOID(uint16_t theCatalog, uint8_t b4, uint8_t b3, uint8_t b2, uint8_t b1, uint8_t b0)
        : myBytes{b0, b1, b2, b3, b4, 0, uint8_t(theCatalog), uint8_t(theCatalog >> 8)} {}
    // From the catalog, a 32-bit origin id (its kind decides the layout) and the object number.
    constexpr zOID(uint16_t theCatalog, uint32_t theOrigin, uint32_t theNumber) : myBytes{}
    {
        uint16_t kind = KindOfOriginID(theOrigin);
        // An origin that classifies as temporary is stored as the temporary origin itself, so
        // that the id built is of the kind its origin was classified as.
        if (kind == kTemporaryKind)
            theOrigin = kTemporaryOrigin;
        myBytes[6] = uint8_t(theCatalog);
        myBytes[7] = uint8_t(theCatalog >> 8);
        SetObjectNumber(theNumber, kind);
        SetOriginID(theOrigin, kind);
    }
    // Kind 1: the 32-bit number in bytes 0-3 and the catalog id.
    constexpr zOID(uint32_t theNumber, uint16_t theCatalog)
        : myBytes{uint8_t(theNumber), uint8_t(theNumber >> 8), uint8_t(theNumber >> 16),
                  uint8_t(theNumber >> 24), 0, 0, uint8_t(theCatalog), uint8_t(theCatalog >> 8)} {}
    // From the two 32-bit halves: bytes 0-3, then bytes 4-7.
    static constexpr zOID FromHalves(uint32_t theFirst, uint32_t theSecond)
    {
        zOID id;
        id.SetHalves(theFirst, theSecond);
        return id;
    }
    static constexpr zOID Local(uint16_t theCatalog, uint32_t theNumber) { return zOID(theCatalog, kLocalOrigin, theNumber); }

    constexpr uint32_t GetFirstHalf() const { return Read32(0); }
    constexpr uint32_t GetSecondHalf() const { return Read32(4); }
    constexpr void SetHalves(uint32_t theFirst, uint32_t theSecond)
    {
        for (int i = 0; i < 4; ++i) {
            myBytes[i] = uint8_t(theFirst >> (8 * i));
            myBytes[4 + i] = uint8_t(theSecond >> (8 * i));
        }
    }
    constexpr uint8_t GetByte(int theIndex) const { return myBytes[theIndex]; }
    const uint8_t* GetBytes() const { return myBytes; }

    constexpr bool IsNull() const { return GetFirstHalf() == 0 && GetSecondHalf() == 0; }
    constexpr void Clear() { SetHalves(0, 0); }

    constexpr uint16_t GetKind() const
    {
        if (IsNull())
            return kNullKind;
        if (myBytes[5] == 0)
            return kServiceKind;
        if (myBytes[5] <= 0x7F)
            return kOrigin16Kind;
        if (myBytes[3] == 0xFF && myBytes[4] == 0xFF && myBytes[5] == 0xFF)
            return kTemporaryKind;
        if (myBytes[3] == 0xFE && myBytes[4] == 0xFF && myBytes[5] == 0xFF)
            return kLocalKind;
        return kOrigin24Kind;
    }
    static constexpr uint16_t KindOfOriginID(uint32_t theOrigin)
    {
        if (theOrigin == 0)
            return kServiceKind;
        if (theOrigin >= 0x100 && theOrigin <= 0x7FFF)
            return kOrigin16Kind;
        if (theOrigin >= 0x800100 && theOrigin <= 0xFFFFFD)
            return kOrigin24Kind;
        if (theOrigin == kLocalOrigin)
            return kLocalKind;
        return kTemporaryKind;
    }

    constexpr uint32_t GetObjectNumber() const
    {
        uint32_t number = Read32(0);
        return GetKind() <= kOrigin16Kind ? number : (number & 0xFFFFFF);
    }
    // Bytes 0-2 from the low 24 bits; byte 3 too for the 32-bit numbers of kinds 1 and 2.
    constexpr void SetObjectNumber(uint32_t theNumber, uint16_t theKind)
    {
        myBytes[0] = uint8_t(theNumber);
        myBytes[1] = uint8_t(theNumber >> 8);
        myBytes[2] = uint8_t(theNumber >> 16);
        if (theKind == kServiceKind || theKind == kOrigin16Kind)
            myBytes[3] = uint8_t(theNumber >> 24);
    }
    // Number + 1 within the id's own kind, so a 24-bit number wraps within 24 bits.
    constexpr void IncrementNumber() { SetObjectNumber(GetObjectNumber() + 1, GetKind()); }

    constexpr uint16_t GetDBCatID() const { return uint16_t(myBytes[6] | (myBytes[7] << 8)); }
    constexpr uint16_t GetType() const { return GetDBCatID(); }
    constexpr void AddDBCatID(uint16_t theValue)
    {
        myBytes[6] |= uint8_t(theValue);
        myBytes[7] |= uint8_t(theValue >> 8);
    }
    constexpr uint32_t GetOriginID() const
    {
        switch (GetKind()) {
        case kOrigin16Kind:
            return uint32_t(myBytes[4] | (myBytes[5] << 8));
        case kOrigin24Kind:
        case kTemporaryKind:
        case kLocalKind:
            return uint32_t(myBytes[3] | (myBytes[4] << 8) | (myBytes[5] << 16));
        default:
            return 0;
        }
    }
    constexpr void SetOriginID(uint32_t theOrigin, uint16_t theKind)
    {
        switch (theKind) {
        case kServiceKind:
            myBytes[5] = 0;
            break;
        case kOrigin16Kind:
            myBytes[4] = uint8_t(theOrigin);
            myBytes[5] = uint8_t(theOrigin >> 8);
            break;
        case kOrigin24Kind:
        case kTemporaryKind:
        case kLocalKind:
            myBytes[3] |= uint8_t(theOrigin);
            myBytes[4] |= uint8_t(theOrigin >> 8);
            myBytes[5] |= uint8_t(theOrigin >> 16);
            break;
        default:
            break;
        }
    }
    constexpr uint16_t GetLowWord() const { return uint16_t(myBytes[0] | (myBytes[1] << 8)); }

    // Bytes 7 down to 0 as "%02X" groups with single blanks between: 23 characters.
    cDynString FormatHex() const;
    // The object cache's bucket of a part, 0..127.
    constexpr uint8_t GetHashBucket(uint16_t thePart) const
    {
        uint16_t w = uint16_t(GetLowWord() ^ uint16_t(myBytes[4] | (myBytes[5] << 8)));
        uint8_t h = uint8_t((uint8_t(thePart << 4) + (w & 0xFF)) ^ (w >> 8));
        return uint8_t(h & 0x7F);
    }

    // Replaces a temporary id in place by the permanent id that the store's translator learned;
    // answers whether it did.
    bool Translate();
    // Equality after temporary ids on either side were translated in place.
    bool IsSameObject(zOID& theOther);

    // The object store's view of a part of this object.
    bool IsAvailable(uint16_t thePart = 0) const;   // cached and not a placeholder, or stored
    bool IsInStore(uint16_t thePart = 0) const;
    uint32_t GetLockCount(uint16_t thePart = 0) const;
    uint32_t GetReferenceCount(uint16_t thePart = 0) const;
    // Flags 0: part 0 locked or held. Otherwise 0x40 asks about part 0 and 0x80 about part 1.
    bool IsInUse(uint16_t theFlags = 0) const;

    // Deleting parts from the store; each does nothing for a part that is not stored.
    // What DeleteFromStore takes: the item's content parts only, or the item too.
    enum class Removal : uint8_t { ContentOnly, WithItem };
    // Drops the part from the cache and removes its key and record (a pod's file too).
    void DeletePartFromStore(uint16_t thePart) const;
    // The pods (parts 3 to the item's last part), then with WithItem the item itself, then the
    // secondary record. ContentOnly keeps the item and clears the content it records as held.
    void DeleteFromStore(Removal theRemoval) const;
    // One pod; a content pod (flag 0x1000) first clears its kind's content bit on the item, and is
    // left alone when the item is absent.
    void DeletePod(uint16_t thePart) const;
    // Removes what theKeep does not name: 0x40 keeps the item, 0x80 its secondary record, and the
    // pod kinds 0x100-0x800 the pods of those kinds. Without 0x40, or with 0x40 alone, this is
    // DeleteFromStore.
    void PurgeContent(uint16_t theKeep) const;

    // A new id for a new local object: kind 5 when local only, else a temporary kind-4 id.
    static zOID NewLocalzOID(uint16_t theCatalog, bool theLocalOnly);

    friend constexpr bool operator==(const zOID& a, const zOID& b)
    {
        return a.GetFirstHalf() == b.GetFirstHalf() && a.GetSecondHalf() == b.GetSecondHalf();
    }
    // By the first half, then the second, both unsigned.
    friend constexpr std::strong_ordering operator<=>(const zOID& a, const zOID& b)
    {
        if (auto c = a.GetFirstHalf() <=> b.GetFirstHalf(); c != 0)
            return c;
        return a.GetSecondHalf() <=> b.GetSecondHalf();
    }

private:
    constexpr uint32_t Read32(int theAt) const
    {
        return uint32_t(myBytes[theAt]) | uint32_t(myBytes[theAt + 1]) << 8 |
               uint32_t(myBytes[theAt + 2]) << 16 | uint32_t(myBytes[theAt + 3]) << 24;
    }

    uint8_t myBytes[8];
};

struct zSOID {
    zOID myzOID;
    uint16_t myPart = 0;

    friend constexpr bool operator==(const zSOID&, const zSOID&) = default;
    friend constexpr auto operator<=>(const zSOID&, const zSOID&) = default;
};

// Part numbers under one zOID.
inline constexpr uint16_t kPrimaryIndex = 0;
inline constexpr uint16_t kSecondaryIndex = 1;
inline constexpr uint16_t kFirstPodIndex = 3;

// The local number counter: seeded when the store opens from three 16-bit clock fields,
// t1, t2, t3: bits 0-15 = (t3 * t1) | ((t3 * t2) & 0xFF) << 8, bits 16-23 = (t2 * t1) & 0xFF.
void SeedLocalzOIDCounter();
void SeedLocalzOIDCounter(uint16_t t1, uint16_t t2, uint16_t t3);
uint32_t GetLocalzOIDCounter();
void SetLocalzOIDCounter(uint32_t theValue);

// The well-known ids, fixed for the whole run. Local ones are of kind 5, the service's of kind 1.
inline constexpr zOID kNullzOID{};
inline constexpr zOID kTopzOID = zOID::Local(4101, 0);
inline constexpr zOID kBookDesignsFolderzOID = zOID::Local(4101, 1);
inline constexpr zOID kInboxFolderzOID = zOID::Local(4101, 2);
inline constexpr zOID kMailTopFolderzOID = zOID::Local(4101, 3);
inline constexpr zOID kMailDraftsFolderzOID = zOID::Local(4101, 4);
inline constexpr zOID kMailOutgoingFolderzOID = zOID::Local(4101, 5);
inline constexpr zOID kMailSentFolderzOID = zOID::Local(4101, 6);
inline constexpr zOID kDownloadsFolderzOID = zOID::Local(4101, 7);
inline constexpr zOID kPersonalAddressBookzOID = zOID::Local(4101, 8);
inline constexpr zOID kListFolderzOID = zOID::Local(4101, 9);
inline constexpr zOID kArchiveFolderzOID = zOID::Local(4101, 10);
inline constexpr zOID kCustomFolderzOID = zOID::Local(4101, 11);
inline constexpr zOID kDesktopzOID = zOID::Local(4101, 12);
inline constexpr zOID kQueryManagersFolderzOID = zOID::Local(4101, 13);
inline constexpr zOID kDocTestFolderzOID = zOID::Local(4101, 14);
inline constexpr zOID kSystemDataFolderzOID = zOID::Local(4101, 15);
inline constexpr zOID kBookDesignRequestzOID = zOID::Local(4101, 16);
// The book designs fetch the pictures their metafile elements name into the Graphics Folder, under
// a request context for that folder: the two names are one object, by design.
inline constexpr zOID kGraphicsFolderzOID = kBookDesignRequestzOID;
inline constexpr zOID kLocalMarkerzOID = zOID::Local(0, 0);
inline constexpr zOID kTranslatorzOID = zOID::Local(0, 1);
inline constexpr zOID kRemoveListzOID = zOID::Local(0, 2);
inline constexpr zOID kGlobalDatazOID = zOID::Local(0, 3);
inline constexpr zOID kEndPositionzOID = zOID::Local(0, 4);
inline constexpr zOID kExtendedAttributeListzOID = zOID::Local(0, 5);
inline constexpr zOID kSuperFolderzOID{4101, 0, 0, 0, 0, 1};
inline constexpr zOID kQueryManagerFolderzOID{4101, 0, 0, 0, 0, 12};
inline constexpr zOID kDefaultQueryManagerzOID{4107, 0, 0, 0, 0, 0};
inline constexpr zOID kChannelChangerzOID{4101, 0, 0, 0, 0, 2};
inline constexpr zOID kProductionAreaFolderzOID{4101, 0, 0, 0, 0, 23};
inline constexpr zOID kTaskManagerzOID = zOID::Local(4111, 0);
inline constexpr zOID kSystemTaskManagerzOID = zOID::Local(4111, 1);
inline constexpr zOID kCheckMailTaskzOID = zOID::Local(4111, 2);
inline constexpr zOID kMemberDirectorySerfzOID{4101, 0, 0, 0, 0, 26};
inline constexpr zOID kSerfFolderzOID{4101, 0, 0, 0, 0, 19};
inline constexpr zOID kGlobalNullzOID{0, 0, 0, 0, 0, 1};   // sent in place of kEndPositionzOID
inline constexpr zOID kDDRootzOID{4101, 0, 0, 0, 0, 15};
inline constexpr zOID kDDMasterAttributeszOID{4101, 0, 0, 0, 0, 16};
inline constexpr zOID kDDExtendedAttributeszOID{4101, 0, 0, 0, 0, 17};

// The names under which book designs address the well-known ids ("TOPZOID", "INBOXFOLDERZOID" ...).
struct zWellKnownzOID {
    const char* myName;
    zOID myID;
};
std::span<const zWellKnownzOID> GetWellKnownzOIDs();
// Null when no well-known id has that name; names compare exactly.
const zOID* FindWellKnownzOID(std::string_view theName);
