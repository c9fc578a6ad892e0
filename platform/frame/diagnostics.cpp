/*
 * Answers each start with true; no state links the two calls.
 */
#include "platform/frame/diagnostics.h"

bool StartDiagnostics()
{
    return true;
}

void StopDiagnostics()
{
}
