/*
 * Checks how one-line text commands are parsed into a kind with a channel, numbers, bytes or text,
 * and that malformed lines are refused. The first test compares a table of lines with the fields
 * they should fill, then looks at raw bytes, free text and the length limit by themselves. The
 * second expects no command and a filled error string for each bad line.
 */
#include "localservice/fault_command.h"

#include <gtest/gtest.h>

namespace {

using K = lsFaultCommand::Kind;

TEST(FaultCommand, ReadsEveryCommandOfTheControls)
{
    struct Case {
        const char* line;
        K kind;
        uint32_t channel;
        int64_t number;
        int64_t second;
    };
    // Where a number lands depends on the command: open refuse 4110 fills the channel, while map
    // 4200 0 and drop on 2054 fill the number. A star stands for all channels in delay, but open
    // refuse does not take it.
    const Case kCases[] = {
        {"login refuse 2", K::LoginRefuse, 0, 2, 0},
        {"login result 5", K::LoginResult, 0, 5, 0},
        {"open refuse 4110", K::OpenRefuse, 4110, 0, 0},
        {"map 4200 0", K::Map, 0, 4200, 0},
        {"drop", K::DropNow, 0, 0, 0},
        {"drop after 3 msgs", K::DropAfter, 0, 3, 0},
        {"drop on 2054", K::DropOn, 0, 2054, 0},
        {"bye 3", K::Bye, 0, 3, 0},
        {"delay * 250", K::Delay, lsFaultCommand::kAllChannels, 250, 0},
        {"delay 4101 250", K::Delay, 4101, 250, 0},
        {"stall 4112", K::Stall, 4112, 0, 0},
        {"throttle 1200", K::Throttle, 0, 1200, 0},
        {"status 2054 12 once", K::Status, 0, 2054, 12},
        {"abort 4101", K::Abort, 4101, 0, 0},
        {"oversize 4101", K::Oversize, 4101, 0, 0},
        {"garbage 16", K::Garbage, 0, 16, 0},
        {"clock +3600", K::Clock, 0, 3600, 0},
        {"clock -60", K::Clock, 0, -60, 0},
        {"clock hold", K::ClockHold, 0, 0, 0},
        {"idle 2", K::Idle, 0, 2, 0},
        {"trace since 17", K::TraceSince, 0, 17, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        std::string error;
        const auto command = lsFaultCommand::Parse(c.line, error);
        ASSERT_TRUE(command) << error;
        EXPECT_EQ(command->myKind, c.kind);
        EXPECT_EQ(command->myChannel, c.channel);
        EXPECT_EQ(command->myNumber, c.number);
        // The second number is compared only for the kinds whose lines carry one.
        if (c.kind == K::Map || c.kind == K::Status) {
            EXPECT_EQ(command->mySecond, c.second);
        }
    }
    std::string error;
    const auto raw = lsFaultCommand::Parse("raw 4101 2708FFFF", error);
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->myBytes, (std::vector<uint8_t>{0x27, 0x08, 0xFF, 0xFF}));
    const auto notify = lsFaultCommand::Parse("notify  Back at noon.", error);
    ASSERT_TRUE(notify);
    // Both spaces after the command word are dropped, while those inside the text stay.
    EXPECT_EQ(notify->myText, "Back at noon.");
    EXPECT_TRUE(lsFaultCommand::Parse("status 2054 1002", error)->myIsOnce == false);
    // At most one DATA frame's worth of raw bytes.
    EXPECT_TRUE(lsFaultCommand::Parse("raw 4101 " + std::string(2 * 4096, 'A'), error));
    // Two hex digits make one byte, so 4,096 bytes are accepted and 4,097 are refused.
    EXPECT_FALSE(lsFaultCommand::Parse("raw 4101 " + std::string(2 * 4097, 'A'), error));
}

TEST(FaultCommand, RefusesLinesThatAreNotCommands)
{
    // Among the refused lines, ABC has an odd number of hex digits, ZZ is not hexadecimal, and
    // status 2054 lacks its second number.
    for (const char* line : {"", "reboot", "login refuse", "login refuse 70000", "open refuse *", "raw 4101 ABC",
                             "raw 4101 ZZ", "delay 4101", "throttle fast", "badframe header", "garbage 0",
                             "drop after x msgs", "status 2054"}) {
        SCOPED_TRACE(line);
        std::string error;
        EXPECT_FALSE(lsFaultCommand::Parse(line, error));
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
