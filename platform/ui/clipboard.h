#pragma once
// The application's clipboard object, over the desktop's clipboard. Formats are 16-bit ids:
// CF_TEXT (1) is plain text, Windows-1252 with CR LF line ends and a closing NUL in the program,
// converted at the edge to and from the desktop's Unicode text; private formats registered by
// name ("zElements", "zLinks", "zTAG", "zMetafile") get ids from 0xC000, stable for the run, and
// travel as MIME types of our own ("application/x-orvane-" and the name in lower case). Private
// formats are offered to other programs too, so two windows of the client can copy between them;
// whatever arrives is read with a bound (kMaxDataBytes) and given only to the converters, which
// accept only what they can read: the bytes may come from any program.
//
// The clipboard is used between an open and a close (cClipboardOpener does both). A scrap handed
// over with SetScrap is rendered only when some window asks for one of the converters' formats
// (delayed rendering).

#include "platform/core/global_memory.h"
#include "platform/core/object.h"
#include "platform/ui/forward.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class cClipboardPeer;

constexpr uint16_t CF_TEXT = 1;

class cClipboard : public cObject {
    OV_CLASS(cClipboard, cObject)

    static constexpr uint16_t kFirstPrivateFormat = 0xC000;
    static constexpr uint32_t kMaxDataBytes = 16u * 1024 * 1024;

    cClipboard();
    ~cClipboard() override;
    cClipboard(const cClipboard&) = delete;
    cClipboard& operator=(const cClipboard&) = delete;

    // The application's clipboard (the one InitClipboard made), else one made on first use.
    static cClipboard& Get();

    // A format id for a name (names compared without regard to case); the same for the run.
    static uint16_t RegisterFormat(std::string_view theName);
    // The name of a registered format ("" for CF_TEXT and unknown ids).
    static std::string GetFormatName(uint16_t theFormat);

    // Converters, one per format; a second for a format replaces the first.
    void AddConverter(std::unique_ptr<cScrapConverter> theConverter);
    cScrapConverter* FindConverter(uint16_t theFormat) const;

    // Open and close nest; Close frees the blocks GetData handed out.
    void Open();
    void Close();
    bool IsOpen() const { return myOpenCount > 0; }
    // Empties the clipboard and makes the program its owner (open only).
    void Empty();

    // 1 when the clipboard holds theFormat (also when it would be rendered on request).
    int IsFormatAvailable(uint16_t theFormat) const;
    int IsFormatAvailable(std::span<const uint16_t> theFormats) const;   // any of them
    // Puts theBlock's bytes on the clipboard as theFormat (added to what the program put there
    // since the last Empty). Answers 1 and owns (and frees) the block; 0 when the clipboard is not
    // open or the format unknown, and the caller keeps the block.
    int SetData(uint16_t theFormat, HGLOBAL theBlock);
    // A block holding theFormat, owned by the clipboard until the close; null when the format is
    // not there. Data longer than kMaxDataBytes throws xCantGetClipboardData.
    HGLOBAL GetData(uint16_t theFormat);
    // A copy of the bytes GetData hands out, taken while the clipboard is open (this opens and
    // closes it when it is not); empty when the format is not there.
    std::vector<uint8_t> CopyData(uint16_t theFormat);

    // Delayed rendering: empties the clipboard and offers the converters' formats for theScrap,
    // which the clipboard keeps (until the clipboard changes).
    void SetScrap(std::unique_ptr<cObject> theScrap);
    // The first format of theFormats that is there and has a converter that reads it, read into a
    // new scrap; null when none.
    std::unique_ptr<cObject> GetScrap(std::span<const uint16_t> theFormats);

    // Plain text, Windows-1252 with CR LF line ends, without its NUL (each opens and closes).
    void SetText(std::string_view theText);
    std::optional<std::string> GetText();

    // Closes everything still open.
    void Clear();

    cClipboardPeer& GetPeer() const { return *myPeer; }

private:
    std::unique_ptr<cClipboardPeer> myPeer;
    std::vector<std::unique_ptr<cScrapConverter>> myConverters;
    std::vector<HGLOBAL> myHandedOut;   // freed at the close
    int myOpenCount = 0;
};
