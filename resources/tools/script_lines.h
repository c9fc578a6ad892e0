#pragma once
// A resource script cut into lines of tokens, for the resource compiler. A line is one statement;
// "{" at its end opens a block and "}" alone closes it; "#" starts a comment; a line that ends in
// a backslash goes on in the next. Texts are converted from the script's UTF-8 to Windows-1252.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct Token {
    enum Kind { Word, Text, Open, Close } myKind;
    std::string myText;   // a word as written; a text already in Windows-1252
};

struct Line {
    int myNumber = 0;   // of the line where the statement begins
    std::vector<Token> myTokens;
};

class cScriptLines {
public:
    // Throws cResourceCompiler::xScriptError for a text that is not closed or not in Windows-1252.
    cScriptLines(std::string_view theText, std::filesystem::path thePath);

    // Throws "name.ovr:12: message".
    [[noreturn]] void Fail(int theLine, const std::string& theMessage) const;

    bool AtEnd() const { return myNext >= myLines.size(); }
    const Line& Next() { return myLines.at(myNext++); }
    const std::filesystem::path& GetPath() const { return myPath; }

private:
    void Split(std::string_view theText);
    static void Append(std::vector<Token>& theTokens, std::vector<Token> theMore);
    std::vector<Token> Tokenize(std::string_view theLine, int theNumber, bool& theContinues) const;
    std::string ReadText(std::string_view theLine, size_t& theAt, int theNumber) const;

    std::filesystem::path myPath;
    std::vector<Line> myLines;
    size_t myNext = 0;
};
