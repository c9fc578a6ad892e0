#pragma once
// What the application asks of the object that owns the active desktop window when that object
// routes commands through its own levels (the inspector director: its viewer window, then the
// window's viewer, each through the command dictionary at its own type code). The answers follow
// the command dictionary's: the bit of value 2 set passes the command on, 3 means no handler.

#include <cstdint>

class cObject;

class zCommandRouter {
public:
    virtual ~zCommandRouter() = default;
    // Innermost level first.
    virtual uint16_t RouteCommand(uint16_t theCommand, cObject* theArgument, uint16_t theQuery, uint16_t* theOut) = 0;
    // Outermost level first.
    virtual uint16_t RouteCommandOuterFirst(uint16_t theCommand, cObject* theArgument, uint16_t theQuery, uint16_t* theOut) = 0;
};
