/*
 * Cuts a whole script into statements while the object is built, so that its reader only walks
 * finished lines. Split takes the text line by line, has Tokenize cut each one, and merges a
 * continued line into the statement before it. ReadText handles what stands between quotes and
 * converts it on the way. Faults go through Fail, which throws, so a constructor that returns has
 * accepted the whole text.
 */
#include "resources/tools/script_lines.h"

#include "platform/core/codepage.h"
#include "resources/tools/resource_compiler.h"

#include <cctype>

cScriptLines::cScriptLines(std::string_view theText, std::filesystem::path thePath) : myPath(std::move(thePath))
{
    // Needs myPath set first, since Fail puts the file name into its message.
    Split(theText);
}

void cScriptLines::Fail(int theLine, const std::string& theMessage) const
{
    throw cResourceCompiler::xScriptError(myPath.filename().string() + ":" + std::to_string(theLine) + ": " +
                                          theMessage);
}

// A line that ends in a backslash goes on in the next one.
void cScriptLines::Split(std::string_view theText)
{
    int number = 0;
    size_t start = 0;
    bool continued = false;
    while (start <= theText.size()) {
        size_t end = theText.find('\n', start);
        if (end == std::string_view::npos)
            end = theText.size();
        ++number;
        // Saved because Tokenize overwrites continued with the state of the line it reads.
        bool wasContinued = continued;
        std::vector<Token> tokens = Tokenize(theText.substr(start, end - start), number, continued);
        // A line that holds just a backslash is stored without tokens, so that back() has a
        // statement to extend when the next line arrives.
        if (wasContinued)
            Append(myLines.back().myTokens, std::move(tokens));
        else if (!tokens.empty() || continued)
            myLines.push_back({number, std::move(tokens)});
        start = end + 1;
    }
    if (continued)
        Fail(number, "the last line ends in a backslash");
}

// Texts side by side make one text, also across a continued line, so that long texts can be
// written in pieces.
void cScriptLines::Append(std::vector<Token>& theTokens, std::vector<Token> theMore)
{
    for (Token& token : theMore) {
        if (token.myKind == Token::Text && !theTokens.empty() && theTokens.back().myKind == Token::Text)
            theTokens.back().myText += token.myText;
        else
            theTokens.push_back(std::move(token));
    }
}

std::vector<Token> cScriptLines::Tokenize(std::string_view theLine, int theNumber, bool& theContinues) const
{
    std::vector<Token> tokens;
    theContinues = false;
    size_t i = 0;
    while (i < theLine.size()) {
        char c = theLine[i];
        if (c == '#')
            break;
        if (c == '\\') {
            // Blanks and a comment may follow the backslash; skipping \r lets files with CRLF line
            // ends continue as well.
            size_t rest = theLine.find_first_not_of(" \t\r", i + 1);
            if (rest != std::string_view::npos && theLine[rest] != '#')
                Fail(theNumber, "a backslash outside a text continues the line and must end it");
            theContinues = true;
            break;
        }
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '{' || c == '}') {
            tokens.push_back({c == '{' ? Token::Open : Token::Close, std::string(1, c)});
            ++i;
        } else if (c == '"') {
            Append(tokens, {{Token::Text, ReadText(theLine, i, theNumber)}});
        } else {
            size_t end = i;
            // The characters with a meaning of their own end a word without a blank: name"x" gives
            // a word and a text. The word has at least one character, as the branches above took
            // the others, so i moves on.
            while (end < theLine.size() && !std::isspace(static_cast<unsigned char>(theLine[end])) &&
                   std::string_view("\"{}#\\").find(theLine[end]) == std::string_view::npos)
                ++end;
            tokens.push_back({Token::Word, std::string(theLine.substr(i, end - i))});
            i = end;
        }
    }
    return tokens;
}

// A quoted text, UTF-8 in the script, converted to Windows-1252. Escapes: \" \\ \n \t \r and
// \xHH for one byte as it stands.
std::string cScriptLines::ReadText(std::string_view theLine, size_t& theAt, int theNumber) const
{
    std::string bytes;
    std::string utf8;
    // Converts the UTF-8 gathered so far. A character that Windows-1252 lacks does not survive the
    // way there and back, which is how it is found.
    auto flush = [&] {
        std::string converted = Utf8ToCp1252(utf8);
        if (Cp1252ToUtf8(converted) != utf8)
            Fail(theNumber, "a text holds a character that Windows-1252 does not have");
        bytes += converted;
        utf8.clear();
    };
    // On entry theAt is at the opening quote; on return it is just past the closing one.
    ++theAt;
    while (true) {
        if (theAt >= theLine.size())
            Fail(theNumber, "a text has no closing quote");
        char c = theLine[theAt++];
        if (c == '"')
            break;
        if (c != '\\') {
            utf8 += c;
            continue;
        }
        if (theAt >= theLine.size())
            Fail(theNumber, "a text ends in a backslash");
        char e = theLine[theAt++];
        switch (e) {
        case '"': case '\\': utf8 += e; break;
        case 'n': utf8 += '\n'; break;
        case 't': utf8 += '\t'; break;
        case 'r': utf8 += '\r'; break;
        case 'x': {
            if (theAt + 2 > theLine.size() || !std::isxdigit(static_cast<unsigned char>(theLine[theAt])) ||
                !std::isxdigit(static_cast<unsigned char>(theLine[theAt + 1])))
                Fail(theNumber, "\\x needs two hexadecimal digits");
            // The pending UTF-8 goes out first, to keep the order and to keep the raw byte out of
            // the conversion. Exactly two digits are read: \x412 is the byte 0x41 and then the
            // character 2.
            flush();
            bytes += static_cast<char>(std::stoi(std::string(theLine.substr(theAt, 2)), nullptr, 16));
            theAt += 2;
            break;
        }
        default: Fail(theNumber, std::string("unknown escape \\") + e);
        }
    }
    flush();
    return bytes;
}
