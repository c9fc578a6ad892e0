#pragma once
// Whole-directory work of the persistent store: mirroring a directory (one level), emptying it,
// its size, and the swaps that keep a good copy while another is made: a restore moves the data
// directory aside before it copies, a backup copies into a fresh sibling and swaps it in only when
// the copy is complete. Texts of directories end with the separator.

#include "platform/core/dyn_string.h"

#include <cstdint>
#include <string_view>

// Makes theTarget a mirror of theSource's normal files: target files the source lacks go, files
// whose write date, time and size match are kept, the others are copied in 4096-byte blocks (every
// block checked) and given the source's date and time. Answers false after any failure; the target
// is then emptied.
bool CopyDirectory(const cDynString& theSource, const cDynString& theTarget);
// Deletes every normal file of the directory; raises 13164 for one that cannot go.
void EmptyDirectory(const cDynString& theDirectory);
// The sum of the sizes of the directory's files (32 bits, saturating).
uint32_t DirectorySize(const cDynString& theDirectory);
// Whether the directory holds a file matching "*" + theExtension (every file for an empty one).
bool HasFiles(const cDynString& theDirectory, std::string_view theExtension = {});
// Deletes every file of the data directory matching "*" + theExtension; raises 13164 for one that
// cannot go.
void DeleteDataFiles(std::string_view theExtension);

// Moves the directory to a new sibling ("data" to "data.aside1", "data.aside2" ...), leaving none
// in its place; answers the sibling's text. Raises 13164 when it cannot.
cDynString MoveDirectoryAside(const cDynString& theDirectory);
// Copies theSource into a fresh sibling of theTarget and swaps it in for theTarget once the copy
// is complete; theTarget stays as it was when anything fails (answer false).
bool ReplaceDirectoryWithCopy(const cDynString& theSource, const cDynString& theTarget);

// The copy to restore from in place of theBackup: theBackup itself when it exists; else, when a
// backup's swap was cut between its two renames, the complete new copy (".new" beside ".old"), or
// the old one.
cDynString FindBackupCopy(const cDynString& theBackup);

// True when the marker did not exist and has been made; false when it existed (it is then deleted).
bool TakeRecoveryMarker();
void DeleteRecoveryMarker();
