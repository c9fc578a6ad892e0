/*
 * Turns one line of text into a filled-in lsFaultCommand, or into nothing with a reason in
 * theError. Parse splits the line at white space and walks one chain of branches that match the
 * verb, the word count and the fixed words; the first match decides the kind. ToNumber, ToChannel
 * and ToBytes convert the remaining words and check their ranges, so a command that comes back has
 * its numbers within the limits given here. On success theError is left as it was.
 */
#include "localservice/fault_command.h"

#include <charconv>
#include <sstream>

namespace {

// The whole word must be a decimal number within the two limits, both included: "12x" stops
// from_chars at the x and is refused. theValue may already be overwritten when the range check
// fails, so it counts only after true.
bool ToNumber(const std::string& theWord, int64_t& theValue, int64_t theMin, int64_t theMax)
{
    std::string_view text = theWord;
    // from_chars takes no plus sign, so the one in "clock +60" is removed first.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), theValue);
    return error == std::errc() && end == text.data() + text.size() && !text.empty() && theValue >= theMin
           && theValue <= theMax;
}

bool ToChannel(const std::string& theWord, uint32_t& theChannel, bool theAllowAll)
{
    // kAllChannels is 0x10000, one above the highest channel accepted below, so the star can't
    // collide with a real channel. Commands that act on a single channel pass false and refuse it.
    if (theWord == "*" && theAllowAll) {
        theChannel = lsFaultCommand::kAllChannels;
        return true;
    }
    int64_t value = 0;
    if (!ToNumber(theWord, value, 0, 0xFFFF))
        return false;
    theChannel = uint32_t(value);
    return true;
}

bool ToBytes(const std::string& theHex, std::vector<uint8_t>& theBytes)
{
    // One message: what a DATA frame holds.
    if (theHex.empty() || theHex.size() % 2 != 0 || theHex.size() > 2 * 4096)
        return false;
    // Two digits make one byte: "0aff" gives 10 and 255. The end check refuses a pair such as
    // "1g", where only the first digit would be read. Bytes before a bad pair are already in
    // theBytes, which Parse discards along with the command.
    for (size_t i = 0; i < theHex.size(); i += 2) {
        unsigned value = 0;
        const auto [end, error] = std::from_chars(theHex.data() + i, theHex.data() + i + 2, value, 16);
        if (error != std::errc() || end != theHex.data() + i + 2)
            return false;
        theBytes.push_back(uint8_t(value));
    }
    return true;
}

} // namespace

std::optional<lsFaultCommand> lsFaultCommand::Parse(std::string_view theLine, std::string& theError)
{
    std::istringstream in{std::string(theLine)};
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    lsFaultCommand command;
    auto fail = [&](const char* theWhat) {
        theError = theWhat;
        return std::optional<lsFaultCommand>();
    };
    if (words.empty())
        return fail("empty command");
    const std::string& verb = words[0];
    const size_t n = words.size();
    using K = Kind;
    // Each branch tests the word count before it looks at words[1] or later, so a short line never
    // reads past the end of words. A new branch has to keep that order.
    if (verb == "login" && n == 3 && (words[1] == "refuse" || words[1] == "result")) {
        command.myKind = words[1] == "refuse" ? K::LoginRefuse : K::LoginResult;
        if (!ToNumber(words[2], command.myNumber, 0, 0xFFFF))
            return fail("login needs a 16-bit number");
    } else if (verb == "open" && n == 3 && words[1] == "refuse") {
        command.myKind = K::OpenRefuse;
        if (!ToChannel(words[2], command.myChannel, false))
            return fail("open refuse needs a channel");
    } else if (verb == "map" && n == 3) {
        command.myKind = K::Map;
        if (!ToNumber(words[1], command.myNumber, 1, 0xFFFF) || !ToNumber(words[2], command.mySecond, 0, 0xFFFF))
            return fail("map needs a catalog and an application id");
    } else if (verb == "drop" && n == 1) {
        command.myKind = K::DropNow;
    } else if (verb == "drop" && n == 4 && words[1] == "after" && words[3] == "msgs") {
        command.myKind = K::DropAfter;
        if (!ToNumber(words[2], command.myNumber, 0, 1'000'000))
            return fail("drop after needs a count");
    } else if (verb == "drop" && (n == 3 || (n == 4 && words[3] == "once")) && words[1] == "on") {
        // Three words make a standing drop and a fourth, "once", a single one; any other fourth
        // word falls through to the unknown command.
        command.myKind = K::DropOn;
        command.myIsOnce = n == 4;
        if (!ToNumber(words[2], command.myNumber, 0, 0xFFFF))
            return fail("drop on needs a class id");
    } else if (verb == "bye" && n == 2) {
        command.myKind = K::Bye;
        if (!ToNumber(words[1], command.myNumber, 0, 0xFFFF))
            return fail("bye needs a reason");
    } else if (verb == "delay" && n == 3) {
        command.myKind = K::Delay;
        // The upper limit is one hour in milliseconds.
        if (!ToChannel(words[1], command.myChannel, true) || !ToNumber(words[2], command.myNumber, 0, 3'600'000))
            return fail("delay needs a channel or * and milliseconds");
    } else if (verb == "stall" && n == 2) {
        command.myKind = K::Stall;
        if (!ToChannel(words[1], command.myChannel, true))
            return fail("stall needs a channel or *");
    } else if (verb == "throttle" && n == 2) {
        command.myKind = K::Throttle;
        if (!ToNumber(words[1], command.myNumber, 0, 1'000'000'000))
            return fail("throttle needs bytes per second");
    } else if (verb == "status" && (n == 3 || (n == 4 && words[3] == "once"))) {
        command.myKind = K::Status;
        command.myIsOnce = n == 4;
        // The class id goes into myNumber and the code into mySecond; both are held to 16 bits,
        // the width of the class ids and codes in lsFaultState.
        if (!ToNumber(words[1], command.myNumber, 0, 0xFFFF) || !ToNumber(words[2], command.mySecond, 0, 0xFFFF))
            return fail("status needs a class id and a code");
    } else if ((verb == "abort" || verb == "oversize") && n == 2) {
        command.myKind = verb == "abort" ? K::Abort : K::Oversize;
        if (!ToChannel(words[1], command.myChannel, false))
            return fail("needs a channel");
    } else if (verb == "raw" && n == 3) {
        command.myKind = K::Raw;
        if (!ToChannel(words[1], command.myChannel, false) || !ToBytes(words[2], command.myBytes))
            return fail("raw needs a channel and hex bytes");
    } else if (verb == "badframe" && n == 2 && (words[1] == "crc" || words[1] == "magic" || words[1] == "length")) {
        command.myKind = K::BadFrame;
        command.myFrame = words[1] == "crc" ? Frame::Crc : words[1] == "magic" ? Frame::Magic : Frame::Length;
    } else if (verb == "garbage" && n == 2) {
        command.myKind = K::Garbage;
        if (!ToNumber(words[1], command.myNumber, 1, 65536))
            return fail("garbage needs a byte count");
    } else if (verb == "notify" && n >= 2) {
        command.myKind = K::Notify;
        // The text is cut from the line itself, not joined from words, so the spacing inside it
        // survives: "notify  back  soon" gives "back  soon". The verb is the first word, so the
        // first "notify" found is the verb even when the text repeats it.
        const size_t at = theLine.find("notify") + 6;
        command.myText = std::string(theLine.substr(at));
        command.myText.erase(0, command.myText.find_first_not_of(' '));
    } else if (verb == "clock" && n == 2 && words[1] == "hold") {
        // This branch stands before the general clock one, which would try to read "hold" as a
        // number and fail.
        command.myKind = K::ClockHold;
    } else if (verb == "clock" && n == 2) {
        command.myKind = K::Clock;
        // A hundred years of 365 days either way is 3,153,600,000 seconds, more than a 32-bit int
        // holds, hence the LL. A negative value sets the clock back.
        if (!ToNumber(words[1], command.myNumber, -100LL * 365 * 86400, 100LL * 365 * 86400))
            return fail("clock needs seconds");
    } else if (verb == "advance" && n == 2) {
        command.myKind = K::Advance;
        // From 1 ms to seven days, 604,800,000 ms; zero and negative values are refused, so this
        // clock can't be asked to go back.
        if (!ToNumber(words[1], command.myNumber, 1, 7LL * 86400 * 1000))
            return fail("advance needs milliseconds");
    } else if (verb == "idle" && n == 2) {
        command.myKind = K::Idle;
        if (!ToNumber(words[1], command.myNumber, 0, 7 * 86400))
            return fail("idle needs seconds");
    } else if (verb == "trace" && n == 2 && words[1] == "mark") {
        command.myKind = K::TraceMark;
    } else if (verb == "trace" && n == 3 && words[1] == "since") {
        command.myKind = K::TraceSince;
        if (!ToNumber(words[2], command.myNumber, 0, INT64_MAX))
            return fail("trace since needs a mark");
    } else if (verb == "state" && n == 1) {
        command.myKind = K::State;
    } else if (verb == "commit-delay" && n == 2) {
        command.myKind = K::CommitDelay;
        if (!ToNumber(words[1], command.myNumber, 0, 3'600'000))
            return fail("commit-delay needs milliseconds");
    } else if (verb == "deliver" && n == 2) {
        // The line is accepted, so the caller can tell a command that is not available from an
        // unknown one; myText carries the verb, and the file word is not kept.
        command.myKind = K::NotAvailable;
        command.myText = verb;
    } else {
        // A known verb with the wrong number of words or a wrong fixed word also ends here, for
        // example "stall" without a channel.
        return fail("unknown command");
    }
    return command;
}
