#pragma once
// What a task list tells the status objects that show it (the toolbar's and its window's): the
// list's state or the running task's progress. The windows implement it; the list only feeds it.

#include "items/oid.h"

#include <cstdint>

class zTaskStatusView {
public:
    virtual ~zTaskStatusView() = default;

    // The subject is the list itself (theItem the list too, thePart its current index) or the
    // running task (theItem what its waiter fetches, thePart the part that came).
    virtual void ShowTask(const zOID& theSubject, const zOID& theItem, int32_t thePart) = 0;
    // The item whose parts move the bar now.
    virtual const zOID& GetItemzOID() const = 0;
    // Takes over theOther's progress, scaled to this view's bar.
    virtual void TakeProgressFrom(const zTaskStatusView& theOther) = 0;
};
