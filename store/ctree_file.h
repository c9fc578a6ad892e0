#pragma once
// zCtreeFile: one open index file of the store (udata.xxy for local parts, sdata.xxy for the rest),
// kept in the index-file table; its slot there is its number in the index library. A file that
// does not exist is created on first use. Every failure of the index library raises 13165.
//
// StartIndexLibrary and StopIndexLibrary bracket the store's use of index files (open and resume;
// close and pause); stopping closes every index file.

#include "platform/index/index_file.h"
#include "store/kestrin_file.h"

#include <cstdint>

class zCtreeFile : public zKestrinFile {
    OV_CLASS(zCtreeFile, zKestrinFile)

    // The open index file of theFileNumber, opened or created when it is not in the table.
    static zCtreeFile& Get(uint8_t theFileNumber);

    explicit zCtreeFile(uint8_t theFileNumber);
    ~zCtreeFile() override;

    // False when the file does not exist; a damaged one raises 13165.
    bool Open() override;
    bool Create() override;
    bool Close() override;

    uint16_t GetLibraryFileNumber() const { return myLibraryFileNumber; }
    cIndexFile& GetIndex() { return myIndex; }
    // Raises 13165 for any status but Success, naming the file and what was done.
    void Check(cIndexFile::Status theStatus, const char* theWhat) const;

private:
    friend class zCtreeIndex;

    cIndexFile myIndex;
    uint16_t myLibraryFileNumber = 0;
};

bool StartIndexLibrary();
void StopIndexLibrary();
bool IsIndexLibraryStarted();
