#pragma once
// A framing event: a number (1536 to 1539, or another window message number such as 18) with a
// word and a long parameter. Posted to the main window as a window message of its number when the
// application has installed its poster; otherwise it goes to frame's own queue, which a program
// without windows dispatches from its loop.
//
// 1536 does nothing; 1537 carries a chore's notice (word: the wake-up id, long: the argument);
// 1538 is the framing library's own handling; 1539 runs the application's post-start step.

#include "platform/core/object.h"

#include <cstdint>
#include <functional>
#include <memory>

class cFrameEvent;

// The object that an event names: made for the event, asked to handle it, then deleted.
class cFrameEventObject : public cObject {
    OV_CLASS(cFrameEventObject, cObject)
    virtual void HandleEvent(const cFrameEvent& theEvent) = 0;
};

class cFrameEvent : public cObject {
    OV_CLASS(cFrameEvent, cObject)

    enum Number : uint16_t { Nothing = 1536, ChoreNotice = 1537, FrameHandling = 1538, AfterStart = 1539 };
    static constexpr uint16_t kFirstNumber = 0x600;   // window messages 0x600 to 0x700 are framing events
    static constexpr uint16_t kLastNumber = 0x700;

    using Poster = std::function<void(const cFrameEvent&)>;
    using Handler = std::function<void(const cFrameEvent&)>;

    explicit cFrameEvent(uint16_t theNumber, uint16_t theWordParam = 0, intptr_t theLongParam = 0)
        : myNumber(theNumber), myWordParam(theWordParam), myLongParam(theLongParam) {}

    uint16_t GetNumber() const { return myNumber; }
    uint16_t GetWordParam() const { return myWordParam; }
    intptr_t GetLongParam() const { return myLongParam; }
    static bool IsFrameEventNumber(uint32_t theMessage) { return theMessage >= kFirstNumber && theMessage <= kLastNumber; }

    // Posts the event: through the installed poster, else into frame's own queue.
    void Post() const;
    // Into frame's own queue, whatever poster is installed (a poster that cannot deliver yet).
    void PostToOwnQueue() const;

    // The object that the event names, or null (1537: the wake-up of the chore its word names).
    std::unique_ptr<cFrameEventObject> MakeObject() const;
    // The framing library's handling: makes the named object, lets it handle the event, deletes it.
    void Handle() const;

    // The application installs the poster that turns events into window messages; null restores
    // frame's own queue.
    static void SetPoster(Poster thePoster);
    // A program without windows: dispatches the events posted so far, in posting order, to
    // theHandler (null: the framing library's handling). Answers how many were dispatched.
    static size_t DispatchPending(const Handler& theHandler = {});
    static size_t GetPendingCount();
    static void DiscardPending();

private:
    uint16_t myNumber;
    uint16_t myWordParam;
    intptr_t myLongParam;
};
