#pragma once
// The diagnostic library's start and stop. There is nothing to set up: both succeed and do nothing.

bool StartDiagnostics();
void StopDiagnostics();
