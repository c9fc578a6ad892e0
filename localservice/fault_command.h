#pragma once
// One line of the fault controls, from the control socket or from --fault at start, parsed into
// what it asks for. Parsing only reads the line; the service applies it.
//
//   login refuse R | login result N        next HELLO gets REFUSE R / WELCOME N
//   open refuse CH                          OPEN of CH gets status 1
//   map CAT APPID                           2052 for CAT answers APPID
//   drop | drop after N msgs | drop on CLASS  close the connection without BYE
//   bye R                                   orderly end with reason R
//   delay CH|* MS | stall CH|*              hold or never send answers on CH
//   throttle BPS                            limit the outgoing byte rate (0: off)
//   status CLASS CODE [once]                answer requests of CLASS with CODE
//   abort CH | raw CH HEX | oversize CH     status 1003, raw message bytes, a 4097-byte DATA
//   badframe crc|magic|length | garbage N   frame errors
//   notify TEXT | clock +S | idle S         a server notice, a clock offset, the idle time-out
//   clock hold                              the service time stands at its present second (clock +S lets it go)
//   trace mark | trace since MARK | state   what the service did and holds
//   commit-delay MS                         end of group answered 1002, its outcome MS later
//   advance MS                              the loop's clock (deadlines, delays, locks) runs MS ahead
//   deliver FILE                            (mail: not available yet)

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct lsFaultCommand {
    enum class Kind {
        LoginRefuse, LoginResult, OpenRefuse, Map, DropNow, DropAfter, DropOn, Bye, Delay, Stall, Throttle,
        Status, Abort, Raw, Oversize, BadFrame, Garbage, Notify, Clock, ClockHold, Idle, TraceMark, TraceSince, State,
        CommitDelay, Advance, NotAvailable,
    };
    enum class Frame { Crc, Magic, Length };
    static constexpr uint32_t kAllChannels = 0x10000;   // "*"

    Kind myKind = Kind::State;
    uint32_t myChannel = 0;             // a channel, or kAllChannels
    int64_t myNumber = 0;               // reason, code, count, milliseconds, seconds, ...
    int64_t mySecond = 0;               // the second number where there are two
    bool myIsOnce = false;
    Frame myFrame = Frame::Crc;
    std::string myText;
    std::vector<uint8_t> myBytes;

    // Nothing, with theError set, for a line that is not a command.
    static std::optional<lsFaultCommand> Parse(std::string_view theLine, std::string& theError);
};
