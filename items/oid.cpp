#include "items/oid.h"

#include "platform/core/clock.h"
#include "store/object_cache.h"
#include "store/oid_translator.h"

#include <array>
#include <cstdio>

namespace {

uint32_t theLocalCounter = 0;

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
    auto isUsed = [this](uint16_t part) { return GetLockCount(part) + GetReferenceCount(part) != 0; };
    if (theFlags == 0)
        return isUsed(kPrimaryIndex);
    return ((theFlags & 0x40) && isUsed(kPrimaryIndex)) || ((theFlags & 0x80) && isUsed(kSecondaryIndex));
}

zOID zOID::NewLocalzOID(uint16_t theCatalog, bool theLocalOnly)
{
    for (;;) {
        // The well-known ids keep the local numbers 0-99, also once the counter has passed 24 bits.
        if (theLocalOnly && (theLocalCounter & 0xFFFFFF) < kFirstLocalNumber)
            theLocalCounter = (theLocalCounter & ~0xFFFFFFu) + kFirstLocalNumber;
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
    const uint32_t low = (uint16_t(t3 * t1) | ((uint32_t(uint16_t(t3 * t2)) & 0xFF) << 8)) & 0xFFFF;
    const uint32_t high = uint32_t(uint16_t(t2 * t1)) & 0xFF;
    theLocalCounter = low | (high << 16);
}

uint32_t GetLocalzOIDCounter() { return theLocalCounter; }

void SetLocalzOIDCounter(uint32_t theValue) { theLocalCounter = theValue; }

std::span<const zWellKnownzOID> GetWellKnownzOIDs() { return kWellKnown; }

const zOID* FindWellKnownzOID(std::string_view theName)
{
    for (const auto& known : kWellKnown)
        if (theName == known.myName)
            return &known.myID;
    return nullptr;
}
