/*
 * Walks a position over the tokens of one script line. Callers peek with NextIs or NextIsWord,
 * take tokens with Word, Text and the number readers, and finish with ExpectEnd or OpensBlock so
 * that surplus tokens are refused. A token of the wrong kind is not consumed but ends in Fail,
 * which does not return.
 */
#pragma once
// Reads the tokens of one script line in order, for the resource compiler; every fault names the
// line.

#include "resources/tools/script_lines.h"

#include <cstdint>
#include <string>
#include <string_view>

class cLineReader {
public:
    // Both references are kept, so the script and the line must outlive the reader.
    cLineReader(const cScriptLines& theScript, const Line& theLine) : myScript(theScript), myLine(theLine) {}

    [[noreturn]] void Fail(const std::string& theMessage) const { myScript.Fail(myLine.myNumber, theMessage); }
    bool AtEnd() const { return myAt >= myLine.myTokens.size(); }
    bool NextIs(Token::Kind theKind) const { return !AtEnd() && myLine.myTokens[myAt].myKind == theKind; }
    bool NextIsWord(std::string_view theWord) const { return NextIs(Token::Word) && myLine.myTokens[myAt].myText == theWord; }

    std::string Word(const char* theWhat)
    {
        if (!NextIs(Token::Word))
            Fail(std::string("expected ") + theWhat);
        return myLine.myTokens[myAt++].myText;
    }

    std::string Text(const char* theWhat)
    {
        if (!NextIs(Token::Text))
            Fail(std::string("expected ") + theWhat + " in quotes");
        return myLine.myTokens[myAt++].myText;
    }

    long Number(const char* theWhat, long theLow, long theHigh)
    {
        std::string word = Word(theWhat);
        size_t used = 0;
        long value = 0;
        try {
            // Base 0 reads 0x10 as 16 and 010 as 8. A conversion error, overflow included, leaves
            // used at 0, and a partial read such as 12x leaves it at 2 of 3, so both fail the
            // length check below.
            value = std::stol(word, &used, 0);
        } catch (const std::exception&) {
            used = 0;
        }
        if (used != word.size())
            Fail(std::string("expected ") + theWhat + ", found \"" + word + "\"");
        if (value < theLow || value > theHigh)
            Fail(std::string(theWhat) + " " + word + " lies outside " + std::to_string(theLow) + " to " +
                 std::to_string(theHigh));
        return value;
    }

    uint16_t U16(const char* theWhat) { return static_cast<uint16_t>(Number(theWhat, 0, 0xFFFF)); }
    int16_t I16(const char* theWhat) { return static_cast<int16_t>(Number(theWhat, -32768, 32767)); }

    // A block opener at the end of the line; answers whether there is one.
    bool OpensBlock()
    {
        if (!NextIs(Token::Open))
            return false;
        ++myAt;
        // The brace must be the line's last token; the block's content starts on the next line.
        ExpectEnd();
        return true;
    }

    void ExpectEnd() const
    {
        if (!AtEnd())
            Fail("unexpected \"" + myLine.myTokens[myAt].myText + "\"");
    }

private:
    const cScriptLines& myScript;
    const Line& myLine;
    size_t myAt = 0;
};

// A "}" alone on its line.
inline bool IsBlockEnd(const Line& theLine)
{
    return theLine.myTokens.size() == 1 && theLine.myTokens[0].myKind == Token::Close;
}
