/*
 * Turns the source text into tokens, one per call of Next. Each call skips blanks and comments,
 * resets the caller's token, and lets the first character choose between name, number, string and
 * punctuation. The raw text of a token is a view into the source, so the source must outlive it;
 * only string contents are copied, after their escapes are resolved. The position moves forward
 * past bad input too, so an error cannot hold the lexer in place.
 */
#include "platform/bdlc/bdl_lexer.h"

#include "platform/bdlc/bdl_diagnostics.h"

#include <array>
#include <cstdio>

namespace {

constexpr std::array<std::string_view, 6> kKeywords = {"style", "layout", "screen", "printer", "item", "zoid"};
// The minus is a token of its own, so -5 arrives as two tokens and the parser joins them. A lone
// slash is not listed and is reported as unexpected.
constexpr std::string_view kPunctuation = "{}()[]=,;|:@-";

// Plain ASCII ranges, so the result does not depend on the locale and bytes from 0x80 up cannot be
// part of a name.
bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Gives -1 for anything else, so callers test for >= 0. LexNumber also uses it for decimal digits,
// where it gives the same values.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string ShowChar(char c)
{
    // Without this cast a negative char would be widened and printed with more than two hex
    // digits.
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7F)
        return std::string("'") + c + "'";
    char hex[12];
    std::snprintf(hex, sizeof hex, "'\\x%02X'", u);
    return hex;
}

} // namespace

BDLLexer::BDLLexer(std::string_view theSource, BDLDiagnostics& theDiagnostics)
    : mySource(theSource), myDiagnostics(theDiagnostics)
{
}

// Stops at the first character that may begin a token, or at the end. Only LF counts a line and CR
// is a blank, so a CRLF pair counts once. The loop tests AtEnd first, so a NUL seen by Peek here
// is a real byte of the source.
void BDLLexer::SkipBlanksAndComments()
{
    while (!AtEnd()) {
        char c = Peek();
        if (c == '\n') {
            ++myLine;
            ++myPos;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            ++myPos;
        } else if (c == '/' && Peek(1) == '/') {
            // The LF is left for the outer loop, which counts it.
            while (!AtEnd() && Peek() != '\n')
                ++myPos;
        } else if (c == '/' && Peek(1) == '*') {
            int opened = myLine;
            size_t start = myPos;
            myPos += 2;
            while (!AtEnd() && !(Peek() == '*' && Peek(1) == '/')) {
                if (Peek() == '\n')
                    ++myLine;
                ++myPos;
            }
            if (AtEnd()) {
                myDiagnostics.Error(opened, mySource.substr(start, 2), "unterminated comment");
                return;
            }
            myPos += 2;
        } else if (c == '\0') {
            myDiagnostics.Error(myLine, "", "NUL byte in source");
            ++myPos;
        } else {
            return;
        }
    }
}

void BDLLexer::Next(BDLToken& token)
{
    for (;;) {
        SkipBlanksAndComments();
        // The token is filled in place: the string's buffer is kept from token to token.
        token.myLine = myLine;
        token.myText = {};
        token.myString.clear();
        token.myInteger = 0;
        token.myKey = nullptr;
        token.myViewerType = nullptr;
        // A stopped run looks like the end of the source, which also ends the parser's skip loops
        // that test only for End.
        if (AtEnd() || myDiagnostics.IsStopped()) {
            token.myKind = BDLToken::Kind::End;
            return;
        }
        char c = Peek();
        if (IsNameStart(c))
            return LexName(token);
        if (IsDigit(c))
            return LexNumber(token);
        if (c == '"')
            return LexString(token);
        if (kPunctuation.find(c) != std::string_view::npos) {
            token.myKind = BDLToken::Kind::Punct;
            token.myText = mySource.substr(myPos++, 1);
            return;
        }
        myDiagnostics.Error(myLine, mySource.substr(myPos, 1), "unexpected character " + ShowChar(c));
        // The bad character is passed and the loop tries again, so the parser does not see a token
        // for it.
        ++myPos;
    }
}

void BDLLexer::LexName(BDLToken& token)
{
    size_t start = myPos;
    while (!AtEnd() && IsNameChar(Peek()))
        ++myPos;
    // Next calls this only at a name start, so the text has at least one character and its first
    // may be read below.
    token.myText = mySource.substr(start, myPos - start);
    token.myKind = BDLToken::Kind::Name;
    // Keywords are lower case; keys and viewer types upper case.
    if (token.myText[0] >= 'a' && token.myText[0] <= 'z')
        for (std::string_view keyword : kKeywords)
            if (token.myText == keyword)
                token.myKind = BDLToken::Kind::Keyword;
    // Keywords are not classified and keep both pointers null. A name that is neither key nor
    // viewer type does too, and the parser reads it as a name of the design's own.
    if (token.myKind == BDLToken::Kind::Name) {
        BDLNameClass named = BDLClassifyName(token.myText);
        token.myKey = named.myKey;
        token.myViewerType = named.myViewerType;
    }
    // A name of 63 bytes passes and one of 64 is reported, but the token is still delivered whole.
    if (token.myText.size() > kMaxNameBytes)
        myDiagnostics.Error(myLine, token.myText, "name longer than 63 bytes");
    return;
}

void BDLLexer::LexNumber(BDLToken& token)
{
    token.myKind = BDLToken::Kind::Integer;
    size_t start = myPos;
    // The prefix counts only with a hex digit behind it. "0x1F" gives 1 * 16 + 15 = 31, while a
    // bare "0x" is read as a decimal 0 followed by a stray letter. A leading zero alone changes
    // nothing: "010" is ten.
    bool hex = Peek() == '0' && (Peek(1) == 'x' || Peek(1) == 'X') && HexDigit(Peek(2)) >= 0;
    uint64_t base = hex ? 16 : 10;
    if (hex)
        myPos += 2;
    uint64_t value = 0;
    bool tooLarge = false;
    while (!AtEnd() && (hex ? HexDigit(Peek()) >= 0 : IsDigit(Peek()))) {
        value = value * base + static_cast<uint64_t>(HexDigit(Peek()));
        // Tested after each digit, so value is at most 0xFFFFFFFF before the next step and times
        // 16 plus 15 cannot overflow 64 bits. 4294967295 passes; 4294967296 is reported.
        if (value > 0xFFFFFFFFu) {
            tooLarge = true;
            value = 0;
        }
        ++myPos;
    }
    // A number runs into no name: "12px" is one bad token, not a number and a name.
    bool trailing = false;
    while (!AtEnd() && IsNameChar(Peek())) {
        trailing = true;
        ++myPos;
    }
    token.myText = mySource.substr(start, myPos - start);
    // One report per number, with trailing letters taking precedence. The token stays an Integer
    // either way, so the parser adds no error of its own.
    if (trailing)
        myDiagnostics.Error(myLine, token.myText, "expected a number, found " + std::string(token.myText));
    else if (tooLarge)
        myDiagnostics.Error(myLine, token.myText, "number too large");
    token.myInteger = static_cast<uint32_t>(value);
    return;
}

void BDLLexer::LexString(BDLToken& token)
{
    token.myKind = BDLToken::Kind::String;
    size_t start = myPos++;
    bool tooLong = false;
    // The limit counts bytes after escapes. Beyond it bytes are dropped, but scanning goes on to
    // the closing quote, so the rest is not read as tokens and the length is reported once.
    auto append = [&](char c) {
        if (token.myString.size() < kMaxStringBytes)
            token.myString += c;
        else
            tooLong = true;
    };
    for (;;) {
        if (AtEnd()) {
            token.myText = mySource.substr(start, myPos - start);
            myDiagnostics.Error(token.myLine, token.myText, "unterminated string");
            return;
        }
        char c = Peek();
        if (c == '"') {
            ++myPos;
            break;
        }
        if (c == '\n' || c == '\r') {
            token.myText = mySource.substr(start, myPos - start);
            myDiagnostics.Error(token.myLine, token.myText, "line break in string");
            return;   // the line break is read as a blank, so the next line lexes afresh
        }
        if (c == '\0') {
            myDiagnostics.Error(myLine, "", "NUL byte in source");
            ++myPos;
            continue;
        }
        if (c != '\\') {
            append(c);
            ++myPos;
            continue;
        }
        // Peek gives NUL past the end, so a backslash as the last byte reaches the default case.
        char e = Peek(1);
        switch (e) {
        case '"': append('"'); myPos += 2; break;
        case '\\': append('\\'); myPos += 2; break;
        case 'n': append('\n'); myPos += 2; break;
        case 'r': append('\r'); myPos += 2; break;
        case 't': append('\t'); myPos += 2; break;
        case 'x':
            // Exactly two hex digits are taken: \x41 gives 4 * 16 + 1 = 65, the letter A. With
            // fewer, the case falls through and is reported as an unknown escape, and what follows
            // the x is read as plain text.
            if (HexDigit(Peek(2)) >= 0 && HexDigit(Peek(3)) >= 0) {
                append(static_cast<char>(HexDigit(Peek(2)) * 16 + HexDigit(Peek(3))));
                myPos += 4;
                break;
            }
            [[fallthrough]];
        default:
            // Only the backslash is passed, so the next turn reports the line break or the missing
            // quote. A backslash therefore does not continue a string on the next line.
            if (e == '\n' || e == '\r' || myPos + 1 >= mySource.size()) {
                ++myPos;   // the line break or the end is met on the next turn
                break;
            }
            myDiagnostics.Error(myLine, mySource.substr(myPos, 2),
                                "unknown escape " + ShowChar(e) + " in string (\\\" \\\\ \\n \\r \\t \\xHH)");
            myPos += 2;
            break;
        }
    }
    token.myText = mySource.substr(start, myPos - start);
    if (tooLong)
        myDiagnostics.Error(token.myLine, token.myText, "string longer than 4095 bytes");
    return;
}

// A string is shown by its resolved bytes, made printable again and cut after 64 bytes.
// Punctuation comes from a fixed set of printable characters and needs neither.
std::string BDLDescribeToken(const BDLToken& theToken)
{
    switch (theToken.myKind) {
    case BDLToken::Kind::End:
        return "end of file";
    case BDLToken::Kind::Punct:
        return "'" + std::string(theToken.myText) + "'";
    case BDLToken::Kind::String:
        return "\"" + BDLShowToken(theToken.myString) + "\"";
    default:
        return BDLShowToken(theToken.myText);
    }
}
