#pragma once
// The message code under which the run loop shows a library error: the first class of the mapping
// that the error is of (subclasses before their group's base, then the class library's base, then
// the utility library's base); 13257 when none matches.

#include <cstdint>

class cApplication;
class cError;

uint16_t ErrorCodeFromException(const cApplication* theApplication, const cError& theError);
