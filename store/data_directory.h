#pragma once
// Where the store keeps its files: under the root directory ([ObjectStore] "RootDataDirectory",
// else the program's directory) the data directory "data", its mirror "backup" made at close, and
// "core", the store that comes with the installation. Texts end with the separator.

#include "platform/core/dyn_string.h"

// Builds the data directory's text from the root and makes the directory (one that exists is no
// failure); raises 13164 when it cannot be made. Answers the text.
const cDynString& PrepareDataDirectory();
// The data directory's text (from the settings' root until PrepareDataDirectory ran).
const cDynString& GetDataDirectory();
// The data directory under the settings' root as it is now (PrepareDataDirectory's text to be).
cDynString GetDataDirectoryOfRoot();
cDynString GetBackupDirectory();
cDynString GetCoreDirectory();
// The marker that exists while an index rebuild runs: "recover.ndx" in the data directory.
cDynString GetRecoveryMarkerPath();
// The marker of an index rebuild under way, "rebuild.ndx": found at open, the rebuild runs again.
cDynString GetRebuildMarkerPath();
// The store's lock file, "store.lck": the store that holds it owns the root's directories. It lies
// in the root, beside the data directory, so that a restore that swaps the data directory keeps
// it; an older store may still have one in the data directory, which no copy takes along.
cDynString GetLockFileName();
// The directory that holds the lock file: the settings' root, made when it is missing; raises
// 13164 when it cannot be made.
cDynString PrepareLockDirectory();
