/*
 * Fills the process-wide store settings from one section of the program's profile. A table ties
 * each numeric key to a field and a range; Read walks it, passing in the field's present value and
 * clamping what comes back, then works out the file size in bytes, the log id and the root
 * directory. ReadObjectStoreSettings is what the store calls when it opens: it lets a root set for
 * that one opening override the profile's, and last hands the linearizer its share of the values.
 */
#include "store/object_store_settings.h"

#include "platform/core/profile.h"
#include "platform/core/program_home.h"
#include "platform/frame/app_holders.h"
#include "store/linearizer_settings.h"

#include <algorithm>
#include <climits>

namespace {

constexpr const char* kSection = "ObjectStore";

// One key: its field and the range it is held to when read. The limits keep every user of a
// value working: nothing divides by zero, no loop waits on a count of zero, no 16-bit field
// receives more than it holds, no product passes 32 bits.
struct tKey {
    const char* myName;
    // A pointer to member, so one loop can fill the fields of whichever settings object Read is
    // called on.
    int32_t zObjectStoreSettings::*myField;
    // Both ends belong to the range. INT32_MIN to INT32_MAX leaves a value as it was read.
    int32_t myLow;
    int32_t myHigh;
};

using S = zObjectStoreSettings;

// In the order the profile is read. "MinumFreeMemory" and "InitialCtorArrraySize" are the keys'
// own spellings.
const tKey kKeys[] = {
    {"EmptySpaceThreshold", &S::myEmptySpaceThreshold, 0, INT32_MAX / 1024},
    {"EmptySpaceThresholdPercent", &S::myEmptySpaceThresholdPercent, 0, 100},
    {"CacheThresholdFactor", &S::myCacheThresholdFactor, 0, 1000},
    {"ThresholdAtLowMemory", &S::myThresholdAtLowMemory, 0, 100},
    {"ThresholdAtNewFailure", &S::myThresholdAtNewFailure, 0, 100},
    {"HashTableSize", &S::myHashTableSize, 128, 65536},
    {"MaxRangeOfUsageNumbers", &S::myMaxRangeOfUsageNumbers, INT32_MIN, INT32_MAX},
    {"ThresholdAtMaxRange", &S::myThresholdAtMaxRange, INT32_MIN, 100},
    {"MaximumObjectsInMemory", &S::myMaximumObjectsInMemory, INT32_MIN, INT32_MAX},
    {"ThresholdAtMaxInMemory", &S::myThresholdAtMaxInMemory, 0, 100},
    {"MaximumObjectsHashed", &S::myMaximumObjectsHashed, 1, 65535},
    {"ThresholdAtNormalMemUsage", &S::myThresholdAtNormalMemUsage, 0, 100},
    {"MinumFreeMemory", &S::myMinumFreeMemory, 0, INT32_MAX / 1024},
    {"TunerAllocation", &S::myTunerAllocation, 1, 1024},
    {"NumToWriteThroughAtOneTime", &S::myNumToWriteThroughAtOneTime, 1, 65535},
    {"WriteThroughDelay", &S::myWriteThroughDelay, 0, 65535},
    {"NumToRemoveAtOneTime", &S::myNumToRemoveAtOneTime, 1, 65535},
    {"InitialCtorArrraySize", &S::myInitialCtorArraySize, 1, 1024},
    {"CtorReallocIncrement", &S::myCtorReallocIncrement, 1, 1024},
    {"CtorBitShift", &S::myCtorBitShift, 0, 15},
    {"CtorNumTables", &S::myCtorNumTables, 1, 65536},
    {"CtorOffsetMask", &S::myCtorOffsetMask, 0, 65535},
    {"CtorTableMask", &S::myCtorTableMask, 0, 65535},
    {"LinearizerDefaultSize", &S::myLinearizerDefaultSize, 1, 65535},
    {"LinearizerMaxSize", &S::myLinearizerMaxSize, int32_t(zLinearizerSettings::kMinMaxSize), 65535},
    {"LinearizerDefaultIncrease", &S::myLinearizerDefaultIncrease, 0, 65535},
    {"CircuitIdleTimeout", &S::myCircuitIdleTimeout, 0, INT32_MAX / 60},
    {"CircuitOpenTimeout", &S::myCircuitOpenTimeout, 1, 86400},
    {"SerialOperations", &S::mySerialOperations, INT32_MIN, INT32_MAX},
    {"MaxWritesWaitingResponse", &S::myMaxWritesWaitingResponse, 1, 255},
    {"AllowCancel", &S::myAllowCancel, INT32_MIN, INT32_MAX},
    {"PriorityTag", &S::myPriorityTag, INT32_MIN, INT32_MAX},
    // A read must hold at least one record header.
    {"ReadBufferSize", &S::myReadBufferSize, 6, 1 << 20},
    // A file must hold its header and the largest record (6 + 65535 bytes): 66 thousand bytes.
    {"MaxFileSize", &S::myMaxFileSize, 66, 16777215},
    {"BackupFrequency", &S::myBackupFrequency, 0, 65535},
    {"ShowChores", &S::myShowChores, INT32_MIN, INT32_MAX},
    {"NumberOfOpenFiles", &S::myNumberOfOpenFiles, INT32_MIN, INT32_MAX},
    // Pod thresholds are compared with 16-bit sizes.
    {"MinUPodFileSize", &S::myMinUPodFileSize, 0, 65535},
    {"MinSPodFileSize", &S::myMinSPodFileSize, 0, 65535},
    {"eCompressEnabled", &S::myCompressEnabled, INT32_MIN, INT32_MAX},
    {"tTunerEnabled", &S::myTunerEnabled, INT32_MIN, INT32_MAX},
    {"EnableWaiterWindows", &S::myEnableWaiterWindows, INT32_MIN, INT32_MAX},
    {"RequireObjectStore", &S::myRequireObjectStore, INT32_MIN, INT32_MAX},
    {"EnableDataRecovery", &S::myEnableDataRecovery, INT32_MIN, INT32_MAX},
    {"EnableOrphanCheck", &S::myEnableOrphanCheck, INT32_MIN, INT32_MAX},
    {"EnablePodFileCheck", &S::myEnablePodFileCheck, INT32_MIN, INT32_MAX},
    {"EnableUnreadCountCheck", &S::myEnableUnreadCountCheck, INT32_MIN, INT32_MAX},
    {"EnableReferenceCheck", &S::myEnableReferenceCheck, INT32_MIN, INT32_MAX},
    {"EnableReporting", &S::myEnableReporting, INT32_MIN, INT32_MAX},
    {"UserTaskListOnly", &S::myUserTaskListOnly, INT32_MIN, INT32_MAX},
    {"MaxDaysOldForListDelta", &S::myMaxDaysOldForListDelta, 0, 36500},
    {"MaxItemDepth", &S::myMaxItemDepth, 1, 64},
    {"LogZoidDBCatID", &S::myLogZoidDBCatID, 0, 65535},
    {"EnableLockerAsserts", &S::myEnableLockerAsserts, INT32_MIN, INT32_MAX},
    {"CommsErrorEveryNMsgs", &S::myCommsErrorEveryNMsgs, INT32_MIN, INT32_MAX},
    {"CommsErrorMsg", &S::myCommsErrorMsg, INT32_MIN, INT32_MAX},
};

// In step with myLogZoidID: the key at index i fills the element at index i, and the five become
// the last five arguments of myLogzOID.
const char* const kLogZoidKeys[5] = {"LogZoidID1", "LogZoidID2", "LogZoidID3", "LogZoidID4", "LogZoidID5"};

bool EndsWithSeparator(std::string_view theText)
{
    // Either kind of slash counts, so a root that ends in a backslash gets no second separator.
    // The empty test comes first because back() on an empty view is undefined.
    return !theText.empty() && (theText.back() == '/' || theText.back() == '\\');
}

cDynString ProgramDirectory()
{
    cDynString directory = GetProgramDirectory();
    // The program home's path stands in when no program directory is known. The answer ends with a
    // separator either way, so a file name can be appended directly.
    if (directory.IsEmpty())
        directory = cProgramHome::GetSpec().GetFullPath();
    if (!EndsWithSeparator(directory.View()))
        directory.Append('/');
    return directory;
}

} // namespace

zObjectStoreSettings& zObjectStoreSettings::Get()
{
    // Made at the first call and then changed in place, so a reference taken earlier sees the
    // values of a later Read or Reset.
    static zObjectStoreSettings theSettings;
    return theSettings;
}

// Puts back the values of a newly made object in every field, the root directory and the derived
// values included.
void zObjectStoreSettings::Reset() { *this = zObjectStoreSettings(); }

void zObjectStoreSettings::Read(const cProfile& theProfile)
{
    for (const tKey& key : kKeys) {
        int32_t& field = this->*key.myField;
        // The idle timeout is read in minutes and kept in seconds.
        const bool inMinutes = key.myField == &S::myCircuitIdleTimeout;
        // With 600 seconds in the field, 10 goes in; if the profile says 5, 300 is stored. Without
        // the division, a value the profile leaves alone would grow sixtyfold at each Read.
        int32_t value = inMinutes ? field / 60 : field;
        theProfile.ProfileReadInt(kSection, key.myName, &value);
        // The range applies to the value as the profile states it, here minutes, and its top of
        // INT32_MAX / 60 keeps the product within 32 bits. The present value is clamped too if the
        // profile leaves it alone. A HashTableSize of 100 becomes 128.
        field = std::clamp(value, key.myLow, key.myHigh) * (inMinutes ? 60 : 1);
    }
    for (int i = 0; i < 5; ++i) {
        theProfile.ProfileReadInt(kSection, kLogZoidKeys[i], &myLogZoidID[i]);
        // Keeps the casts to uint8_t below from cutting the number: 300 becomes 255, not 44.
        myLogZoidID[i] = std::clamp(myLogZoidID[i], 0, 255);
    }
    // The first size may not pass the largest.
    myLinearizerDefaultSize = std::min(myLinearizerDefaultSize, myLinearizerMaxSize);

    // The setting counts thousands of bytes. Its top value, 16777215, gives 16777215000, which
    // does not fit in 32 bits, so the product is formed in 64 and capped before it is narrowed.
    myMaxFileSizeBytes = uint32_t(std::min<int64_t>(int64_t(myMaxFileSize) * 1000, kLargestFileSize));
    myLogzOID = zOID(uint16_t(myLogZoidDBCatID), uint8_t(myLogZoidID[0]), uint8_t(myLogZoidID[1]),
                     uint8_t(myLogZoidID[2]), uint8_t(myLogZoidID[3]), uint8_t(myLogZoidID[4]));

    cDynString root;
    theProfile.ProfileReadString(kSection, "RootDataDirectory", root);
    // An empty root gets no separator: a lone slash would pass for a real path and keep the
    // program directory below from being used.
    if (!root.IsEmpty() && !EndsWithSeparator(root.View()))
        root.Append('/');
    myRootDirectory = root.IsEmpty() ? ProgramDirectory() : root;
}

namespace {

// Empty while no other root is asked for. It is kept outside the settings because Read sets
// myRootDirectory anew each time.
cDynString theRootForNextOpen;

} // namespace

// Takes effect at the next ReadObjectStoreSettings, and for that one only. An empty root withdraws
// the request.
void SetRootForNextOpen(const cDynString& theRoot) { theRootForNextOpen = theRoot; }

void ReadObjectStoreSettings()
{
    zObjectStoreSettings& settings = zObjectStoreSettings::Get();
    // Without a profile the numbers stay as they are, unclamped, and the root is filled in only
    // when it is empty, so one set by an earlier opening remains.
    if (const cProfile* profile = GetAppProfile())
        settings.Read(*profile);
    else if (settings.myRootDirectory.IsEmpty())
        settings.myRootDirectory = ProgramDirectory();
    // Comes after the profile has been read, so this root wins over RootDataDirectory.
    if (!theRootForNextOpen.IsEmpty()) {
        settings.myRootDirectory = theRootForNextOpen;
        if (!EndsWithSeparator(settings.myRootDirectory.View()))
            settings.myRootDirectory.Append('/');
        // Used up here: the next opening goes by the profile again, unless another root is set
        // first.
        theRootForNextOpen = cDynString();
    }

    // Copied only after Read has clamped the sizes and held the default size to the largest.
    zLinearizerSettings& linear = zLinearizerSettings::Get();
    linear.myDefaultSize = settings.myLinearizerDefaultSize;
    linear.myMaxSize = settings.myLinearizerMaxSize;
    linear.myDefaultIncrease = settings.myLinearizerDefaultIncrease;
    linear.myPriorityTag = settings.myPriorityTag;
    // Applies the linearizer's own limits as well, which matters when there was no profile and
    // Read did not run.
    linear.Clamp();
}
