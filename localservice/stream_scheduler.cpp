/*
 * Keeps outgoing answers as a list of streams and hands out one message per call, chosen by
 * priority, hold time and source readiness. Add appends streams, TakeNext shortens and rotates
 * them, and Cancel and DropChannel remove them whole. A listed stream has at least one message,
 * which is why TakeNext and GetNextRelease read its front unchecked. List order carries the
 * turn-taking, so it must change only through these steps.
 */
#include "localservice/stream_scheduler.h"

#include <algorithm>

void lsStreamScheduler::Add(uint16_t theChannel, uint16_t theNumber, uint16_t thePriority, std::vector<Message> theMessages)
{
    if (theMessages.empty())
        return;
    Stream stream{theChannel, theNumber, thePriority, {}};
    // A source already at its end has nothing to give as a head, so it is left out; a stream left
    // with no message is not added.
    for (Message& message : theMessages)
        if (!message.mySource || !message.mySource->IsAtEnd())
            stream.myMessages.push_back(std::move(message));
    if (!stream.myMessages.empty())
        myStreams.push_back(std::move(stream));
}

std::optional<lsStreamScheduler::Taken> lsStreamScheduler::TakeNext(uint64_t theNowMs)
{
    auto best = myStreams.end();
    for (auto at = myStreams.begin(); at != myStreams.end(); ++at) {
        const Message& head = at->myMessages.front();
        if (head.myNotBeforeMs > theNowMs || (head.mySource && !head.mySource->IsReady()))
            continue;
        // Strictly greater keeps the earliest among equals: with A and B at 5 and C at 3, all
        // ready, calls give A, B, A, B, and C only while neither A nor B can go.
        if (best == myStreams.end() || at->myPriority > best->myPriority)
            best = at;
    }
    if (best == myStreams.end())
        return std::nullopt;
    Message& front = best->myMessages.front();
    Taken taken{best->myChannel, {}, {}};
    if (front.mySource) {
        // The source stays at the head of its stream until its last message is taken.
        taken.myMessage.myNumber = front.myNumber;
        taken.myMessage.myNotBeforeMs = front.myNotBeforeMs;
        // This shared reference keeps the source, and so the bytes of myPart, alive after
        // pop_front drops the queue's own.
        taken.myMessage.mySource = front.mySource;
        taken.myPart = front.mySource->Next(taken.myMessage.myClassID);
        if (front.mySource->IsAtEnd())
            best->myMessages.pop_front();
    } else {
        taken.myMessage = std::move(front);
        best->myMessages.pop_front();
    }
    if (best->myMessages.empty())
        myStreams.erase(best);
    else
        myStreams.splice(myStreams.end(), myStreams, best);
    return taken;
}

std::optional<uint64_t> lsStreamScheduler::GetNextRelease(uint64_t theNowMs) const
{
    std::optional<uint64_t> earliest;
    for (const Stream& stream : myStreams) {
        const uint64_t at = stream.myMessages.front().myNotBeforeMs;
        // A head that is due but whose source is not ready gives no time here; it waits on
        // ReadSources, not the clock.
        if (at > theNowMs && (!earliest || at < *earliest))
            earliest = at;
    }
    return earliest;
}

bool lsStreamScheduler::ReadSources()
{
    bool isRead = false;
    // The loop goes on after a true answer, so one source cannot keep later ones from their step.
    for (Stream& stream : myStreams)
        for (Message& message : stream.myMessages)
            if (message.mySource && message.mySource->ReadMore())
                isRead = true;
    return isRead;
}

void lsStreamScheduler::SettleSources()
{
    for (Stream& stream : myStreams)
        for (Message& message : stream.myMessages)
            if (message.mySource)
                message.mySource->Settle();
}

size_t lsStreamScheduler::Cancel(uint16_t theChannel, const std::vector<uint16_t>& theNumbers)
{
    return myStreams.remove_if([&](const Stream& s) {
        return s.myChannel == theChannel && std::find(theNumbers.begin(), theNumbers.end(), s.myNumber) != theNumbers.end();
    });
}

size_t lsStreamScheduler::DropChannel(uint16_t theChannel)
{
    return myStreams.remove_if([&](const Stream& s) { return s.myChannel == theChannel; });
}

size_t lsStreamScheduler::GetMessageCount() const
{
    size_t count = 0;
    for (const Stream& stream : myStreams)
        for (const Message& message : stream.myMessages)
            count += CountOf(message);
    return count;
}

size_t lsStreamScheduler::GetWaitingBytes() const
{
    size_t bytes = 0;
    for (const Stream& stream : myStreams)
        for (const Message& message : stream.myMessages)
            bytes += message.mySource ? message.mySource->GetHeldBytes() : message.myBytes.size();
    return bytes;
}
