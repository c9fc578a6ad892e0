#pragma once
// Puts the store's idle chores on the program's chore scheduler: the memory tuner and the
// write-through chore when the store opens, the removal chore and the compaction chores when the
// deletion list asks for them. Installed once at start-up, before the store opens.

void InstallStoreChores();
// Takes the starters out again (tests, shutdown).
void RemoveStoreChores();
