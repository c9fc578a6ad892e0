/*
 * Builds the syntax tree by recursive descent with one token of lookahead: myToken is the next
 * token not yet taken. Parse hands each top-level block to ParseStyle or ParseLayout; both end in
 * ParseBody, which reads properties and, through ParseViewer, nested viewers. A failing method
 * reports the error itself, and then it or its caller skips to a place where parsing can go on, so
 * one run can report several errors. Items with errors inside may stay in the tree, so the error
 * count, not the tree, tells whether the source was good.
 */
#include "platform/bdlc/bdl_parser.h"

#include "platform/bdlc/bdl_diagnostics.h"

namespace {

using Kind = BDLToken::Kind;

// Viewer types are tried only when no key matches. The hint is empty when neither differs from the
// name in case alone.
std::string NearMissOfKeyOrViewer(std::string_view theName)
{
    std::string hint = BDLDidYouMean(theName, BDLKeys(), [](const BDLKeyInfo& k) { return k.myName; });
    if (hint.empty())
        hint = BDLDidYouMean(theName, BDLViewerTypes(), [](const BDLViewerTypeInfo& v) { return v.myName; });
    return hint;
}

} // namespace

BDLParser::BDLParser(std::string_view theSource, BDLDiagnostics& theDiagnostics)
    : myLexer(theSource, theDiagnostics), myDiagnostics(theDiagnostics)
{
}

BDLSource BDLParser::Parse()
{
    BDLSource source;
    // Loads the first token; the methods below expect myToken to be filled already.
    Advance();
    while (myToken.myKind != Kind::End && !myDiagnostics.IsStopped()) {
        if (myToken.IsKeyword("style")) {
            ParseStyle(source);
        } else if (myToken.IsKeyword("layout")) {
            ParseLayout(source);
        } else {
            ErrorExpected("style or layout");
            Advance();
            SkipToTopLevel();
        }
    }
    // The line of the End token, or of the token at hand when the error limit ended the loop.
    source.myEndLine = myToken.myLine;
    return source;
}

// Takes the token only on a match. On false nothing has moved, so callers can try one alternative
// after another.
bool BDLParser::AcceptPunct(char thePunct)
{
    if (!myToken.IsPunct(thePunct))
        return false;
    Advance();
    return true;
}

// A string is passed by its resolved bytes, without the quotes the message puts around it. A ';'
// where a block should open reads: expected '{', found ';'.
void BDLParser::ErrorExpected(const std::string& theExpected)
{
    myDiagnostics.Error(myToken.myLine, myToken.myKind == Kind::String ? myToken.myString : myToken.myText,
                        "expected " + theExpected + ", found " + BDLDescribeToken(myToken));
}

// On failure the wrong token stays current, so the caller's skipping can still use it as a
// stopping point.
bool BDLParser::ExpectPunct(char thePunct, std::string_view theContext)
{
    if (AcceptPunct(thePunct))
        return true;
    std::string expected = std::string("'") + thePunct + "'";
    if (!theContext.empty())
        expected += " " + std::string(theContext);
    ErrorExpected(expected);
    return false;
}

// Skips to the next style or layout keyword outside any braces.
void BDLParser::SkipToTopLevel()
{
    // Counts only braces met from here on. A '}' at depth 0 closes a block opened before the skip
    // began and is passed over; a style or layout keyword inside a counted block does not stop the
    // skip.
    int depth = 0;
    while (myToken.myKind != Kind::End) {
        if (depth == 0 && (myToken.IsKeyword("style") || myToken.IsKeyword("layout")))
            return;
        if (myToken.IsPunct('{'))
            ++depth;
        else if (myToken.IsPunct('}') && depth > 0)
            --depth;
        Advance();
    }
}

// Skips a balanced block; the current token is its '{'.
void BDLParser::SkipBlock()
{
    // The test comes after the first token because depth starts at 0 and that '{' raises it to 1.
    // For { a { b } } it runs 1, 2, 1, 0, and the token after the last brace is then current.
    int depth = 0;
    do {
        if (myToken.IsPunct('{'))
            ++depth;
        else if (myToken.IsPunct('}'))
            --depth;
        Advance();
    } while (depth > 0 && myToken.myKind != Kind::End);
}

// Both pointers are set by the lexer, and such a name can begin a property or a child viewer.
// Recovery can therefore resume there even when the ';' is absent.
bool BDLParser::AtBoundaryName() const
{
    return myToken.myKey || myToken.myViewerType;
}

// Skips what is left of a broken property or viewer: up to a ';' (taken), a '}' (left), a block
// (taken whole), or the next key or viewer-type name.
void BDLParser::SkipToBoundary()
{
    // May return without taking anything, so a caller must first have moved past the token it
    // reported; otherwise its loop would meet the same token again.
    while (myToken.myKind != Kind::End) {
        if (myToken.IsPunct(';')) {
            Advance();
            return;
        }
        // The '}' is left because the enclosing body needs it to end, and the two keywords because
        // ParseBody reports the open block when it meets them.
        if (myToken.IsPunct('}') || AtBoundaryName() || myToken.IsKeyword("style") || myToken.IsKeyword("layout"))
            return;
        if (myToken.IsPunct('{')) {
            SkipBlock();
            return;
        }
        Advance();
    }
}

// An error before the '{' drops the style and skips to the next top-level block. Once the body is
// entered the style is kept, whatever errors the body holds.
void BDLParser::ParseStyle(BDLSource& theSource)
{
    BDLStyle style;
    style.myLine = myToken.myLine;
    Advance();
    if (myToken.myKind != Kind::Name) {
        ErrorExpected("a style name");
        SkipToTopLevel();
        return;
    }
    style.myName = myToken.myText;
    Advance();
    // The number is optional, and myHasNumber tells a written 0 from none. A minus is refused,
    // because an Integer token must follow the '='.
    if (AcceptPunct('=')) {
        if (myToken.myKind != Kind::Integer) {
            ErrorExpected("a style number");
            SkipToTopLevel();
            return;
        }
        style.myHasNumber = true;
        style.myNumber = myToken.myInteger;
        style.myNumberLine = myToken.myLine;
        Advance();
    }
    int open = myToken.myLine;
    if (!ExpectPunct('{', "")) {
        SkipToTopLevel();
        return;
    }
    // The null viewer makes ParseBody refuse nested viewers, and the depth then goes unused.
    ParseBody(style.myProperties, nullptr, 0, "style " + std::string(style.myName), open);
    theSource.myStyles.push_back(std::move(style));
}

void BDLParser::ParseLayout(BDLSource& theSource)
{
    BDLLayout layout;
    layout.myLine = myToken.myLine;
    Advance();
    if (myToken.IsKeyword("printer")) {
        // Parsing goes on after this report, so errors further down in the same layout are found
        // too.
        myDiagnostics.Error(myToken.myLine, myToken.myText, "printer layouts cannot be compiled");
        Advance();
    } else if (myToken.IsKeyword("screen")) {
        Advance();
    }
    // At least one criteria value is required. "1|2, 4" gives two: the first with the terms 1 and
    // 2, the second with the term 4.
    do {
        BDLValue criteria;
        criteria.myLine = myToken.myLine;
        if (!ParseBits(criteria)) {
            SkipToTopLevel();
            return;
        }
        layout.myCriteria.push_back(std::move(criteria));
    } while (AcceptPunct(','));
    int open = myToken.myLine;
    if (!ExpectPunct('{', "")) {
        SkipToTopLevel();
        return;
    }
    bool done = false;
    // The block holds exactly one root viewer and nothing else. myHasRoot decides whether a viewer
    // type or the closing '}' is expected next.
    while (!done && !myDiagnostics.IsStopped()) {
        if (myToken.myKind == Kind::End) {
            myDiagnostics.Error(myToken.myLine, "", "missing '}' for layout opened at line " + std::to_string(open));
            break;
        }
        if (myToken.IsPunct('}')) {
            // Reports an empty layout while the '}' is still current, so that the message names
            // it.
            if (!layout.myHasRoot)
                ErrorExpected("a viewer type");
            Advance();
            done = true;
        } else if (myToken.myViewerType && !layout.myHasRoot) {
            // The root counts as depth 1. ParseViewer returns false when the '{' is absent, and
            // the layout then still waits for a root.
            layout.myHasRoot = ParseViewer(layout.myRoot, 1);
        } else {
            // Only a name that is neither key nor viewer type gets the near-miss hint. A known key
            // here is a correct word in the wrong place, so the message names what was expected.
            if (!layout.myHasRoot && myToken.myKind == Kind::Name && !myToken.myKey)
                myDiagnostics.Error(myToken.myLine, myToken.myText,
                                    "unknown key or viewer type " + std::string(myToken.myText) +
                                        NearMissOfKeyOrViewer(myToken.myText));
            else
                ErrorExpected(layout.myHasRoot ? "'}'" : "a viewer type");
            Advance();
            SkipToBoundary();
        }
    }
    theSource.myLayouts.push_back(std::move(layout));
}

// The current token is the viewer type.
bool BDLParser::ParseViewer(BDLViewer& theViewer, int theDepth)
{
    // Type, line and type name are saved before Advance, which replaces the token; later errors
    // about this viewer still need them.
    theViewer.myType = myToken.myViewerType;
    theViewer.myLine = myToken.myLine;
    std::string_view typeName = myToken.myText;
    Advance();
    // The name is optional. A reserved word in its place is reported and taken but not stored, so
    // parsing goes on at the '{'.
    if (myToken.myKind == Kind::Name || myToken.myKind == Kind::Keyword) {
        if (myToken.myKind == Kind::Keyword || myToken.myKey || myToken.myViewerType)
            myDiagnostics.Error(myToken.myLine, myToken.myText, std::string(myToken.myText) + " cannot name a viewer");
        else
            theViewer.myName = myToken.myText;
        Advance();
    }
    int open = myToken.myLine;
    if (!myToken.IsPunct('{')) {
        ErrorExpected("'{' after " + std::string(typeName));
        SkipToBoundary();
        return false;
    }
    // ParseViewer and ParseBody call each other, so this limit also bounds the stack. It is tested
    // once the '{' is current, because SkipBlock must start there to pass the whole block. A depth
    // equal to kMaxDepth is still accepted.
    if (theDepth > kMaxDepth) {
        myDiagnostics.Error(theViewer.myLine, typeName, "nesting deeper than 15 levels");
        SkipBlock();
        return false;
    }
    Advance();
    ParseBody(theViewer.myProperties, &theViewer, theDepth, typeName, open);
    return true;
}

// Reads up to and including the '}' that matches an opening brace already taken. theViewer
// receives the children and is null for a style; theOwner and theOpenLine serve only the messages.
void BDLParser::ParseBody(std::vector<BDLProperty>& theProperties, BDLViewer* theViewer, int theDepth,
                          std::string_view theOwner, int theOpenLine)
{
    theProperties.reserve(8);
    while (!myDiagnostics.IsStopped()) {
        if (myToken.myKind == Kind::End) {
            myDiagnostics.Error(myToken.myLine, "",
                                "missing '}' for " + std::string(theOwner) + " opened at line " + std::to_string(theOpenLine));
            return;
        }
        if (AcceptPunct('}'))
            return;
        if (myToken.myKey) {
            // ParseProperty has taken at least the key by now, so the skip cannot leave the loop
            // on the same token.
            if (!ParseProperty(theProperties))
                SkipToBoundary();
            continue;
        }
        if (myToken.myViewerType) {
            if (theViewer) {
                BDLViewer child;
                // On false ParseViewer has already skipped the broken part, so the loop goes on
                // without another skip and the child is dropped.
                if (ParseViewer(child, theDepth + 1))
                    theViewer->myChildren.push_back(std::move(child));
            } else {
                // The type, an optional name and the whole block are passed after one report, so
                // the properties inside are not taken for the style's own.
                myDiagnostics.Error(myToken.myLine, myToken.myText, std::string(theOwner) + " cannot hold viewers");
                Advance();
                if (myToken.myKind == Kind::Name)
                    Advance();
                if (myToken.IsPunct('{'))
                    SkipBlock();
            }
            continue;
        }
        if (myToken.IsKeyword("style") || myToken.IsKeyword("layout")) {
            // A block left open: report it here rather than swallow the rest of the file.
            myDiagnostics.Error(myToken.myLine, myToken.myText,
                                "missing '}' for " + std::string(theOwner) + " opened at line " + std::to_string(theOpenLine));
            // The keyword is not taken. An enclosing viewer body therefore meets it too and
            // reports its own open brace, and after a style Parse starts the next block with it.
            return;
        }
        if (myToken.myKind == Kind::Name)
            myDiagnostics.Error(myToken.myLine, myToken.myText,
                                "unknown key or viewer type " + std::string(myToken.myText) +
                                    NearMissOfKeyOrViewer(myToken.myText));
        else
            ErrorExpected(theViewer ? "a key or a viewer type" : "a key");
        // Passes the reported token first, because SkipToBoundary may stop at once.
        Advance();
        SkipToBoundary();
    }
}

bool BDLParser::ParseProperty(std::vector<BDLProperty>& theProperties)
{
    // Built in place and taken back when the property does not parse.
    BDLProperty& property = theProperties.emplace_back();
    property.myKey = myToken.myKey;
    property.myLine = myToken.myLine;
    std::string_view key = myToken.myText;
    Advance();
    if (!myToken.IsPunct('=')) {
        ErrorExpected("'=' after " + std::string(key));
        theProperties.pop_back();
        return false;
    }
    Advance();
    property.myValue.myLine = myToken.myLine;
    if (!ParseValue(property.myValue)) {
        theProperties.pop_back();
        return false;
    }
    // The ';' is optional, since the next key, a viewer type or the '}' ends a property as well.
    AcceptPunct(';');
    return true;
}

// The first token alone decides the form. On false the error has been reported and theValue may be
// partly filled, so the caller must discard it.
bool BDLParser::ParseValue(BDLValue& theValue)
{
    using Form = BDLValue::Form;
    if (AcceptPunct('@')) {
        theValue.myForm = Form::Binding;
        if (myToken.myKind != Kind::Name) {
            ErrorExpected("an attribute name after '@'");
            return false;
        }
        theValue.myText = std::string(myToken.myText);
        Advance();
        return ParseFormat(theValue);
    }
    if (myToken.myKind == Kind::String) {
        theValue.myForm = Form::String;
        theValue.myText = myToken.myString;
        Advance();
        return true;
    }
    if (AcceptPunct('[')) {
        theValue.myForm = Form::StringList;
        // An empty list is allowed. After a comma a string must follow, so ["a",] is refused.
        if (AcceptPunct(']'))
            return true;
        for (;;) {
            if (myToken.myKind != Kind::String) {
                ErrorExpected("a string");
                return false;
            }
            theValue.myStrings.push_back(myToken.myString);
            Advance();
            if (AcceptPunct(']'))
                return true;
            if (!AcceptPunct(',')) {
                ErrorExpected("',' or ']'");
                return false;
            }
        }
    }
    if (AcceptPunct('(')) {
        theValue.myForm = Form::Rectangle;
        // Exactly four numbers, each with an optional minus, as in (0, -5, 100, 20). The first
        // three need a ',' behind them and the fourth the ')'. Names are not accepted here.
        for (int i = 0; i < 4; ++i) {
            BDLTerm term;
            if (!ParseSigned(term))
                return false;
            theValue.myTerms.push_back(term);
            if (!ExpectPunct(i < 3 ? ',' : ')', ""))
                return false;
        }
        return true;
    }
    if (myToken.IsKeyword("item") || myToken.IsKeyword("zoid")) {
        theValue.myForm = myToken.IsKeyword("item") ? Form::Item : Form::Zoid;
        // Kept for the message, because Advance replaces the token.
        std::string keyword(myToken.myText);
        Advance();
        if (myToken.myKind != Kind::String) {
            ErrorExpected("a string after " + keyword);
            return false;
        }
        theValue.myText = myToken.myString;
        Advance();
        return true;
    }
    if (myToken.myKind == Kind::Name || myToken.myKind == Kind::Integer || myToken.IsPunct('-')) {
        // A single number or name is a Bits value with one term. Only this form and a binding can
        // carry a format after a ':'.
        if (!ParseBits(theValue))
            return false;
        return ParseFormat(theValue);
    }
    ErrorExpected("a value");
    return false;
}

// Terms are stored as written and not combined here: 1|4 stays two terms, not 5. A '|' with no
// term behind it is an error.
bool BDLParser::ParseBits(BDLValue& theValue)
{
    theValue.myForm = BDLValue::Form::Bits;
    do {
        BDLTerm term;
        if (!ParseTerm(term))
            return false;
        theValue.myTerms.push_back(std::move(term));
    } while (AcceptPunct('|'));
    return true;
}

bool BDLParser::ParseTerm(BDLTerm& theTerm)
{
    // Any name is taken, even one that is also a key or a viewer type; whether it fits is not
    // decided here.
    if (myToken.myKind == Kind::Name) {
        theTerm.myLine = myToken.myLine;
        theTerm.myIsName = true;
        theTerm.myName = myToken.myText;
        Advance();
        return true;
    }
    return ParseSigned(theTerm);
}

// The sign is kept apart from the number: -5 is stored as 5 with myIsNegative set. The full
// unsigned 32-bit range therefore fits with either sign.
bool BDLParser::ParseSigned(BDLTerm& theTerm)
{
    theTerm.myLine = myToken.myLine;
    if (AcceptPunct('-'))
        theTerm.myIsNegative = true;
    if (myToken.myKind != Kind::Integer) {
        ErrorExpected(theTerm.myIsNegative ? "a number after '-'" : "a number");
        return false;
    }
    theTerm.myNumber = myToken.myInteger;
    Advance();
    return true;
}

// Returns true with theValue unchanged when no ':' follows, as a format is optional. After a ':' a
// name or an unsigned number is required.
bool BDLParser::ParseFormat(BDLValue& theValue)
{
    if (!AcceptPunct(':'))
        return true;
    theValue.myHasFormat = true;
    // The ':' has been taken, so this is the line of the format itself.
    theValue.myFormat.myLine = myToken.myLine;
    if (myToken.myKind == Kind::Name) {
        theValue.myFormat.myIsName = true;
        theValue.myFormat.myName = myToken.myText;
    } else if (myToken.myKind == Kind::Integer) {
        theValue.myFormat.myNumber = myToken.myInteger;
    } else {
        ErrorExpected("a format");
        return false;
    }
    Advance();
    return true;
}
