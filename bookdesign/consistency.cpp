/*
 * Holds one program-wide assertion handler and sends failed checks to it, handing the condition
 * back so the caller chooses how to go on.
 */
#include "bookdesign/consistency.h"

#include "platform/frame/error_message.h"

namespace {
zAssertionHandler theHandler = &IgnoreAssertion;
}

int IgnoreAssertion(const char*, const char*, int) { return 0; }

zAssertionHandler GetAssertionHandler() { return theHandler; }

zAssertionHandler SetAssertionHandler(zAssertionHandler theNewHandler)
{
    zAssertionHandler before = theHandler;
    // Null puts IgnoreAssertion back, so CheckConsistency can call theHandler without a null test.
    theHandler = theNewHandler ? theNewHandler : &IgnoreAssertion;
    return before;
}

bool CheckConsistency(bool theCondition, const char* theExpression, const char* theSource, int theLine)
{
    if (!theCondition)
        theHandler(theExpression, theSource, theLine);
    return theCondition;
}

void ReportUnsupported()
{
    cErrorMessage notice(kUnsupportedNotice);
}
