#pragma once
// The DOS directory search: find first over a pattern "directory/*.*", then find next. Names
// match the pattern's '*' and '?' without regard to case ("*.*" matches every name); the answers
// are a name (Windows-1252), the DOS attribute byte, the size and the packed write date and time
// in local time. Entries come in name order; "." and ".." never come.

#include "platform/core/dyn_string.h"

#include <cstdint>
#include <string_view>
#include <vector>

class cDirectorySearch {
public:
    // DOS attribute bits. A search with attribute 0 finds normal files only (no directories, no
    // hidden or system files); Directory adds directories, Hidden and System add those files.
    enum Attribute : uint8_t {
        Normal = 0x00,
        ReadOnly = 0x01,      // the owner may not write it
        Hidden = 0x02,        // a name that begins with '.'
        System = 0x04,
        VolumeLabel = 0x08,
        Directory = 0x10,
        Archive = 0x20,       // every regular file
    };

    // Starts a search; false when nothing matches or the directory does not exist. The directory
    // part of thePattern is found as a file spec is ('\' or '/', without regard to case).
    bool FindFirst(std::string_view thePattern, uint8_t theAttributes);
    // The next entry; false at the end.
    bool FindNext();

    const cDynString& GetName() const { return myName; }
    uint8_t GetAttribute() const { return myAttribute; }
    uint32_t GetSize() const { return mySize; }   // clamped to 32 bits
    uint16_t GetDate() const { return myDate; }
    uint16_t GetTime() const { return myTime; }

    // Whether theName matches thePattern ('*' any run, '?' one character) without regard to case.
    static bool Matches(std::string_view thePattern, std::string_view theName);

private:
    struct Entry {
        cDynString myName;
        uint8_t myAttribute;
        uint32_t mySize;
        uint16_t myDate;
        uint16_t myTime;
    };
    bool Take();

    std::vector<Entry> myEntries;
    size_t myNext = 0;
    cDynString myName;
    uint8_t myAttribute = 0;
    uint32_t mySize = 0;
    uint16_t myDate = 0;
    uint16_t myTime = 0;
};
