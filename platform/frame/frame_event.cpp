#include "platform/frame/frame_event.h"

#include "platform/frame/chore_scheduler.h"

#include <deque>
#include <utility>

namespace {

struct EventQueue {
    cFrameEvent::Poster myPoster;
    std::deque<cFrameEvent> myPending;
};

EventQueue& Queue()
{
    static EventQueue theQueue;
    return theQueue;
}

// The object a chore's notice names: the wake-up of the chore registered under the notice's target.
class cChoreWakeUp : public cFrameEventObject {
    OV_CLASS(cChoreWakeUp, cFrameEventObject)
    void HandleEvent(const cFrameEvent& theEvent) override
    {
        GetChoreScheduler().WakeUp(theEvent.GetWordParam(),
                                   static_cast<uint32_t>(theEvent.GetLongParam()));
    }
};

} // namespace

void cFrameEvent::Post() const
{
    EventQueue& queue = Queue();
    if (queue.myPoster)
        queue.myPoster(*this);
    else
        queue.myPending.push_back(*this);
}

void cFrameEvent::PostToOwnQueue() const
{
    Queue().myPending.push_back(*this);
}

std::unique_ptr<cFrameEventObject> cFrameEvent::MakeObject() const
{
    if (myNumber == ChoreNotice)
        return std::make_unique<cChoreWakeUp>();
    return nullptr;
}

void cFrameEvent::Handle() const
{
    if (std::unique_ptr<cFrameEventObject> object = MakeObject())
        object->HandleEvent(*this);
}

void cFrameEvent::SetPoster(Poster thePoster)
{
    Queue().myPoster = std::move(thePoster);
}

size_t cFrameEvent::DispatchPending(const Handler& theHandler)
{
    // Only the events posted before the call: handlers that post again are served next time.
    std::deque<cFrameEvent> events;
    events.swap(Queue().myPending);
    size_t count = 0;
    while (!events.empty()) {
        const cFrameEvent event = events.front();
        events.pop_front();
        ++count;
        try {
            if (theHandler)
                theHandler(event);
            else
                event.Handle();
        } catch (...) {
            // Keep the events not yet dispatched, ahead of any posted meanwhile.
            auto& pending = Queue().myPending;
            pending.insert(pending.begin(), events.begin(), events.end());
            throw;
        }
    }
    return count;
}

size_t cFrameEvent::GetPendingCount()
{
    return Queue().myPending.size();
}

void cFrameEvent::DiscardPending()
{
    Queue().myPending.clear();
}
