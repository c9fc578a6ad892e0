#pragma once
// The consistency helpers that every subsystem calls. A failed check goes to the assertion
// handler with the expression, the source and the line; the handler in force ignores it, so a
// check never stops the caller, which carries on with what it has.

#include <cstdint>

// True for a null pointer.
inline bool IsBadPointer(const void* thePointer) { return thePointer == nullptr; }
inline bool IsBadObjectPointer(const void* thePointer) { return thePointer == nullptr; }
template <class F>
bool IsBadFunctionPointer(F* theFunction) { return theFunction == nullptr; }

using zAssertionHandler = int (*)(const char* theExpression, const char* theSource, int theLine);
// Answers 0 and does nothing.
int IgnoreAssertion(const char* theExpression, const char* theSource, int theLine);
// The handler in force; IgnoreAssertion from load time. Tests install one that counts.
zAssertionHandler GetAssertionHandler();
zAssertionHandler SetAssertionHandler(zAssertionHandler theHandler);
// Calls the handler when theCondition is false; answers theCondition.
bool CheckConsistency(bool theCondition, const char* theExpression, const char* theSource, int theLine);

// Shows the notice of an operation a subclass should have provided (message code 13150).
void ReportUnsupported();
inline constexpr uint16_t kUnsupportedNotice = 13150;

#define BD_CHECK(condition, source) CheckConsistency(bool(condition), #condition, source, __LINE__)
#define BD_CHECK_POINTER(pointer, source) \
    CheckConsistency(!IsBadPointer(pointer), #pointer " IS A BAD POINTER!", source, __LINE__)
