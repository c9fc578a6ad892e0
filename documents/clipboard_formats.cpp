/*
 * Keeps the format ids in one function-local table that the lookups share and the registration
 * fills. Before registration the private slots hold 0, so the id lookups already work for plain
 * text while the availability test answers 0 for each index.
 */
#include "documents/clipboard_formats.h"

#include "platform/ui/clipboard.h"

namespace {

struct FormatTable {
    bool myRegistered = false;
    uint16_t myIDs[kProgramClipboardFormatCount] = {CF_TEXT, 0, 0, 0, 0};
};

FormatTable& Table()
{
    static FormatTable theTable;
    return theTable;
}

} // namespace

void RegisterProgramClipboardFormats()
{
    FormatTable& theTable = Table();
    if (theTable.myRegistered)
        return;
    for (uint16_t theIndex = kElementsClipboardFormat; theIndex < kProgramClipboardFormatCount; ++theIndex)
        theTable.myIDs[theIndex] = cClipboard::RegisterFormat(kProgramClipboardFormatNames[theIndex]);
    theTable.myRegistered = true;
}

int IsProgramClipboardFormatAvailable(uint16_t theIndex)
{
    const FormatTable& theTable = Table();
    if (!theTable.myRegistered || theIndex >= kProgramClipboardFormatCount)
        return 0;
    return cClipboard::Get().IsFormatAvailable(theTable.myIDs[theIndex]) ? 1 : 0;
}

uint16_t GetProgramClipboardFormat(uint16_t theIndex)
{
    return theIndex < kProgramClipboardFormatCount ? Table().myIDs[theIndex] : 0;
}

uint16_t FindProgramClipboardFormat(uint16_t theFormat)
{
    // Before registration four slots hold 0, so a format id of 0 would match index 1 without the
    // second test; with it the answer is 5.
    for (uint16_t theIndex = 0; theIndex < kProgramClipboardFormatCount; ++theIndex)
        if (Table().myIDs[theIndex] == theFormat && theFormat != 0)
            return theIndex;
    return kProgramClipboardFormatCount;
}
