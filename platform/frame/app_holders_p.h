#pragma once
// Inside frame only: cFrameApp enters itself in the application holder and leaves it again.

class cFrameApp;

void SetFrameApplication(cFrameApp* theApplication);
