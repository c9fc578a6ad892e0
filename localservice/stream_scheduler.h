#pragma once
// The answers of one session waiting to go out. Every request makes a stream, a queue of
// messages kept in order; the next message comes from the stream of the highest request code
// whose head may go now (not held, and made of what is read), round-robin among streams of
// equal code. Cancel and a channel's close or logout take streams out between two messages.

#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

// A run of messages made one at a time as they are taken, so that a long answer (a pod's parts)
// is not built whole before its first message can go. What it is made of is taken from the store
// in steps (ReadMore) as the messages go, a bounded window ahead of them, and whole (Settle)
// before the service handles a request that could change it.
class lsMessageSource {
public:
    virtual ~lsMessageSource() = default;
    // The next message and its class id, once IsReady; the bytes stay valid until the next call.
    // Empty when it cannot be made: the run is then over.
    virtual std::span<const uint8_t> Next(uint16_t& theClassID) = 0;
    // Whether Next has what it needs (or has a failure to show).
    virtual bool IsReady() const = 0;
    // Takes the next step of the run's content from the store; false when nothing was left.
    virtual bool ReadMore() = 0;
    // Takes all the rest. A failure of either shows as an empty message when the run gets there.
    virtual void Settle() = 0;
    virtual bool IsAtEnd() const = 0;
    // The messages still to come.
    virtual size_t GetLeft() const = 0;
    // The memory it holds for the messages still to come.
    virtual size_t GetHeldBytes() const = 0;
    // What the run is, for the trace of a failure.
    virtual std::string Describe() const = 0;
};

class lsStreamScheduler {
public:
    struct Message {
        std::vector<uint8_t> myBytes;   // one linearized message
        uint16_t myClassID = 0;
        uint16_t myNumber = 0;
        uint64_t myNotBeforeMs = 0;     // held until then (the delay fault)
        // When set, the entry stands for the source's messages, in place of myBytes.
        std::shared_ptr<lsMessageSource> mySource;
    };
    struct Taken {
        uint16_t myChannel = 0;
        Message myMessage;               // for a source's message: its class, number and source
        std::span<const uint8_t> myPart; // a source's message, valid while the source is kept
        std::span<const uint8_t> GetBytes() const
        {
            return myMessage.mySource ? myPart : std::span<const uint8_t>(myMessage.myBytes);
        }
    };

    // The messages theMessage stands for.
    static size_t CountOf(const Message& theMessage)
    {
        return theMessage.mySource ? theMessage.mySource->GetLeft() : 1;
    }

    void Add(uint16_t theChannel, uint16_t theNumber, uint16_t thePriority, std::vector<Message> theMessages);
    // The next message that may go at theNowMs, taken out of its stream.
    std::optional<Taken> TakeNext(uint64_t theNowMs);
    // The earliest time a held message may go; nothing when none is held or none waits.
    std::optional<uint64_t> GetNextRelease(uint64_t theNowMs) const;

    // Every source's ReadMore: false when none had anything left to read.
    bool ReadSources();
    // Every source's Settle: the service calls it before it handles a request that could change
    // what they read.
    void SettleSources();

    // Takes out the streams of theChannel whose request numbers are listed; answers how many.
    size_t Cancel(uint16_t theChannel, const std::vector<uint16_t>& theNumbers);
    size_t DropChannel(uint16_t theChannel);
    void Clear() { myStreams.clear(); }

    bool IsEmpty() const { return myStreams.empty(); }
    size_t GetStreamCount() const { return myStreams.size(); }
    size_t GetMessageCount() const;
    // The bytes the waiting messages and their sources hold.
    size_t GetWaitingBytes() const;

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
