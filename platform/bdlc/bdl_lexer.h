#pragma once
// Splits a design source into tokens: names, keywords, numbers, strings and punctuation. Comments
// and blanks are skipped, lines are counted at LF, and every lexical error is reported with its line
// and the lexer goes on after it, so the parser sees a complete token stream.

#include "platform/bdlc/bdl_vocabulary.h"

#include <cstdint>
#include <string>
#include <string_view>

class BDLDiagnostics;

struct BDLToken {
    enum class Kind : uint8_t { End, Name, Keyword, Integer, String, Punct };
    Kind myKind = Kind::End;
    int myLine = 1;
    std::string_view myText;   // the raw lexeme
    std::string myString;      // a string's bytes after escapes
    uint32_t myInteger = 0;
    // A name that is a key or a viewer type (the two sets are disjoint).
    const BDLKeyInfo* myKey = nullptr;
    const BDLViewerTypeInfo* myViewerType = nullptr;

    bool IsPunct(char thePunct) const { return myKind == Kind::Punct && myText.size() == 1 && myText[0] == thePunct; }
    bool IsKeyword(std::string_view theWord) const { return myKind == Kind::Keyword && myText == theWord; }
};

class BDLLexer {
public:
    static constexpr size_t kMaxStringBytes = 4095;
    static constexpr size_t kMaxNameBytes = 63;

    BDLLexer(std::string_view theSource, BDLDiagnostics& theDiagnostics);

    // The next token, into theToken.
    void Next(BDLToken& theToken);

private:
    void SkipBlanksAndComments();
    void LexName(BDLToken& theToken);
    void LexNumber(BDLToken& theToken);
    void LexString(BDLToken& theToken);
    bool AtEnd() const { return myPos >= mySource.size(); }
    char Peek(size_t theAhead = 0) const
    {
        return myPos + theAhead < mySource.size() ? mySource[myPos + theAhead] : '\0';
    }

    std::string_view mySource;
    BDLDiagnostics& myDiagnostics;
    size_t myPos = 0;
    int myLine = 1;
};

// A token as the words of a report name it ("'}'", "end of file", "\"text\"", the name itself).
std::string BDLDescribeToken(const BDLToken& theToken);
