#pragma once
// Rebuilds the index files of the data directory from its record files. Of the live records of a
// part whose check holds, the one with the highest write sequence number gets the key and the
// others are freed: it is the last copy written, and every copy a store call acknowledged later
// would have a higher number. Records whose check fails get no key. The new index files are
// written under temporary names and renamed over the old ones only when complete; the rebuild
// marker exists from the start until the renames are done, so a rebuild cut short is run again
// at the next open.

#include <cstdint>

struct zIndexRebuildCounts {
    uint32_t myRecords = 0;      // keys written
    uint32_t myDuplicates = 0;   // records freed as older copies
    uint32_t myDamaged = 0;      // records whose check failed, and files whose walk stopped early
};

zIndexRebuildCounts RebuildIndexFiles();
// Whether a rebuild was cut short (its marker is there).
bool IsRebuildUnfinished();
