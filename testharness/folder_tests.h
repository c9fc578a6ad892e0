#pragma once
// The query-manager test (a new or the default query manager, opened in its window) and the
// top-folder test (the local top folder, made when it is missing, opened in its window).

#include "testharness/test_obj.h"

class zzQueryManagerTest : public zzTestObj {
    OV_CLASS(zzQueryManagerTest, zzTestObj)

    static constexpr uint16_t kNewQueryManager = 9693, kDefaultQueryManager = 9695;
    static constexpr uint16_t kQueryManagerCatalog = 0x100B;

    explicit zzQueryManagerTest(cBureaucrat* theSuperior);
    // New and Default answer handled, so the own entry never takes a mark.
    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
    void UpdateCommandState(cCommandStatus& theStatus, uint16_t theWord) override;

    // In the service's query-manager folder while connected, else in the local top folder; false,
    // and nothing made, when neither is in the store.
    virtual bool OpenQueryManager(bool theUseDefault);
};

class zzLocalFolderTest : public zzTestObj {
    OV_CLASS(zzLocalFolderTest, zzTestObj)

    explicit zzLocalFolderTest(cBureaucrat* theSuperior);
    // Every command runs the test and answers handled.
    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
};
