#pragma once
// The program's clipboard formats: a table of five format ids, filled once per run. Index 0 is
// plain text from the start; the private formats are registered by name, in table order.

#include <cstdint>
#include <string_view>

enum ProgramClipboardFormat : uint16_t {
    kTextClipboardFormat = 0,
    kElementsClipboardFormat = 1,   // "zElements": an element block of any elements
    kLinksClipboardFormat = 2,      // "zLinks": an element block of link elements only
    kTAGClipboardFormat = 3,        // "zTAG": the text engine's aggregate scrap
    kMetafileClipboardFormat = 4,   // "zMetafile": a metafile element's content
    kProgramClipboardFormatCount = 5,
};

// The registered names of indexes 1 to 4.
inline constexpr std::string_view kProgramClipboardFormatNames[kProgramClipboardFormatCount] = {
    "", "zElements", "zLinks", "zTAG", "zMetafile"};

// Registers the private formats with the application's clipboard; a second call changes nothing.
void RegisterProgramClipboardFormats();
// 0 before registration; else whether the clipboard holds data in the format at theIndex.
int IsProgramClipboardFormatAvailable(uint16_t theIndex);
// The format id at theIndex (0 for a private format before registration).
uint16_t GetProgramClipboardFormat(uint16_t theIndex);
// The index of a format id in the table, or kProgramClipboardFormatCount.
uint16_t FindProgramClipboardFormat(uint16_t theFormat);
