// Plain text from another program, as a paste reads it: the text up to its first NUL, converted
// to the viewer's line ends, cut into paragraphs. The paragraphs must tile the characters, hold
// no placeholder byte, and the conversion must be a fixed point of itself.

#include "text/text_scrap.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* theBytes = reinterpret_cast<const char*>(data);
    const void* theNul = std::memchr(theBytes, 0, size);
    const size_t theEnd = theNul ? size_t(static_cast<const char*>(theNul) - theBytes) : size;
    zTextScrap theScrap(512);
    theScrap.SetCharacters(zTextScrap::FromClipboardText(std::string_view(theBytes, theEnd)));
    if (theScrap.GetCharacters().find('\n') != std::string::npos || theScrap.GetCharacters().find('\1') != std::string::npos)
        std::abort();
    // The paste refuses a stretch longer than a paragraph holds; cut into paragraphs (as text
    // loaded from the store is) it still tiles the characters, each paragraph ending with its CR.
    theScrap.BuildParagraphs();
    uint32_t theSum = 0;
    for (const auto& theParagraph : theScrap.GetParagraphs()) {
        theSum += theParagraph->myLength;
        if (theParagraph->myLength == 0 || theSum > theScrap.GetTextLength())
            std::abort();
        if (theParagraph->IsEndFlagSet() != (theScrap.GetCharacters()[theSum - 1] == '\r'))
            std::abort();
    }
    if (theSum != theScrap.GetTextLength())
        std::abort();
    // Out and in again gives the same characters.
    if (zTextScrap::FromClipboardText(zTextScrap::ToClipboardText(theScrap.GetCharacters())) != theScrap.GetCharacters())
        std::abort();
    return 0;
}

void OrvaneFuzzSeeds(std::vector<std::string>& seeds)
{
    for (const char* theText : {"a\rb", "a\r\rb\r", "Caf\xe9\r\nline\r\n", "one two\tthree\r"})
        seeds.push_back(zTextScrap::ToClipboardText(theText) + std::string(1, '\0') + "junk");
    seeds.push_back("lone\nfeeds\n\nand\r\ncr\r");
    // Longer than a paragraph holds, with and without its CR at the cut.
    seeds.push_back(std::string(0x10000, 'w') + "\r\nnext");
    seeds.push_back(std::string(0xFFFF, 'w') + "\r\n" + std::string(0x1FFFF, 'x'));
}
