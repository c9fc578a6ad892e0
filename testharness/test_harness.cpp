/*
 * Builds the developer test objects and fixes the order in which they are asked for command
 * states. The small test classes defined here differ mainly in the command numbers they hand to
 * zzTestObj; a few answer some commands themselves before the base sees them. CreateAll and
 * GetStateOrder belong together, because the second holds indexes into the array that the first
 * returns.
 */
#include "testharness/test_harness.h"

#include "testharness/chore_test.h"
#include "testharness/design_tool_test.h"
#include "testharness/logging_prompt_test.h"
#include "testharness/replication_test.h"
#include "testharness/store_creation_test.h"
#include "testharness/style_folder_test.h"
#include "testharness/surcharge_test.h"

#include "platform/ui/command_status.h"

namespace {

// Two objects, with commands 8192 and 8249, carry this same name, so a name does not identify a
// test object; its command number does.
constexpr const char* kInitials = "NothingButInitials";

}   // namespace

zzPlaceholderTestA::zzPlaceholderTestA(cBureaucrat* s) : zzTestObj(s, kInitials, 8192, {{8192, 8194}}) {}
// The second range lies apart from the object's own commands, so OwnsCommand is true for 8199 and
// 8330 but not for 8201.
zzLoggingMenuTest::zzLoggingMenuTest(cBureaucrat* s)
    : zzTestObj(s, "Logging Menu", 8198, {{8198, 8200}, {8322, 8361}}) {}
zzPlaceholderTestB::zzPlaceholderTestB(cBureaucrat* s) : zzTestObj(s, "Placeholder B", 8204, {{8204, 8206}}) {}
zzPlaceholderTestC::zzPlaceholderTestC(cBureaucrat* s) : zzTestObj(s, "Placeholder C", 8210, {{8210, 8212}}) {}
zzPlaceholderTestD::zzPlaceholderTestD(cBureaucrat* s) : zzTestObj(s, "Placeholder D", 8246, {{8246, 8248}}) {}
zzCDROMHookTest::zzCDROMHookTest(cBureaucrat* s) : zzTestObj(s, "CDROM hook", 8237, {{8237, 8239}}) {}
zzEditWindowTest::zzEditWindowTest(cBureaucrat* s) : zzTestObj(s, "Edit Window", 8228, {{8228, 8233}}) {}
zzCommsTest::zzCommsTest(cBureaucrat* s) : zzTestObj(s, "Comms", 8234, {{8234, 8236}}) {}
zzAggregateElementTest::zzAggregateElementTest(cBureaucrat* s)
    : zzTestObj(s, "Aggregate Elements", 8240, {{8240, 8242}}) {}
zzPlaceholderTestE::zzPlaceholderTestE(cBureaucrat* s) : zzTestObj(s, kInitials, 8249, {{8249, 8251}}) {}

// An answer of 1 ends the matter before the base is reached. From the second range only 8323 to
// 8326 are answered so; 8322 and 8327 to 8361 go to the base, which returns 0.
int zzLoggingMenuTest::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    switch (theCommand) {
    case 8198: case 8199: case 8200: case 8323: case 8324: case 8325: case 8326:
        return 1;
    default:
        return zzTestObj::HandleCommand(theCommand, theArgument, theWord);
    }
}

int zzEditWindowTest::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    if (theCommand == 8229 || theCommand == 8230)
        return 1;
    // The own command 8228 thus flips its check mark only when theWord is not 0; with 0 the base
    // never hears of it.
    return theWord != 0 ? zzTestObj::HandleCommand(theCommand, theArgument, theWord) : 0;
}

void zzEditWindowTest::UpdateCommandState(cCommandStatus& theStatus, uint16_t theWord)
{
    zzTestObj::UpdateCommandState(theStatus, theWord);
    theStatus.Enable(8229);
    theStatus.Enable(8230);
}

void zzCommsTest::UpdateCommandState(cCommandStatus& theStatus, uint16_t theWord)
{
    zzTestObj::UpdateCommandState(theStatus, theWord);
    theStatus.Enable(8235);
    theStatus.Enable(8236);
}

// The place in this list is the object's index, and the braces construct the objects from left to
// right. Inserting or moving an entry shifts the indexes after it, so GetStateOrder has to be
// changed along with it; with too few entries the last pointers would be null.
std::array<std::unique_ptr<zzTestObj>, TestHarness::kTestObjectCount> TestHarness::CreateAll(cBureaucrat* s)
{
    return {
        std::make_unique<zzPlaceholderTestA>(s),     std::make_unique<zzLoggingPromptTest>(s),
        std::make_unique<zzBrowserTest>(s),          std::make_unique<zzReplicationTest>(s),
        std::make_unique<zzLocalFolderTest>(s),      std::make_unique<zzLoggingMenuTest>(s),
        std::make_unique<zzQueryManagerTest>(s),     std::make_unique<zzPlaceholderTestB>(s),
        std::make_unique<zzSurchargeTest>(s),        std::make_unique<zzPlaceholderTestC>(s),
        std::make_unique<zzPlaceholderTestD>(s),     std::make_unique<zzChoreTest>(s),
        std::make_unique<zzStoreCreationTest>(s),    std::make_unique<zzCDROMHookTest>(s),
        std::make_unique<zzEditWindowTest>(s),       std::make_unique<zzCommsTest>(s),
        std::make_unique<zzAggregateElementTest>(s), std::make_unique<zzStyleFolderTest>(s),
        std::make_unique<zzPlaceholderTestE>(s),     std::make_unique<zzWebAndDiscussionTest>(s),
        std::make_unique<zzDesignToolTest>(s),       std::make_unique<zzNamedSubtestsTest>(s),
    };
}

const std::array<size_t, TestHarness::kTestObjectCount>& TestHarness::GetStateOrder()
{
    // Each index from 0 to 21 must stand here exactly once, or an object would be asked twice or
    // not at all. The logging menu (5) is asked second and the browser test (2) thirteenth; from
    // 13 on, place and index agree.
    static const std::array<size_t, kTestObjectCount> theOrder = {0, 5, 6, 1, 3, 11, 4, 7, 8, 9, 10,
                                                                  12, 2, 13, 14, 15, 16, 17, 18, 19, 20, 21};
    return theOrder;
}
