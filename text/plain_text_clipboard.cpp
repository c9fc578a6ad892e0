// The plain-text clipboard of the plain text viewer: the selection goes out as CF_TEXT (CR LF line
// ends, one closing NUL, no placeholders), and plain text comes in through a scrap inserted at
// the caret. The window layer converts CF_TEXT to and from the desktop's Unicode text.

#include "text/plain_text_viewer.h"

#include "platform/core/global_memory.h"
#include "platform/core/stream.h"
#include "platform/frame/error_message.h"
#include "platform/ui/application.h"
#include "platform/ui/clipboard_opener.h"
#include "platform/ui/cursor.h"
#include "shell/command_dict.h"
#include "shell/deferred_clipboard.h"
#include "text/text_panorama.h"
#include "text/text_scrap.h"

#include <algorithm>
#include <cstring>

namespace {

// The application's clipboard object, null when there is none.
cClipboard* ApplicationClipboard()
{
    cApplication* theApplication = cApplication::GetCurrent();
    if (theApplication)
        if (auto* theClipboard = dynamic_cast<cClipboard*>(theApplication->GetClipboard()))
            return theClipboard;
    return &cClipboard::Get();
}

// Where the text of a clipboard block ends: at its first NUL, else at its size.
size_t TextEnd(const char* theBytes, size_t theSize)
{
    const void* theNul = std::memchr(theBytes, 0, theSize);
    return theNul ? size_t(static_cast<const char*>(theNul) - theBytes) : theSize;
}

} // namespace

uint32_t zVWPlainText::CopySelectionTo(cStream& theStream, bool theConvert)
{
    if (!HasSelection())
        return 0;
    const std::string_view theRange =
        std::string_view(myText).substr(mySelectionStart.myOffset, mySelectionEnd.myOffset - mySelectionStart.myOffset);
    const std::string theBytes = theConvert ? zTextScrap::ToClipboardText(theRange) : std::string(theRange);
    uint32_t theCount = uint32_t(theBytes.size());
    theStream.Write(theBytes.data(), theCount);
    return theCount;
}

int zVWPlainText::Copy()
{
    if (!HasSelection())
        return 0;
    int theResult = 0;
    HGLOBAL theBlock = nullptr;
    try {
        cClipboard* theClipboard = ApplicationClipboard();
        if (auto* theDeferred = dynamic_cast<zDeferredClipboard*>(theClipboard))
            theDeferred->zDeferredClipboard::Clear();
        cClipboardOpener theOpener(*theClipboard);
        const std::string theText = zTextScrap::ToClipboardText(
            std::string_view(myText).substr(mySelectionStart.myOffset, mySelectionEnd.myOffset - mySelectionStart.myOffset));
        theBlock = GlobalAlloc(GMEM_MOVEABLE, uint32_t(theText.size() + 1));
        if (auto* theBytes = static_cast<char*>(GlobalLock(theBlock))) {
            std::memcpy(theBytes, theText.data(), theText.size());
            theBytes[theText.size()] = 0;
            GlobalUnlock(theBlock);
            theClipboard->Empty();
            theResult = theClipboard->SetData(CF_TEXT, theBlock);
            if (theResult)
                theBlock = nullptr;   // the clipboard's now
        }
    } catch (const std::exception&) {
        theResult = 0;
    }
    if (!theResult) {
        if (theBlock)
            GlobalFree(theBlock);
        cErrorMessage theNotice(kCopyNotice);
    }
    return theResult;
}

int zVWPlainText::Cut()
{
    if (!IsEditable() || Copy() != 1)
        return 0;
    return DeleteSelection();
}

bool zVWPlainText::CanPaste() const
{
    return ApplicationClipboard()->IsFormatAvailable(CF_TEXT) != 0;
}

int zVWPlainText::Paste()
{
    if (!IsEditable() || !CanPaste())
        return 0;
    std::string theText;
    bool theHasBlock = false;
    try {
        cClipboard* theClipboard = ApplicationClipboard();
        cClipboardOpener theOpener(*theClipboard);
        // The clipboard bounds what it hands out; the block is its own until the close.
        if (HGLOBAL theBlock = theClipboard->GetData(CF_TEXT)) {
            const uint32_t theSize = GlobalSize(theBlock);
            if (const auto* theBytes = static_cast<const char*>(GlobalLock(theBlock))) {
                theText.assign(theBytes, TextEnd(theBytes, theSize));
                GlobalUnlock(theBlock);
                theHasBlock = true;
            }
        }
    } catch (const std::exception&) {
        theHasBlock = false;
    }
    if (!theHasBlock) {
        cErrorMessage theNotice(kPasteNotice);
        return 0;
    }
    zTextScrap theScrap(512);
    theScrap.SetCharacters(zTextScrap::FromClipboardText(theText));
    // A paragraph is at most 65535 characters: text that would make a longer one is refused
    // whole, before anything changes.
    zPosition theStart, theEnd;
    GetSelection(theStart, theEnd);
    const zParagraph* theFirst = ParagraphAt(size_t(theStart.myParagraphIndex));
    const zParagraph* theLast = ParagraphAt(size_t(theEnd.myParagraphIndex));
    const uint32_t theHead = theStart.myOffsetInParagraph;
    const uint32_t theTail = theLast ? uint32_t(theLast->myLength - theEnd.myOffsetInParagraph) : 0;
    if (!theFirst || theScrap.LongestParagraphBetween(theHead, theTail) > kMaxParagraphLength) {
        cErrorMessage theNotice(kPasteNotice);
        return 0;
    }
    theScrap.BuildParagraphs();
    InsertScrap(theScrap);
    ScrollToCaret();
    return 1;
}

void zVWPlainText::CopyRangeTo(const zPosition& theStart, const zPosition& theEnd, zTextScrap& theScrap)
{
    const uint32_t theFrom = std::min<uint32_t>(theStart.myOffset, GetTextLength());
    const uint32_t theTo = std::clamp<uint32_t>(theEnd.myOffset, theFrom, GetTextLength());
    theScrap.SetCharacters(std::string_view(myText).substr(theFrom, theTo - theFrom));
}

void zVWPlainText::CopySelectionToScrap(zTextScrap& theScrap)
{
    CopyRangeTo(mySelectionStart, mySelectionEnd, theScrap);
}

void zVWPlainText::CopyOffsetsToScrap(uint32_t theStart, uint32_t theEnd, zTextScrap& theScrap)
{
    zPosition theFirst, theLast;
    OffsetToPosition(theStart, theFirst, true);
    OffsetToPosition(theEnd, theLast, false);
    CopyRangeTo(theFirst, theLast, theScrap);
}

uint16_t zVWPlainText::CopyCommand(cObject*, uint16_t, uint16_t theQuery, uint16_t* theOut)
{
    if (!HasSelection())
        return zCommandDict::kNoHandler;
    if (theQuery) {
        if (theOut)
            *theOut = 1;
        return 0;
    }
    Copy();
    return 0;
}
