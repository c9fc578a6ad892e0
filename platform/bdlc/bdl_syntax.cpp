/*
 * Renders a syntax tree as text, styles first and then layouts, each group in source order however
 * the two were mixed in the source. Each level of nesting indents by two spaces, and a viewer's
 * properties come before its children. Values print in the form they were written, without
 * checking their meaning. Keys and viewer types are read through their vocabulary pointers, which
 * must not be null.
 */
#include "platform/bdlc/bdl_syntax.h"

#include <cstdio>

namespace {

// Escapes quotes, backslashes and control characters so that a string stays on one line of the
// dump. The loop variable is unsigned so that bytes from 0x80 up, such as those of UTF-8 text, do
// not compare as negative and fall into the hex branch.
std::string Quoted(const std::string& theText)
{
    std::string out = "\"";
    for (unsigned char c : theText) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                // The longest result is four characters and a NUL, as in \x1F for byte 31.
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", c);
                out += hex;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

std::string TermText(const BDLTerm& theTerm)
{
    if (theTerm.myIsName)
        return std::string(theTerm.myName);
    // The sign is kept apart from the unsigned magnitude, so a negative 5 prints as -5 and a
    // negative zero keeps its sign as -0.
    return (theTerm.myIsNegative ? "-" : "") + std::to_string(theTerm.myNumber);
}

std::string ValueText(const BDLValue& theValue)
{
    using Form = BDLValue::Form;
    std::string out;
    switch (theValue.myForm) {
    case Form::Binding: out = "@" + theValue.myText; break;
    case Form::String: out = Quoted(theValue.myText); break;
    case Form::StringList:
        out = "[";
        for (size_t i = 0; i < theValue.myStrings.size(); ++i)
            out += (i ? ", " : "") + Quoted(theValue.myStrings[i]);
        out += "]";
        break;
    case Form::Rectangle:
        out = "(";
        for (size_t i = 0; i < theValue.myTerms.size(); ++i)
            out += (i ? ", " : "") + TermText(theValue.myTerms[i]);
        out += ")";
        break;
    case Form::Item: out = "item " + Quoted(theValue.myText); break;
    case Form::Zoid: out = "zoid " + Quoted(theValue.myText); break;
    case Form::Bits:
        for (size_t i = 0; i < theValue.myTerms.size(); ++i)
            out += (i ? " | " : "") + TermText(theValue.myTerms[i]);
        break;
    }
    // The format suffix is added after the switch, so it can follow a value of any form: a binding
    // to title with format 3 prints as @title:3.
    if (theValue.myHasFormat)
        out += ":" + TermText(theValue.myFormat);
    return out;
}

void DumpProperties(const std::vector<BDLProperty>& theProperties, int theIndent, std::string& theOut)
{
    for (const BDLProperty& property : theProperties)
        theOut += std::string(theIndent * 2, ' ') + property.myKey->myName + " = " + ValueText(property.myValue) + "\n";
}

void DumpViewer(const BDLViewer& theViewer, int theIndent, std::string& theOut)
{
    theOut += std::string(theIndent * 2, ' ') + theViewer.myType->myName;
    if (!theViewer.myName.empty())
        theOut += " " + std::string(theViewer.myName);
    theOut += "\n";
    DumpProperties(theViewer.myProperties, theIndent + 1, theOut);
    for (const BDLViewer& child : theViewer.myChildren)
        DumpViewer(child, theIndent + 1, theOut);
}

} // namespace

std::string BDLDumpSyntax(const BDLSource& theSource)
{
    std::string out;
    for (const BDLStyle& style : theSource.myStyles) {
        out += "style " + std::string(style.myName);
        if (style.myHasNumber)
            out += " = " + std::to_string(style.myNumber);
        out += "\n";
        DumpProperties(style.myProperties, 1, out);
    }
    for (const BDLLayout& layout : theSource.myLayouts) {
        out += "layout ";
        for (size_t i = 0; i < layout.myCriteria.size(); ++i)
            out += (i ? ", " : "") + ValueText(layout.myCriteria[i]);
        out += "\n";
        // A layout without a root still shows its criteria line; its default viewer has a null
        // type that DumpViewer would dereference.
        if (layout.myHasRoot)
            DumpViewer(layout.myRoot, 1, out);
    }
    return out;
}
