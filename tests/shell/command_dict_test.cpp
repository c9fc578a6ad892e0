/*
 * Runs handlers through the command dictionary and checks the results of registration, dispatch
 * and the flag lookups, then checks command ids and the list of command entries on their own. The
 * dictionary is reached through static calls, so the fixture creates it before a test and deletes
 * it afterwards. The handlers return fixed, different numbers, which lets a result of Dispatch
 * show which of them ran. The last two tests build their objects locally and need no dictionary.
 */
#include "shell/command_dict.h"

#include "items/cmd_id.h"
#include "shell/cmd_list.h"

#include <gtest/gtest.h>

namespace {

// Starts at a value that no dispatch here passes as its query. Nothing resets it between tests, so
// it means something only after a test's own dispatch to Answer5.
uint16_t theLastQuery = 0xFFFF;

uint16_t Answer5(cObject*, cObject*, uint16_t, uint16_t theQuery, uint16_t* theOut)
{
    theLastQuery = theQuery;
    if (theOut)
        *theOut = 7;
    return 5;
}

// Leaves the out word and theLastQuery alone, so a dispatch that wrongly reached it would show in
// all three checks of the first test.
uint16_t Answer0(cObject*, cObject*, uint16_t, uint16_t, uint16_t*)
{
    return 0;
}

class cTarget : public cObject {
public:
    uint16_t Handle(cObject*, uint16_t theCommand, uint16_t, uint16_t*)
    {
        myLast = theCommand;
        return 1;
    }
    uint16_t myLast = 0;
};

class CommandDictTest : public ::testing::Test {
protected:
    void SetUp() override { zCommandDict::CreateCommandDict(); }
    void TearDown() override { zCommandDict::DeleteCommandDict(); }
};

}   // namespace

TEST_F(CommandDictTest, AKeyIsRegisteredOnceAndUnregisteredOnce)
{
    EXPECT_EQ(zCommandDict::RegisterFunction(100, Answer5, 440, 0, 0), 1);
    EXPECT_EQ(zCommandDict::RegisterFunction(100, Answer0, 440, 1, 1), 0);   // the first stays
    uint16_t theOut = 0;
    EXPECT_EQ(zCommandDict::Dispatch(100, 440, nullptr, nullptr, 1, &theOut), 5);
    EXPECT_EQ(theOut, 7);
    EXPECT_EQ(theLastQuery, 1);
    // The refused registration carried route flag 1; 0 shows that it changed nothing of the first
    // one.
    EXPECT_EQ(zCommandDict::LookupRouteFlag(100), 0);
    EXPECT_EQ(zCommandDict::Unregister(100, 440), 1);
    EXPECT_EQ(zCommandDict::Unregister(100, 440), 0);
    // -1 means that no registration of the command is left, which keeps it apart from a stored
    // flag of 0.
    EXPECT_EQ(zCommandDict::LookupRouteFlag(100), -1);
    EXPECT_EQ(zCommandDict::Dispatch(100, 440, nullptr, nullptr, 0, &theOut), zCommandDict::kNoHandler);
}

TEST_F(CommandDictTest, TheUnhandledFlagTurnsAMissingHandlerIntoOff)
{
    // Registered under 501 but dispatched with 440 below, so the command is known and yet no
    // handler matches.
    zCommandDict::RegisterFunction(200, Answer5, 501, 0, 1);
    uint16_t theOut = 9;
    EXPECT_EQ(zCommandDict::Dispatch(200, 440, nullptr, nullptr, 1, &theOut), zCommandDict::kNotHandled);
    EXPECT_EQ(theOut, 0);
    EXPECT_TRUE(zCommandDict::IsPassedOn(zCommandDict::kNotHandled));
    // Without the flag the out word stays.
    zCommandDict::RegisterFunction(201, Answer5, 501, 0, 0);
    theOut = 9;
    EXPECT_EQ(zCommandDict::Dispatch(201, 440, nullptr, nullptr, 1, &theOut), zCommandDict::kNoHandler);
    EXPECT_EQ(theOut, 9);
    // A removed registration no longer lends its flag through the cache.
    EXPECT_EQ(zCommandDict::LookupUnhandledFlag(200), 1);
    zCommandDict::Unregister(200, 501);
    EXPECT_EQ(zCommandDict::LookupUnhandledFlag(200), 0);
}

TEST_F(CommandDictTest, MethodHandlersNeedATarget)
{
    zCommandDict::RegisterMethod(300, &cTarget::Handle, 440, 0, 0);
    cTarget theTarget;
    uint16_t theOut = 0;
    // Without a target there is no object to call the method on, and the dispatch reports no
    // handler.
    EXPECT_EQ(zCommandDict::Dispatch(300, 440, nullptr, nullptr, 0, &theOut), zCommandDict::kNoHandler);
    EXPECT_EQ(zCommandDict::Dispatch(300, 440, &theTarget, nullptr, 0, &theOut), 1);
    EXPECT_EQ(theTarget.myLast, 300);
}

TEST_F(CommandDictTest, TheRouteFlagComesFromTheFirstAssociationMet)
{
    zCommandDict::RegisterFunction(400, Answer0, 445, 1, 0);
    zCommandDict::RegisterFunction(400, Answer0, 440, 0, 0);
    // The flags differ, 1 under 445 and 0 under 440. The test asks which association is met first
    // and so does not depend on their order.
    const zCommandHandlerValue* theFirst = zCommandDict::FindFirstValue(400);
    ASSERT_NE(theFirst, nullptr);
    EXPECT_EQ(zCommandDict::LookupRouteFlag(400), theFirst->GetRouteFlag());
}

TEST(CmdId, OffsetsAreKeptOnlyForIdsInTheRange)
{
    zCmdId theInRange(8862, 8865);
    // The offset is the actual id less the base: 8865 - 8862 = 3.
    EXPECT_EQ(theInRange.GetOffset(), 3);
    zCmdId theBelow(8862);
    EXPECT_EQ(theBelow.SetActual(8860), 0);
    EXPECT_EQ(theBelow.GetOffset(), 0);
    EXPECT_EQ(zCmdId(8862, 8863).Compare(zCmdId(8862, 8865)), -1);
    // The base decides before the offset: 8863 is above 8862, although the actual id 8863 is below
    // 8865.
    EXPECT_EQ(zCmdId(8863).Compare(zCmdId(8862, 8865)), 1);
    EXPECT_TRUE(zCmdId(8862, 8865).IsEqual(theInRange));
}

TEST(CmdList, EntriesAreFoundByIdAndKindAndRemovedOnce)
{
    zCmdList theList;
    auto* theEntry = new zCommandID(8472, zCommandID::MenuItem, nullptr);
    EXPECT_EQ(theList.Register(theEntry), 1);
    EXPECT_EQ(theList.Register(theEntry), 0);
    EXPECT_EQ(theList.Find(8472, zCommandID::MenuItem), theEntry);
    EXPECT_EQ(theList.Find(8472, zCommandID::Control), nullptr);
    // The right id with the wrong kind removes nothing, so the next call still finds the entry.
    EXPECT_EQ(theList.Unregister(8472, true, zCommandID::Control), 0);
    EXPECT_EQ(theList.Unregister(8472, true, zCommandID::MenuItem), 1);
    EXPECT_EQ(theList.GetCount(), 0);
    // The element is kept only for menu items and controls.
    cObject theElement;
    EXPECT_EQ(zCommandID(1, 3, &theElement).GetElement(), nullptr);
    EXPECT_EQ(zCommandID(1, zCommandID::Control, &theElement).GetElement(), &theElement);
}
