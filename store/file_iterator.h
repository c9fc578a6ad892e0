#pragma once
// zFileIterator: the normal files of one directory (no directories, hidden or system files) whose
// names end in the extension of a store file kind, or every file for kind 3. When the walk ends it
// starts again at the next Next, so one iterator can be run several times.

#include "platform/core/directory_search.h"
#include "platform/core/dyn_string.h"
#include "platform/core/object.h"

#include <cstdint>

class zFileIterator : public cObject {
    OV_CLASS(zFileIterator, cObject)

    // The data directory.
    explicit zFileIterator(uint16_t theKind);
    // theDirectory ends with the separator.
    zFileIterator(uint16_t theKind, const cDynString& theDirectory);

    bool Next();
    // The current file: its name, FileNumberFromName of it (0 when it is no store file name), its
    // path, and what the directory search gave.
    const cDynString& GetName() const { return mySearch.GetName(); }
    uint8_t GetFileNumber() const;
    cDynString GetPath() const { return myDirectory + GetName().View(); }
    uint32_t GetSize() const { return mySearch.GetSize(); }
    uint16_t GetDate() const { return mySearch.GetDate(); }
    uint16_t GetTime() const { return mySearch.GetTime(); }

private:
    cDynString myDirectory;
    cDynString myPattern;
    cDirectorySearch mySearch;
    bool myRestart = true;
};
