#pragma once
// The object-store creation test: fills a fresh store from the service, one well-known folder or
// item after another, each step waiting for the service where it must and resuming on the
// waiter's callback. Its own entry by the keys held: Shift and Ctrl open the local top folder,
// Alt the hidden root folder, Ctrl builds the data dictionary, Shift uploads the dictionary's
// trees, no key runs the creation. What fills or uploads works on the scratch store.

#include "items/oid.h"
#include "testharness/test_obj.h"

#include <string_view>

class zzStoreCreationTest : public zzTestObj {
    OV_CLASS(zzStoreCreationTest, zzTestObj)

    static constexpr uint16_t kCreateStore = 8216;
    static constexpr uint16_t kResume = 8217;
    static constexpr uint16_t kLastStep = 19;

    // What a step that needs an item answers.
    enum class Ready { Yes, Waiting, Failed };

    explicit zzStoreCreationTest(cBureaucrat* theSuperior);
    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;

    // The step the creation runs next (kept for the whole run).
    static uint16_t GetStep();
    // theRestart starts at step 0, then theAdvance skips a step; runs until a step waits or fails.
    void RunStoreCreationStep(bool theRestart, bool theAdvance);

    // theID in the store: with 0x40 the item, with 0x2C0 its content too; else asks the service,
    // the waiter calling back with kResume. An item that is absent when nothing could be asked
    // for is a failure, shown in a box.
    Ready EnsureReplicated(uint16_t theFlags, const zOID& theID);
    Ready EnsureInHomeFolder(uint16_t theFlags, const zOID& theID);
    Ready EnsureKeptUpdatedInHome(const zOID& theID, uint16_t thePriority);
    Ready EnsureWithDesign(const zOID& theID);
    static void SendAddRequestsForTree(const zOID& theItem, const zOID& theParent);
    static void QueueAddTasksForTree(const zOID& theItem, const zOID& theParent);

private:
    Ready RunStep(uint16_t theStep);
    bool myAwaitsLine = false;
    static void OpenFolder(const zOID& theFolder, std::string_view theName);
};
