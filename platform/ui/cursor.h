#pragma once
// Cursors: the class library's normal (1) and wait (10) cursors and the program's cursors from
// cursor resources. SetCursor shows one over the whole program until another is set; a wait
// cursor guard shows the wait cursor while it lives.

#include "platform/core/object.h"
#include "platform/ui/win_constants.h"

#include <cstdint>

class cCursor : public cObject {
    OV_CLASS(cCursor, cObject)

    // kCursorNormal, kCursorWait, or the number of a cursor resource (an error when missing).
    explicit cCursor(uint16_t theId);
    uint16_t GetId() const { return myId; }

    // Shows this cursor over the program.
    void Set() const;
    static void SetCursor(uint16_t theId);
    // The cursor shown now (kCursorNormal when none was set).
    static uint16_t GetCurrent();

private:
    uint16_t myId;
};

// Shows the wait cursor while it lives, and the cursor that was shown before afterwards.
class cWaitCursor {
public:
    cWaitCursor();
    ~cWaitCursor();
    cWaitCursor(const cWaitCursor&) = delete;
    cWaitCursor& operator=(const cWaitCursor&) = delete;
private:
    uint16_t myPrevious;
};
