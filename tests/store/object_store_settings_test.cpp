/*
 * Checks how zObjectStoreSettings is filled from the [ObjectStore] section of a profile: absent
 * keys keep their defaults, and values outside their range are moved to the nearest allowed one.
 * Some settings are also converted on the way, such as the idle timeout and the file size. Read
 * writes the given lines to a profile in the temporary home and parses them into a new settings
 * object, so one case cannot affect the next.
 */
#include "store/object_store_settings.h"

#include "platform/core/profile.h"
#include "store/linearizer_settings.h"
#include "tests/fixtures/core/temp_home.h"

#include <gtest/gtest.h>

namespace {

class SettingsTest : public TempHomeTest {
protected:
    // The shared settings object is reset on both sides of each test, although Read returns a
    // separate one.
    void SetUp() override { zObjectStoreSettings::Get().Reset(); }
    void TearDown() override { zObjectStoreSettings::Get().Reset(); }
    zObjectStoreSettings Read(std::string_view theLines)
    {
        myHome.WriteFile("orvane.ini", "[ObjectStore]\n" + std::string(theLines));
        zObjectStoreSettings settings;
        settings.Read(cProfile(myHome / "orvane.ini"));
        return settings;
    }
};

TEST_F(SettingsTest, AbsentKeysKeepTheDefaults)
{
    const zObjectStoreSettings settings = Read("");
    EXPECT_EQ(settings.myEmptySpaceThreshold, 1024);
    EXPECT_EQ(settings.myHashTableSize, 128);
    EXPECT_EQ(settings.myMaximumObjectsHashed, 592);
    EXPECT_EQ(settings.myCircuitIdleTimeout, 600);
    EXPECT_EQ(settings.myMaxFileSizeBytes, 16777215u);
    EXPECT_EQ(settings.myReadBufferSize, 512);
    EXPECT_EQ(settings.myBackupFrequency, 1);
    EXPECT_EQ(settings.myMinumFreeMemory, 1024);
    EXPECT_EQ(settings.myInitialCtorArraySize, 32);
    EXPECT_EQ(settings.myLinearizerMaxSize, 32768);
    EXPECT_EQ(settings.myCommsErrorMsg, 42);
    EXPECT_TRUE(settings.myLogzOID.IsNull());
    // The default root is not a fixed text, so the check is limited to what must hold: it is not
    // empty and ends with a separator.
    ASSERT_FALSE(settings.myRootDirectory.IsEmpty());
    EXPECT_EQ(settings.myRootDirectory.View().back(), '/');
}

TEST_F(SettingsTest, ValuesAreDerivedAndHeldToTheirRanges)
{
    struct Case {
        const char* line;
        // A pointer to member lets one table cover many settings; the loop applies it to the
        // result of Read.
        int32_t zObjectStoreSettings::*field;
        int32_t expected;
    };
    using S = zObjectStoreSettings;
    // A timeout of 2 becomes 120, a factor of 60. Percentages stay within 0 to 100, and several
    // 16-bit quantities stop at 65535. The hash table does not go below 128 buckets.
    // EmptySpaceThreshold stops at 2097151, the largest value that can be multiplied by 1024
    // within 32 signed bits.
    const Case cases[] = {
        {"CircuitIdleTimeout=2", &S::myCircuitIdleTimeout, 120},
        {"ThresholdAtLowMemory=250", &S::myThresholdAtLowMemory, 100},
        {"ThresholdAtLowMemory=0", &S::myThresholdAtLowMemory, 0},
        {"EmptySpaceThresholdPercent=-5", &S::myEmptySpaceThresholdPercent, 0},
        {"HashTableSize=16", &S::myHashTableSize, 128},
        {"HashTableSize=-1", &S::myHashTableSize, 128},
        {"ReadBufferSize=2", &S::myReadBufferSize, 6},
        {"NumToWriteThroughAtOneTime=0", &S::myNumToWriteThroughAtOneTime, 1},
        {"NumToRemoveAtOneTime=-3", &S::myNumToRemoveAtOneTime, 1},
        {"MaximumObjectsHashed=100000", &S::myMaximumObjectsHashed, 65535},
        {"MinUPodFileSize=70000", &S::myMinUPodFileSize, 65535},
        {"MinSPodFileSize=-1", &S::myMinSPodFileSize, 0},
        {"BackupFrequency=-2", &S::myBackupFrequency, 0},
        {"LinearizerMaxSize=100000", &S::myLinearizerMaxSize, 65535},
        {"LinearizerMaxSize=64", &S::myLinearizerMaxSize, 4096},
        {"MaxFileSize=0", &S::myMaxFileSize, 66},
        {"EmptySpaceThreshold=5000000", &S::myEmptySpaceThreshold, INT32_MAX / 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Read(std::string(c.line) + "\n").*c.field, c.expected);
    }
}

TEST_F(SettingsTest, MaxFileSizeIsThousandsOfBytesUpTo24Bits)
{
    EXPECT_EQ(Read("MaxFileSize=100\n").myMaxFileSizeBytes, 100000u);
    // 20000 thousand would be 20000000, above the 24-bit maximum of 16777215.
    EXPECT_EQ(Read("MaxFileSize=20000\n").myMaxFileSizeBytes, 16777215u);
    EXPECT_EQ(Read("MaxFileSize=1\n").myMaxFileSizeBytes, 66000u);   // room for the largest record
}

TEST_F(SettingsTest, RootDirectoryGetsItsSeparatorAndLogIdItsBytes)
{
    const zObjectStoreSettings settings = Read(
        "RootDataDirectory=/srv/store\nLogZoidDBCatID=4101\nLogZoidID1=1\nLogZoidID2=2\nLogZoidID3=3\n"
        "LogZoidID4=4\nLogZoidID5=5\n");
    EXPECT_EQ(settings.myRootDirectory.View(), "/srv/store/");
    EXPECT_EQ(settings.myLogzOID, zOID(4101, 1, 2, 3, 4, 5));
    // GetByte counts from the other end than the numbered keys: byte 0 is LogZoidID5 and byte 4 is
    // LogZoidID1.
    EXPECT_EQ(settings.myLogzOID.GetByte(0), 5);
    EXPECT_EQ(settings.myLogzOID.GetByte(4), 1);
}

} // namespace
