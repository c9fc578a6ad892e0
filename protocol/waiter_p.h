#pragma once
// Between the waiters and the read entry: a running count of the messages that waiters took as
// their own, so that the read entry can tell an answer that no waiter took.

#include <cstdint>

uint32_t GetClaimedResponseCount();
void NoteClaimedResponse();
