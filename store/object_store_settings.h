#pragma once
// The [ObjectStore] section of the profile: every tuning value of the store, the linearizer and the
// service layer. One process-wide set holds the defaults until the store opens and reads the
// profile (ReadObjectStoreSettings); nothing writes the section back. Every key is held to a range
// that keeps its users working (a cache of at least 128 buckets, a read buffer that holds a record
// header, thresholds that fit a 16-bit count ...), so a wrong value cannot stall or break the store.

#include "platform/core/dyn_string.h"
#include "items/oid.h"

#include <cstdint>

class cProfile;

class zObjectStoreSettings {
public:
    // Largest offset that a 24-bit record address can hold.
    static constexpr uint32_t kLargestFileSize = 16777215;

    int32_t myEmptySpaceThreshold = 1024;        // KiB
    int32_t myEmptySpaceThresholdPercent = 30;
    int32_t myCacheThresholdFactor = 10;         // tenths
    int32_t myThresholdAtLowMemory = 100;
    int32_t myThresholdAtNewFailure = 100;
    int32_t myHashTableSize = 128;
    int32_t myMaxRangeOfUsageNumbers = 65534;
    int32_t myThresholdAtMaxRange = 0;
    int32_t myMaximumObjectsInMemory = 65535;
    int32_t myThresholdAtMaxInMemory = 80;
    int32_t myMaximumObjectsHashed = 592;
    int32_t myThresholdAtNormalMemUsage = 50;
    int32_t myMinumFreeMemory = 1024;            // KiB
    int32_t myTunerAllocation = 8;               // KiB
    int32_t myNumToWriteThroughAtOneTime = 10;
    int32_t myWriteThroughDelay = 10;
    int32_t myNumToRemoveAtOneTime = 1;
    int32_t myInitialCtorArraySize = 32;
    int32_t myCtorReallocIncrement = 16;
    int32_t myCtorBitShift = 10;
    int32_t myCtorNumTables = 64;
    int32_t myCtorOffsetMask = 1023;
    int32_t myCtorTableMask = 64512;
    int32_t myLinearizerDefaultSize = 32;
    int32_t myLinearizerMaxSize = 32768;
    int32_t myLinearizerDefaultIncrease = 1024;
    int32_t myCircuitIdleTimeout = 600;          // seconds (the key is in minutes)
    int32_t myCircuitOpenTimeout = 60;           // seconds
    int32_t mySerialOperations = 0;
    int32_t myMaxWritesWaitingResponse = 8;
    int32_t myAllowCancel = 0;
    int32_t myPriorityTag = 0;
    int32_t myReadBufferSize = 512;              // bytes
    int32_t myMaxFileSize = 16777215;            // thousands of bytes, as the key has it
    int32_t myBackupFrequency = 1;
    int32_t myShowChores = 0;
    int32_t myNumberOfOpenFiles = 2;
    int32_t myMinUPodFileSize = 4096;
    int32_t myMinSPodFileSize = 4096;
    int32_t myCompressEnabled = 1;
    int32_t myTunerEnabled = 1;
    int32_t myEnableWaiterWindows = 0;
    int32_t myRequireObjectStore = 1;
    int32_t myEnableDataRecovery = 1;
    int32_t myEnableOrphanCheck = 0;
    int32_t myEnablePodFileCheck = 0;
    int32_t myEnableUnreadCountCheck = 0;
    int32_t myEnableReferenceCheck = 1;
    int32_t myEnableReporting = 0;
    int32_t myUserTaskListOnly = 0;
    int32_t myMaxDaysOldForListDelta = 90;
    int32_t myMaxItemDepth = 8;
    int32_t myLogZoidDBCatID = 0;
    int32_t myLogZoidID[5] = {0, 0, 0, 0, 0};   // "LogZoidID1" .. "LogZoidID5"
    int32_t myEnableLockerAsserts = 1;
    int32_t myCommsErrorEveryNMsgs = 0;
    int32_t myCommsErrorMsg = 42;

    // Derived when read: the record-file size limit in bytes, the root directory (ending with the
    // separator) and the developer test objects' target id.
    uint32_t myMaxFileSizeBytes = kLargestFileSize;
    cDynString myRootDirectory;
    zOID myLogzOID;

    static zObjectStoreSettings& Get();

    // Reads every key of [ObjectStore] from theProfile (absent keys keep their values), then
    // derives and clamps. An empty root directory becomes the program's directory.
    void Read(const cProfile& theProfile);
    // Back to the defaults (tests).
    void Reset();
};

// Reads the settings from the application's profile (the defaults stand when there is none), and
// hands the linearizer its four values. Called once, by the store's Open.
void ReadObjectStoreSettings();
// The root directory that the next ReadObjectStoreSettings takes instead of the profile's, once:
// a store opened in place of the program's own never writes its root into the user's profile.
void SetRootForNextOpen(const cDynString& theRoot);
