/*
 * Builds one wildcard pattern from directory and kind, then steps a directory search through its
 * matches.
 */
#include "store/file_iterator.h"

#include "store/data_directory.h"
#include "store/store_file_spec.h"

zFileIterator::zFileIterator(uint16_t theKind) : zFileIterator(theKind, GetDataDirectory()) {}

zFileIterator::zFileIterator(uint16_t theKind, const cDynString& theDirectory) : myDirectory(theDirectory)
{
    const char* extension = GetExtension(theKind);
    myPattern = myDirectory + "*";
    // A kind without an extension falls back to matching every file.
    myPattern.Append(theKind == zFileSpec::AnyFile || !extension ? ".*" : extension);
}

bool zFileIterator::Next()
{
    const bool found = myRestart ? mySearch.FindFirst(myPattern.View(), cDirectorySearch::Normal) : mySearch.FindNext();
    // Set on a miss, so the next call goes through FindFirst again.
    myRestart = !found;
    return found;
}

uint8_t zFileIterator::GetFileNumber() const { return FileNumberFromName(GetName().View()); }
