/*
 * Checks the eight-byte object id from its raw bytes up to its use as a key in the store. The
 * first tests work on plain values: text form, kind, origin, number, order and hash bucket. A
 * table of well-known ids is then compared in both directions with the names the program can look
 * up. The last tests draw new local ids from a counter shared by the whole process, so they set it
 * before drawing, and they use a scoped object cache wherever the answer depends on what is
 * stored.
 */
#include "items/oid.h"

#include "items/item_locker.h"
#include "tests/fixtures/client/test_storable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(zOID, FormatsItsBytesFromSevenDownToZero)
{
    // Byte 7 is printed first. Catalog 4101 is 0x1005 and fills bytes 7 and 6, the local origin FF
    // FF FE fills bytes 5 to 3, and the number 2 is left with bytes 2 to 0.
    EXPECT_EQ(zOID::Local(4101, 2).FormatHex(), "10 05 FF FF FE 00 00 02");
    EXPECT_EQ(kNullzOID.FormatHex(), "00 00 00 00 00 00 00 00");
}

TEST(zOID, KindComesFromTheBytesInTheirOrder)
{
    // The first half holds bytes 0 to 3 and the second bytes 4 to 7, lowest byte first, so the 7F
    // in 0x00007F00 is byte 5. The rows sit at the borders between kinds: byte 5 at 00, 01, 7F and
    // 80, and the two patterns in bytes 3 to 5 that take precedence over the plain 24-bit origin.
    struct Case {
        const char* myName;
        zOID myID;
        uint16_t myKind;
    } cases[] = {
        {"null", zOID(), zOID::kNullKind},
        {"only the catalog set", zOID(4107, 0, 0, 0, 0, 0), zOID::kServiceKind},
        {"byte 5 zero", zOID::FromHalves(0xFFFFFFFF, 0xFFFF00FF), zOID::kServiceKind},
        {"byte 5 = 0x01", zOID::FromHalves(5, 0x00000100), zOID::kOrigin16Kind},
        {"byte 5 = 0x7F", zOID::FromHalves(5, 0x00007F00), zOID::kOrigin16Kind},
        {"bytes 3-5 FF FF FF", zOID::FromHalves(0xFF000005, 0x0000FFFF), zOID::kTemporaryKind},
        {"bytes 3-5 FE FF FF", zOID::FromHalves(0xFE000005, 0x0000FFFF), zOID::kLocalKind},
        {"byte 5 = 0x80", zOID::FromHalves(0x01000005, 0x00008000), zOID::kOrigin24Kind},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.myName);
        EXPECT_EQ(c.myID.GetKind(), c.myKind);
    }
}

TEST(zOID, ConstructorsPlaceNumberOriginAndCatalog)
{
    // The number comes first here and the catalog second, the reverse of the longer constructors.
    // The cast makes the catalog argument the 16-bit type.
    const zOID service(123456u, uint16_t(4105));
    EXPECT_EQ(service.GetKind(), zOID::kServiceKind);
    EXPECT_EQ(service.GetObjectNumber(), 123456u);
    EXPECT_EQ(service.GetDBCatID(), 4105);

    // The five values fill bytes 4 down to 0. Byte 5 is not among them and stays zero.
    const zOID fiveBytes(4101, 0x44, 0x33, 0x22, 0x11, 0x00);
    EXPECT_EQ(fiveBytes.FormatHex(), "10 05 00 44 33 22 11 00");

    const zOID origin16(4101, 0x1234, 0x01020304);
    EXPECT_EQ(origin16.GetKind(), zOID::kOrigin16Kind);
    EXPECT_EQ(origin16.GetOriginID(), 0x1234u);
    EXPECT_EQ(origin16.GetObjectNumber(), 0x01020304u);

    // A 24-bit origin takes bytes 5 to 3, which leaves 24 bits for the number, where the 16-bit
    // origin above leaves 32.
    const zOID origin24(4101, 0x812345, 0x00ABCDEF);
    EXPECT_EQ(origin24.GetKind(), zOID::kOrigin24Kind);
    EXPECT_EQ(origin24.GetOriginID(), 0x812345u);
    EXPECT_EQ(origin24.GetObjectNumber(), 0x00ABCDEFu);
}

// Kind-1 numbers are 32 bits, but byte 3 used to be written for kind 2 only.
TEST(zOID, KindOneKeepsAllThirtyTwoBitsOfItsNumber)
{
    zOID id(4101, 0u, 0x12345678u);
    EXPECT_EQ(id.GetKind(), zOID::kServiceKind);
    EXPECT_EQ(id.GetObjectNumber(), 0x12345678u);
    // The largest number that fits three bytes: adding one must carry into byte 3, giving
    // 0x01000000 and not zero.
    zOID next(0x00FFFFFFu, uint16_t(4101));
    next.IncrementNumber();
    EXPECT_EQ(next.GetObjectNumber(), 0x01000000u);
}

// An origin that classifies as temporary but is not 0xFFFFFF used to make an id of kind 1 or 3.
TEST(zOID, AnOriginClassifiedTemporaryMakesATemporaryId)
{
    // Written as a 16-bit origin, 0x50 would leave byte 5 zero and the id would read back as a
    // service id. 0x1000000 does not fit 24 bits at all.
    for (uint32_t origin : {0x50u, 0x800050u, 0x1000000u, 0xFFFFFFu}) {
        SCOPED_TRACE(origin);
        const zOID id(4101, origin, 7);
        EXPECT_EQ(zOID::KindOfOriginID(origin), zOID::kTemporaryKind);
        EXPECT_EQ(id.GetKind(), zOID::kTemporaryKind);
        // The origin passed in is not kept; the id reads back with the one temporary origin.
        EXPECT_EQ(id.GetOriginID(), zOID::kTemporaryOrigin);
    }
}

TEST(zOID, IncrementWrapsWithinTheKind)
{
    // The number is at its 24-bit limit. A carry into byte 3 would turn the origin FF FF FE into
    // FF FF FF and so make a local id a temporary one.
    zOID id = zOID::Local(4101, 0xFFFFFF);
    id.IncrementNumber();
    EXPECT_EQ(id.GetObjectNumber(), 0u);
    EXPECT_EQ(id.GetKind(), zOID::kLocalKind);
}

TEST(zOID, OrdersByTheFirstHalfThenTheSecond)
{
    // The smaller number is given the larger catalog on purpose: the number lies in the first half
    // and decides before the catalog is looked at.
    const zOID small = zOID(1u, uint16_t(0xFFFF));
    const zOID large = zOID(2u, uint16_t(1));
    EXPECT_LT(small, large);
    EXPECT_LT(zOID::FromHalves(1, 1), zOID::FromHalves(1, 2));
    // Holds only if the halves compare as unsigned; as a signed value 0x80000000 would be negative
    // and sort first.
    EXPECT_LT(zOID::FromHalves(1, 0x7FFFFFFF), zOID::FromHalves(1, 0x80000000));
    EXPECT_NE(small, large);
    EXPECT_EQ(zOID::FromHalves(9, 9), zOID::FromHalves(9, 9));
    EXPECT_LT((zSOID{small, 3}), (zSOID{small, 4}));
}

TEST(zOID, HashBucketMixesTheWordsAndThePart)
{
    // w = 0x3412 ^ 0x0000: ((part << 4) mod 256 + 0x12) XOR 0x34, low 7 bits.
    const zOID id = zOID::FromHalves(0x00003412, 0x10050000);
    // 0x10 + 0x12 is 0x22, and XOR 0x34 gives bucket 0x16.
    EXPECT_EQ(id.GetHashBucket(1), (0x10 + 0x12) ^ 0x34);
    // 0xF0 + 0x12 is 0x102; the sum is cut to one byte, 0x02, before the XOR, which gives 0x36.
    EXPECT_EQ(id.GetHashBucket(15), ((0xF0 + 0x12) & 0xFF) ^ 0x34);
    // Bytes 4-5 enter the word; bytes 2-3 and 6-7 do not.
    const zOID other = zOID::FromHalves(0xFFFF3412, 0x0000FFFF);
    // The word is 0x3412 ^ 0xFFFF, so its bytes are 0xED and 0xCB, and their XOR is 0x26.
    EXPECT_EQ(other.GetHashBucket(0), ((0x12 ^ 0xFF) ^ (0x34 ^ 0xFF)) & 0x7F);
    // Runs past 255 so that parts too large for one byte are covered too; the bucket must stay
    // below 128 for them as well.
    for (uint16_t part = 0; part < 300; ++part)
        EXPECT_LT(other.GetHashBucket(part), 128);
}

// Every well-known id, named or not: its kind, catalog and number, and the name book designs use.
struct WellKnownCase {
    const char* myName;   // in brackets when book designs have no name for it
    zOID myID;
    uint16_t myKind;
    uint16_t myCatalog;
    uint32_t myNumber;
};
// The kind belongs to the comparison because numbers repeat across kinds: 4101 with number 1 is
// BOOKDESIGNS as kind 5 and SUPERFOLDER as kind 1. A row whose name starts with a bracket is not
// looked up by name and does not count as named.
const WellKnownCase kWellKnownCases[] = {
    {"(null)", kNullzOID, 0, 0, 0},
    {"TOPZOID", kTopzOID, 5, 4101, 0},
    {"BOOKDESIGNS", kBookDesignsFolderzOID, 5, 4101, 1},
    {"INBOXFOLDERZOID", kInboxFolderzOID, 5, 4101, 2},
    {"MAILTOPFOLDERZOID", kMailTopFolderzOID, 5, 4101, 3},
    {"MAILDRAFTSFOLDERZOID", kMailDraftsFolderzOID, 5, 4101, 4},
    {"MAILOUTGOINGFOLDERZOID", kMailOutgoingFolderzOID, 5, 4101, 5},
    {"MAILSENTFOLDERZOID", kMailSentFolderzOID, 5, 4101, 6},
    {"DOWNLOADSFOLDERZOID", kDownloadsFolderzOID, 5, 4101, 7},
    {"PERSONALADDRESSBOOKZOID", kPersonalAddressBookzOID, 5, 4101, 8},
    {"LIST", kListFolderzOID, 5, 4101, 9},
    {"ARCHIVE", kArchiveFolderzOID, 5, 4101, 10},
    {"CUSTOM", kCustomFolderzOID, 5, 4101, 11},
    {"DESKTOP", kDesktopzOID, 5, 4101, 12},
    {"QUERYMANAGERS", kQueryManagersFolderzOID, 5, 4101, 13},
    {"DOCTESTFOLDER", kDocTestFolderzOID, 5, 4101, 14},
    {"SYSTEMDATAFOLDER", kSystemDataFolderzOID, 5, 4101, 15},
    {"(book design request, the Graphics Folder)", kBookDesignRequestzOID, 5, 4101, 16},
    {"(local marker)", kLocalMarkerzOID, 5, 0, 0},
    {"TRANSLATOR", kTranslatorzOID, 5, 0, 1},
    {"REMOVELIST", kRemoveListzOID, 5, 0, 2},
    {"GLOBALDATA", kGlobalDatazOID, 5, 0, 3},
    {"(end position)", kEndPositionzOID, 5, 0, 4},
    {"EXTENDEDATTRIBUTELIST", kExtendedAttributeListzOID, 5, 0, 5},
    {"SUPERFOLDER", kSuperFolderzOID, 1, 4101, 1},
    {"QUERYMANAGERFOLDER", kQueryManagerFolderzOID, 1, 4101, 12},
    {"DEFAULTQUERYMANAGER", kDefaultQueryManagerzOID, 1, 4107, 0},
    {"CHANNELCHANGERZOID", kChannelChangerzOID, 1, 4101, 2},
    {"PRODUCTIONAREAFOLDER", kProductionAreaFolderzOID, 1, 4101, 23},
    {"TASKMANAGER", kTaskManagerzOID, 5, 4111, 0},
    {"SYSTEMTASKMANAGERZOID", kSystemTaskManagerzOID, 5, 4111, 1},
    {"CHECKMAILTASKZOID", kCheckMailTaskzOID, 5, 4111, 2},
    {"MEMBERDIRECTORYSERFZOID", kMemberDirectorySerfzOID, 1, 4101, 26},
    {"SERFFOLDER", kSerfFolderzOID, 1, 4101, 19},
    {"GLOBALNULLZOID", kGlobalNullzOID, 1, 0, 1},
    {"DDROOT", kDDRootzOID, 1, 4101, 15},
    {"DDMASTERATTRIBUTES", kDDMasterAttributeszOID, 1, 4101, 16},
    {"DDEXTENDEDATTRIBUTES", kDDExtendedAttributeszOID, 1, 4101, 17},
};

TEST(zOID, WellKnownIdsHaveTheirKindCatalogAndNumber)
{
    size_t named = 0;
    for (const auto& c : kWellKnownCases) {
        SCOPED_TRACE(c.myName);
        EXPECT_EQ(c.myID.GetKind(), c.myKind);
        EXPECT_EQ(c.myID.GetDBCatID(), c.myCatalog);
        EXPECT_EQ(c.myID.GetObjectNumber(), c.myNumber);
        if (c.myKind == 5) {
            EXPECT_EQ(c.myID.GetOriginID(), zOID::kLocalOrigin);
        }
        if (c.myName[0] != '(') {
            ++named;
            const zOID* found = FindWellKnownzOID(c.myName);
            // Must stop the test here, since the next line dereferences the result.
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(*found, c.myID);
        }
    }
    // The table covers every name book designs know.
    EXPECT_EQ(named, GetWellKnownzOIDs().size());
    // Neither is the null id, though they come close: one has catalog 0 but number 1, the other
    // number 0 but catalog 4107.
    EXPECT_FALSE(kGlobalNullzOID.IsNull());
    EXPECT_FALSE(kDefaultQueryManagerzOID.IsNull());
    // Names are matched with their case, so the lower-case form finds nothing.
    EXPECT_EQ(FindWellKnownzOID("topzoid"), nullptr);
}

TEST(zOID, WellKnownIdsAreDistinctButTheGraphicsFolderIsTheBookDesignRequest)
{
    std::set<zOID> ids;
    std::set<std::string> names;
    for (const auto& c : kWellKnownCases) {
        SCOPED_TRACE(c.myName);
        EXPECT_TRUE(ids.insert(c.myID).second);
        EXPECT_TRUE(names.insert(c.myName).second);
    }
    // The other direction: an id added to the lookup without a row in the table above fails here,
    // with its name in the message.
    for (const auto& known : GetWellKnownzOIDs())
        EXPECT_TRUE(ids.count(known.myID)) << known.myName;
    // This alias has no row of its own, because a second row with the same id would fail the
    // uniqueness check above.
    EXPECT_EQ(kGraphicsFolderzOID, kBookDesignRequestzOID);
}

TEST(zOID, SeedTakesTheTwentyFourBitShapeOfTheClockFields)
{
    // 5 * 2 is 0x0A, 5 * 3 is 0x0F and 3 * 2 is 0x06, one for each byte of the result from the
    // lowest up.
    SeedLocalzOIDCounter(2, 3, 5);
    // low 16: (5 * 2) | ((5 * 3) & 0xFF) << 8; bits 16-23: (3 * 2) & 0xFF.
    EXPECT_EQ(GetLocalzOIDCounter(), 0x060F0Au);
    SeedLocalzOIDCounter(0xFFFF, 0xFFFF, 0xFFFF);
    EXPECT_LE(GetLocalzOIDCounter(), 0xFFFFFFu);
    // Without arguments the seed is not known beforehand, so only its 24-bit range can be checked.
    SeedLocalzOIDCounter();
    EXPECT_LE(GetLocalzOIDCounter(), 0xFFFFFFu);
}

TEST(zOID, NewLocalIdsLeaveTheWellKnownNumbersFree)
{
    // The next number would be 6, which a well-known local id already uses, so the local id starts
    // at 101. The temporary id below does take 6: its kind differs, so it cannot equal a
    // well-known id.
    SetLocalzOIDCounter(5);
    const zOID local = zOID::NewLocalzOID(4101, true);
    EXPECT_EQ(local.GetKind(), zOID::kLocalKind);
    EXPECT_EQ(local.GetObjectNumber(), 101u);
    EXPECT_EQ(local.GetDBCatID(), 4101);

    SetLocalzOIDCounter(5);
    const zOID temporary = zOID::NewLocalzOID(4101, false);
    EXPECT_EQ(temporary.GetKind(), zOID::kTemporaryKind);
    EXPECT_EQ(temporary.GetObjectNumber(), 6u);

    // Past 24 bits the number wraps; it still never lands on a well-known number.
    SetLocalzOIDCounter(0x01000010);
    // The low 24 bits are 0x10, so the next number would be 17, which is again raised to 101.
    EXPECT_EQ(zOID::NewLocalzOID(4101, true).GetObjectNumber(), 101u);
}

TEST(zOID, NewLocalIdSkipsAnIdWhoseObjectIsStored)
{
    ScopedObjectCache cache;
    cache.Add(zOID::Local(4101, 101));
    // Makes 101 the first candidate, the very id stored above with the same catalog, so the search
    // has to go on to 102.
    SetLocalzOIDCounter(100);
    EXPECT_EQ(zOID::NewLocalzOID(4101, true).GetObjectNumber(), 102u);
}

TEST(zOID, StoreQueriesAnswerThroughTheCache)
{
    const zOID id = zOID::Local(4101, 500);
    // Asked before there is a cache, the query must answer no instead of failing.
    EXPECT_FALSE(id.IsInStore());
    ScopedObjectCache cache;
    EXPECT_FALSE(id.IsAvailable());
    cache.Add(id);
    EXPECT_TRUE(id.IsAvailable());
    EXPECT_FALSE(id.IsAvailable(kSecondaryIndex));
    // Being stored does not count as being in use; the lock taken next is what changes the answer.
    EXPECT_FALSE(id.IsInUse());
    zItemLocker locker(id);
    EXPECT_EQ(id.GetLockCount(), 1u);
    EXPECT_TRUE(id.IsInUse());
    EXPECT_TRUE(id.IsInUse(0x40));
    EXPECT_FALSE(id.IsInUse(0x80));
    EXPECT_FALSE(kNullzOID.IsInStore());
}

} // namespace
