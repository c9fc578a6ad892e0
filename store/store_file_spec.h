#pragma once
// zFileSpec: the spec of one file of the store's data directory, named from its file
// number and kind. Odd numbers are user files ("udata"), even numbers system files ("sdata"); the
// first file of each stem has no sequence character, then '2'-'9' and 'A'-'Z' follow, so the
// numbers 1 to 70 have names. Names are written in lower case and found without regard to case.

#include "platform/core/file_spec.h"

#include <cstdint>
#include <string_view>

class zFileSpec : public cFileSpec {
    OV_CLASS(zFileSpec, cFileSpec)

    enum Kind : uint16_t { RecordFile = 0, IndexFile = 1, PodFile = 2, AnyFile = 3 };
    static constexpr uint8_t kLastFileNumber = 70;

    // The path in the data directory; theFileNumber must lie in 1..70.
    zFileSpec(uint8_t theFileNumber, uint16_t theKind);

    uint8_t GetFileNumber() const { return myFileNumber; }
    uint16_t GetKind() const { return myKind; }
    bool IsUserFile() const { return (myFileNumber & 1) != 0; }

    // The file's name without the directory: "udata2.xxx".
    static cDynString GetFileName(uint8_t theFileNumber, uint16_t theKind);

private:
    uint8_t myFileNumber;
    uint16_t myKind;
};

// ".xxx", ".xxy", ".pod" for kinds 0-2; null for any other kind.
const char* GetExtension(uint16_t theKind);

// The file number of a store file's name (the directory part is ignored; case is not looked at):
// 1 for udata.xxx, 2 for sdata.xxy, 3 for udata2.xxx, 22 for sdatab.xxx. A name that is not a
// stem, an optional sequence character '2'-'9' or 'A'-'Z' and an extension answers 0.
uint8_t FileNumberFromName(std::string_view thePath);
