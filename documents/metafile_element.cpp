/*
 * Copies a file on disk into the element's content stream, piece by piece from offset 0.
 */
#include "documents/metafile_element.h"

#include "platform/core/error.h"
#include "platform/core/file.h"
#include "platform/core/file_spec.h"
#include "store/text_stream.h"

namespace {
// Pieces in which a file is copied into the content.
constexpr uint32_t kReadPiece = 512;
}

bool zMetafileElement::ImportFile(const cFileSpec& thePath)
{
    cFile theFile(thePath);
    try {
        theFile.Open(cFile::ReadOnly);
    } catch (const cError&) {
        return false;
    }
    auto* theStream = static_cast<zTextStream*>(GetContentStream());
    uint8_t thePiece[kReadPiece];
    uint32_t theDone = 0;
    for (;;) {
        // Set again on each pass: it goes in as the room in thePiece and comes back as the bytes
        // read. A 1300-byte file can arrive as 512, 512 and 276.
        uint32_t theCount = kReadPiece;
        if (!theFile.Read(thePiece, theCount) || theCount == 0)
            break;
        theStream->WriteAt(thePiece, theCount, theDone);
        theDone += theCount;
    }
    return true;
}
