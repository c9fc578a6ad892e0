#pragma once
// The 22 developer test objects that the application builds in every run, before its start-up
// objects, each with its own command and the ranges the application forwards to it. The larger
// tests fill in their commands in their own files; until then they keep the base's handling.

#include "testharness/test_obj.h"

#include <array>
#include <memory>

#define OV_TEST_CLASS(Class)                                                     \
    class Class : public zzTestObj {                                             \
        OV_CLASS(Class, zzTestObj)                                               \
        explicit Class(cBureaucrat* theSuperior);                                \
    };

OV_TEST_CLASS(zzPlaceholderTestA)
OV_TEST_CLASS(zzLoggingPromptTest)
OV_TEST_CLASS(zzBrowserTest)
OV_TEST_CLASS(zzReplicationTest)
OV_TEST_CLASS(zzLocalFolderTest)
OV_TEST_CLASS(zzQueryManagerTest)
OV_TEST_CLASS(zzPlaceholderTestB)
OV_TEST_CLASS(zzSurchargeTest)
OV_TEST_CLASS(zzPlaceholderTestC)
OV_TEST_CLASS(zzPlaceholderTestD)
OV_TEST_CLASS(zzChoreTest)
OV_TEST_CLASS(zzStoreCreationTest)
OV_TEST_CLASS(zzCDROMHookTest)
OV_TEST_CLASS(zzAggregateElementTest)
OV_TEST_CLASS(zzStyleFolderTest)
OV_TEST_CLASS(zzPlaceholderTestE)
OV_TEST_CLASS(zzWebAndDiscussionTest)
OV_TEST_CLASS(zzDesignToolTest)
OV_TEST_CLASS(zzNamedSubtestsTest)

#undef OV_TEST_CLASS

// The logging controls: its own commands and the routine entries answer handled at once (so its
// own mark never toggles); the logging entries go to the base.
class zzLoggingMenuTest : public zzTestObj {
    OV_CLASS(zzLoggingMenuTest, zzTestObj)
    explicit zzLoggingMenuTest(cBureaucrat* theSuperior);
    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
};

// New and open edit window answer handled; other commands reach the base only with a word.
class zzEditWindowTest : public zzTestObj {
    OV_CLASS(zzEditWindowTest, zzTestObj)
    explicit zzEditWindowTest(cBureaucrat* theSuperior);
    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
    void UpdateCommandState(cCommandStatus& theStatus, uint16_t theWord) override;
};

// Real or simulated communications.
class zzCommsTest : public zzTestObj {
    OV_CLASS(zzCommsTest, zzTestObj)
    explicit zzCommsTest(cBureaucrat* theSuperior);
    void UpdateCommandState(cCommandStatus& theStatus, uint16_t theWord) override;
};

class TestHarness {
public:
    static constexpr size_t kTestObjectCount = 22;
    // The 22 objects in the order of construction, each under theSuperior.
    static std::array<std::unique_ptr<zzTestObj>, kTestObjectCount> CreateAll(cBureaucrat* theSuperior);
    // The order in which the application asks them for command states (indexes into CreateAll's).
    static const std::array<size_t, kTestObjectCount>& GetStateOrder();
};
