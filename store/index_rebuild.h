#pragma once
// Rebuilds the index files of the data directory from its record files: every index file is made
// anew and every live record gets its key. Two live records of one part (a write cut short between
// appending a grown record and freeing the old one) keep the later-written record; the other is
// freed. Records are walked in file number order, then by offset; a walk stops at a record that is
// cut short or whose length passes the end of its file.

#include <cstdint>

struct zIndexRebuildCounts {
    uint32_t myRecords = 0;      // keys written
    uint32_t myDuplicates = 0;   // records freed as older copies
    uint32_t myDamaged = 0;      // files whose walk stopped early
};

zIndexRebuildCounts RebuildIndexFiles();
