#pragma once
// The answers of one session waiting to go out. Every request makes a stream, a queue of
// messages kept in order; the next message comes from the stream of the highest request code
// whose head may go now, round-robin among streams of equal code. Cancel and a channel's close
// or logout take streams out between two messages.

#include <cstdint>
#include <list>
#include <optional>
#include <deque>
#include <vector>

class lsStreamScheduler {
public:
    struct Message {
        std::vector<uint8_t> myBytes;   // one linearized message
        uint16_t myClassID = 0;
        uint16_t myNumber = 0;
        uint64_t myNotBeforeMs = 0;     // held until then (the delay fault)
    };
    struct Taken {
        uint16_t myChannel = 0;
        Message myMessage;
    };

    void Add(uint16_t theChannel, uint16_t theNumber, uint16_t thePriority, std::vector<Message> theMessages);
    // The next message that may go at theNowMs, taken out of its stream.
    std::optional<Taken> TakeNext(uint64_t theNowMs);
    // The earliest time a held message may go; nothing when none is held or none waits.
    std::optional<uint64_t> GetNextRelease(uint64_t theNowMs) const;

    // Takes out the streams of theChannel whose request numbers are listed; answers how many.
    size_t Cancel(uint16_t theChannel, const std::vector<uint16_t>& theNumbers);
    size_t DropChannel(uint16_t theChannel);
    void Clear() { myStreams.clear(); }

    bool IsEmpty() const { return myStreams.empty(); }
    size_t GetStreamCount() const { return myStreams.size(); }
    size_t GetMessageCount() const;

private:
    struct Stream {
        uint16_t myChannel;
        uint16_t myNumber;
        uint16_t myPriority;
        std::deque<Message> myMessages;
    };
    // Served streams move to the back, so the first eligible one of a priority is the one that
    // waited longest.
    std::list<Stream> myStreams;
};
