/*
 * Checks a parsed design against the language's rules and builds its compiled form. Styles are
 * numbered first, because property values, the cycle check and the gallery check look them up in
 * myStyles; then the styles are compiled, and after them each layout as a tree of viewers. Errors
 * go to the diagnostics and checking goes on, so one run can report several, until the diagnostics
 * say to stop. NumberStyles appends to myStyles without emptying it, so use a fresh checker for
 * each source. The compiled design points into the source, which must outlive it.
 */
#include "platform/bdlc/bdl_checker.h"

#include "platform/bdlc/bdl_diagnostics.h"
#include "platform/bdlc/bdl_resolver.h"
#include "platform/bdlc/geometry_rules.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <set>

namespace {

using PT = BDLPropertyType;
using Form = BDLValue::Form;

// ResolveAttribute refuses this id when an attribute is given by name.
constexpr uint16_t kObsoleteAttribute = 240;
// The highest id CompileBinding accepts; attribute values that are not bindings are not held to
// it.
constexpr uint16_t kLastAttribute = 260;
constexpr uint16_t kFirstRefStyle = 378;
constexpr uint16_t kLastRefStyle = 487;

// Values of these keys name another viewer of the same layout. They are stored as strings, checked
// by CheckReferences once the whole layout is known, and take no value bytes in the stored size.
bool IsReferenceKey(uint16_t theKey)
{
    return theKey == BDLKey::SUPERVISOR || theKey == BDLKey::ITEMVIEWPORT || theKey == BDLKey::NAVIGATOR;
}

// Completes the "takes ..." half of FailType's message. Reference keys are tested first because
// their wording depends on the key and not on its type.
const char* Wants(const BDLKeyInfo& theKey)
{
    if (IsReferenceKey(theKey.myId))
        return "a viewer name";
    switch (theKey.myType) {
    case PT::zFLAGType: return "TRUE or FALSE";
    case PT::zCOMMAND_IDType: return "a command name or a number";
    case PT::zBEDSIZEVALType:
    case PT::zCRITERIAVALType: return "words joined by '|' or a number";
    case PT::zUNITSPECVALType: return "a unit word";
    case PT::zITEMTYPEVALType: return "an item type word";
    case PT::zLAYOUTRULEVALType: return "a layout rule";
    case PT::zCOLORType: return "a colour name or a number";
    case PT::zUSHORT_INTEGERType:
    case PT::zDISTANCEVALType:
    case PT::zUNSIGNED_INTEGERType: return "a number";
    // REFSTYLE shares its type with plain signed numbers but also accepts viewer type names, so it
    // is told apart by its key.
    case PT::zSIGNED_INTEGERType: return theKey.myId == BDLKey::REFSTYLE ? "a viewer type or a number" : "a number";
    case PT::zATTRIBUTEVALType: return "an attribute name or a number";
    case PT::zSTYLEVALType: return "a style name or a number";
    case PT::zSTRINGType: return "a string";
    case PT::zSTRINGLISTVALType: return "a list of strings";
    case PT::zRECTANGLEType: return "a rectangle (left, top, right, bottom)";
    case PT::zZOIDVALType: return "an object name, item \"title\" or zoid \"bytes\"";
    default: return "a word or a number";
    }
}

// Completes the "not ..." half of FailType's message. A value in the Bits form must have at least
// one term, since the last line reads the first one.
std::string Given(const BDLValue& theValue)
{
    switch (theValue.myForm) {
    case Form::Binding: return "an attribute binding";
    case Form::String: return "a string";
    case Form::StringList: return "a list of strings";
    case Form::Rectangle: return "a rectangle";
    case Form::Item: return "an item";
    case Form::Zoid: return "a zoid";
    // Bits covers names and numbers, which are told apart below the switch by format, number of
    // terms and kind of the first term.
    case Form::Bits: break;
    }
    if (theValue.myHasFormat)
        return "a value with a format";
    if (theValue.myTerms.size() > 1)
        return "several values";
    return theValue.myTerms.front().myIsName ? "a name" : "a number";
}

std::string TermText(const BDLTerm& theTerm)
{
    if (theTerm.myIsName)
        return std::string(theTerm.myName);
    return (theTerm.myIsNegative ? "-" : "") + std::to_string(theTerm.myNumber);
}

// The sign is held apart from the magnitude, so the number is widened to 64 bits before it is
// negated. Callers can then compare it with signed and unsigned limits alike.
int64_t TermNumber(const BDLTerm& theTerm)
{
    return theTerm.myIsNegative ? -static_cast<int64_t>(theTerm.myNumber) : static_cast<int64_t>(theTerm.myNumber);
}

std::string WordList(const BDLPropertyTypeInfo& theType)
{
    // Colours are summed up as a range, since listing each word would make the message unreadable.
    if (theType.myType == PT::zCOLORType)
        return "kOVWhite ... kOVWinMagenta, 0..69";
    std::string list;
    for (const BDLWord& word : theType.myWords)
        list += (list.empty() ? "" : ", ") + std::string(word.myName);
    return list;
}

// The value word the stored key-value holds, as far as the geometry rules read it.
uint32_t GeometryWord(const BDLCompiledValue& theValue)
{
    // A binding is packed with the attribute in the low 16 bits and the format in the high 16:
    // attribute 12 with format 817 gives 12 + 817 * 65536 = 53542924. Any other value contributes
    // just its 16-bit field.
    if (theValue.myCode == BDLValueCode::Binding)
        return theValue.myArea.binding.attribute | uint32_t(theValue.myArea.binding.format) << 16;
    return theValue.myArea.u16;
}

// Finds a value by key among the compiled ones. CompileProperties lets a key through once per
// list, so the first match is the sole one; a property that failed to compile is not found.
const BDLCompiledValue* FindValue(const std::vector<BDLCompiledValue>& theValues, uint16_t theKey)
{
    for (const BDLCompiledValue& value : theValues)
        if (value.myKey == theKey)
            return &value;
    return nullptr;
}

// Works on the parsed properties, so unlike FindValue it also finds one that failed to compile or
// has not been compiled yet.
const BDLProperty* FindProperty(const std::vector<BDLProperty>& theProperties, uint16_t theKey)
{
    for (const BDLProperty& property : theProperties)
        if (property.myKey->myId == theKey)
            return &property;
    return nullptr;
}

// The viewer types a NAVIGATOR may name.
bool IsBrowser(uint16_t theType) { return theType == 416 || theType == 417 || theType == 419; }

} // namespace

// Tells CompileValue whose properties it is compiling, because some keys are refused in a style or
// on a layout's root. Both flags stay false for a viewer below the root.
struct BDLChecker::Owner {
    bool myIsStyle = false;
    bool myIsRoot = false;
};

// Shared by the walk through one layout, so viewer names and the viewer count start afresh with
// the next. The name keys are views of the source's text.
struct BDLChecker::LayoutState {
    struct Named {
        const BDLViewerTypeInfo* myType;
        int myLine;
    };
    std::map<std::string_view, Named> myNames;
    size_t myViewers = 0;
    // Set with the first report, so that a layout far over the limit gives one error and not one
    // per extra viewer.
    bool myTooMany = false;
};

void BDLChecker::Error(int theLine, std::string_view theToken, const std::string& theMessage)
{
    myDiagnostics.Error(theLine, theToken, theMessage);
}

// The Fail functions report and return false, so a caller can leave with the report in one
// statement.
bool BDLChecker::FailType(const BDLProperty& theProperty, const std::string& theGiven)
{
    Error(theProperty.myValue.myLine, theProperty.myKey->myName,
          std::string(theProperty.myKey->myName) + " takes " + Wants(*theProperty.myKey) + ", not " + theGiven);
    return false;
}

bool BDLChecker::FailRange(const BDLProperty& theProperty, const BDLTerm& theTerm, const std::string& theRange)
{
    Error(theTerm.myLine, TermText(theTerm),
          TermText(theTerm) + " is out of range for " + theProperty.myKey->myName + " (" + theRange + ")");
    return false;
}

bool BDLChecker::FailWord(const BDLProperty& theProperty, const BDLTerm& theTerm)
{
    // The accepted words come from the key's type, and the same list serves the search for a
    // similar word.
    const BDLPropertyTypeInfo& type = BDLGetPropertyType(theProperty.myKey->myType);
    Error(theTerm.myLine, theTerm.myName,
          std::string(theTerm.myName) + " is not a value of " + theProperty.myKey->myName + " (values: " + WordList(type) + ")" +
              BDLDidYouMean(theTerm.myName, type.myWords, [](const BDLWord& w) { return w.myName; }));
    return false;
}

// Returns null for a name the source does not define. The result points into myStyles, which must
// not grow while it is in use; NumberStyles alone adds to it.
const BDLChecker::StyleInfo* BDLChecker::FindStyle(std::string_view theName) const
{
    for (const auto& [name, info] : myStyles)
        if (name == theName)
            return &info;
    return nullptr;
}

BDLCompiledDesign BDLChecker::Check(const BDLSource& theSource)
{
    BDLCompiledDesign design;
    NumberStyles(theSource);
    for (const BDLStyle& style : theSource.myStyles) {
        const StyleInfo* info = FindStyle(style.myName);
        // FindStyle gives the first definition of a name, so a later one with the same name is
        // recognized by its different syntax node and left out of the design.
        if (!info || info->mySyntax != &style)
            continue;   // a second definition, already reported
        BDLCompiledStyle compiled;
        compiled.myName = style.myName;
        compiled.myNumber = info->myNumber;
        Owner owner;
        owner.myIsStyle = true;
        CompileProperties(style.myProperties, owner, compiled.myValues);
        if (compiled.myValues.size() > kMaxValues)
            Error(style.myLine, style.myName, "more than 30 properties in style " + std::string(style.myName));
        design.myStyles.push_back(std::move(compiled));
    }
    // Needs nothing from the compiled styles; it follows the parsed STYLE properties through
    // myStyles.
    CheckStyleCycles(theSource);
    for (const BDLLayout& layout : theSource.myLayouts) {
        if (myDiagnostics.IsStopped())
            break;
        CheckLayout(layout, design);
    }
    if (theSource.myLayouts.empty())
        Error(theSource.myEndLine, "", "a design needs at least one layout");
    // The size is worth computing for a complete design only: after an error, values or whole
    // viewers may be missing from it.
    if (!myDiagnostics.HasErrors())
        CheckSize(design, theSource.myEndLine);
    return design;
}

// Gives each style its number before any value is compiled, so a property may name a style that is
// defined further down.
void BDLChecker::NumberStyles(const BDLSource& theSource)
{
    // The index kMaxStyles is the first style over the limit, so the error points there. The
    // styles beyond it are still numbered and checked.
    if (theSource.myStyles.size() > kMaxStyles)
        Error(theSource.myStyles[kMaxStyles].myLine, theSource.myStyles[kMaxStyles].myName, "more than 30 styles");
    // All numbers the source gives are gathered before any is handed out, so an unnumbered style
    // cannot take one that a later style claims. With A unnumbered, B numbered 1 and C unnumbered,
    // A gets 2, B keeps 1 and C gets 3.
    std::set<uint32_t> given;
    for (const BDLStyle& style : theSource.myStyles)
        if (style.myHasNumber)
            given.insert(style.myNumber);
    std::map<uint32_t, const BDLStyle*> numbers;
    uint16_t next = 1;
    for (const BDLStyle& style : theSource.myStyles) {
        if (FindStyle(style.myName)) {
            Error(style.myLine, style.myName, "style " + std::string(style.myName) + " defined twice");
            continue;
        }
        uint32_t number = style.myNumber;
        if (style.myHasNumber) {
            if (number < 1 || number > BDLStyleNumber::Last) {
                Error(style.myNumberLine, std::to_string(number),
                      "style number " + std::to_string(number) + " out of range 1..32765 (32766 is the information style)");
                // The style is still registered, under 0, so that uses of its name do not raise
                // further errors about an unknown style.
                number = 0;
            } else if (numbers.count(number)) {
                Error(style.myNumberLine, std::to_string(number), "style number " + std::to_string(number) + " used twice");
            }
        } else {
            // A number is passed over when the source gives it anywhere or when it has been handed
            // out already. next does not go back, so the search carries on from the last number
            // used.
            while (given.count(next) || numbers.count(next))
                ++next;
            number = next;
        }
        numbers.emplace(number, &style);
        // The cast loses nothing: the number is 0, a checked one up to the last style number, or
        // the 16-bit counter.
        myStyles.push_back({style.myName, {static_cast<uint16_t>(number), &style}});
    }
}

// A style's STYLE may name another style of the file; following them must end.
void BDLChecker::CheckStyleCycles(const BDLSource& theSource)
{
    // Yields the style that theStyle builds on, or null where the chain leaves the source: no
    // STYLE, a number, a quoted name, a binding, or a name the source does not define.
    auto next = [&](const BDLStyle& theStyle) -> const BDLStyle* {
        const BDLProperty* property = FindProperty(theStyle.myProperties, BDLKey::STYLE);
        if (!property || property->myValue.myForm != Form::Bits || property->myValue.myTerms.size() != 1 ||
            !property->myValue.myTerms[0].myIsName)
            return nullptr;
        const StyleInfo* info = FindStyle(property->myValue.myTerms[0].myName);
        return info ? info->mySyntax : nullptr;
    };
    std::set<const BDLStyle*> reported;
    for (const BDLStyle& style : theSource.myStyles) {
        std::vector<const BDLStyle*> path{&style};
        for (const BDLStyle* at = next(style); at; at = next(*at)) {
            auto seen = std::find(path.begin(), path.end(), at);
            if (seen != path.end()) {
                // A cycle is reported just from a style that lies on it, and once. With A -> B ->
                // C -> B, starting at A meets B again in the middle of the path and reports
                // nothing; starting at B gives "B -> C -> B" and marks B and C, so starting at C
                // stays silent.
                if (seen == path.begin() && !reported.count(&style)) {
                    std::string cycle;
                    for (const BDLStyle* s : path) {
                        cycle += std::string(s->myName) + " -> ";
                        reported.insert(s);
                    }
                    Error(style.myLine, style.myName, "style cycle: " + cycle + std::string(style.myName));
                }
                // Stops at any repeated style, reported or not; without this the walk would go
                // round the cycle for ever.
                break;
            }
            path.push_back(at);
        }
    }
}

// Compiles a property list in source order, leaving out those that fail. The result may therefore
// be shorter than the source list, and positions in the two need not agree.
void BDLChecker::CompileProperties(const std::vector<BDLProperty>& theProperties, const Owner& theOwner,
                                   std::vector<BDLCompiledValue>& theValues)
{
    theValues.reserve(theProperties.size());
    for (size_t i = 0; i < theProperties.size(); ++i) {
        const BDLProperty& property = theProperties[i];
        if (myDiagnostics.IsStopped())
            return;
        // Looks for the same key among the properties before this one. The first is the one used,
        // and a repeat is reported and dropped even if the first did not compile, so no key occurs
        // twice in theValues.
        auto first = std::find_if(theProperties.begin(), theProperties.begin() + i,
                                  [&](const BDLProperty& p) { return p.myKey == property.myKey; });
        if (first != theProperties.begin() + i) {
            Error(property.myLine, property.myKey->myName,
                  std::string(property.myKey->myName) + " given twice (first at line " + std::to_string(first->myLine) + ")");
            continue;
        }
        BDLCompiledValue value;
        value.myKey = property.myKey->myId;
        value.myLine = property.myLine;
        if (CompileValue(property, theOwner, value))
            theValues.push_back(std::move(value));
    }
}

// Compiles one property into theValue, first by where it stands, then by the form it was written
// in. A false result means an error has been reported and theValue must not be used.
bool BDLChecker::CompileValue(const BDLProperty& theProperty, const Owner& theOwner, BDLCompiledValue& theValue)
{
    const BDLKeyInfo& key = *theProperty.myKey;
    const BDLValue& value = theProperty.myValue;
    const BDLPropertyTypeInfo& type = BDLGetPropertyType(key.myType);
    if (IsReferenceKey(key.myId) && theOwner.myIsStyle) {
        Error(theProperty.myLine, key.myName, std::string(key.myName) + " cannot be given in a style");
        return false;
    }
    // CheckLayout puts the header's criteria into the root itself, so one written there would be a
    // second value for the key.
    if (key.myId == BDLKey::CRITERIA && theOwner.myIsRoot) {
        Error(theProperty.myLine, key.myName, "CRITERIA of a layout root comes from the layout header");
        return false;
    }
    // Bindings are taken out before the type is looked at, since they replace the type's own value
    // code with their own.
    if (value.myForm == Form::Binding)
        return CompileBinding(theProperty, theOwner, theValue);
    // Set before any of the helpers run: CompileNumber picks the field it writes by this code.
    // CompileTerms replaces it for reference keys.
    theValue.myCode = type.myValueCode;
    switch (value.myForm) {
    case Form::String:
        // A quoted text is a style name for a style key and a plain string for a string key; other
        // types refuse it.
        if (key.myType == PT::zSTYLEVALType)
            return CompileStyleValue(theProperty, theValue);
        if (key.myType != PT::zSTRINGType)
            return FailType(theProperty, Given(value));
        theValue.myText = value.myText;
        return CheckStringValue(theProperty, theOwner);
    case Form::StringList:
        if (key.myType != PT::zSTRINGLISTVALType)
            return FailType(theProperty, Given(value));
        if (value.myStrings.size() > 65535) {
            Error(value.myLine, key.myName, std::string(key.myName) + " takes at most 65535 strings");
            return false;
        }
        // The strings are not copied; the compiled value points at the source's list.
        theValue.myStrings = &value.myStrings;
        return true;
    case Form::Rectangle:
        if (key.myType != PT::zRECTANGLEType)
            return FailType(theProperty, Given(value));
        for (size_t i = 0; i < 4; ++i) {
            int64_t n = TermNumber(value.myTerms[i]);
            // Each edge is stored in 16 bits, so it is tested at full width before the cast.
            if (n < INT16_MIN || n > INT16_MAX)
                return FailRange(theProperty, value.myTerms[i], "-32768..32767");
            theValue.myArea.rect[i] = static_cast<int16_t>(n);
        }
        return true;
    case Form::Item:
    case Form::Zoid:
        if (key.myType != PT::zZOIDVALType)
            return FailType(theProperty, Given(value));
        return CompileObject(theProperty, theValue);
    // Bare names and numbers, one or several joined by '|'.
    case Form::Bits:
        return CompileTerms(theProperty, theOwner, theValue);
    case Form::Binding:
        break;
    }
    return false;
}

bool BDLChecker::CompileBinding(const BDLProperty& theProperty, const Owner&, BDLCompiledValue& theValue)
{
    const BDLKeyInfo& key = *theProperty.myKey;
    const BDLValue& value = theProperty.myValue;
    // A bound rule has no row in the geometry rules, and a reference is a viewer name.
    if (IsReferenceKey(key.myId) || key.myId == BDLKey::LAYOUTRULE) {
        Error(theProperty.myLine, key.myName, std::string(key.myName) + " cannot be bound to an attribute");
        return false;
    }
    // ResolveAttribute has reported the problem when it gives 0, so nothing is added here.
    uint16_t id = ResolveAttribute(value.myText, value.myLine);
    if (id == 0)
        return false;
    if (id > kLastAttribute) {
        Error(value.myLine, value.myText,
              "attribute " + value.myText + " (id " + std::to_string(id) + ") cannot be bound");
        return false;
    }
    // Stays 0 when no format is written. A written format that comes out as 0 is refused below, so
    // a stored 0 has that one meaning.
    uint32_t format = 0;
    if (value.myHasFormat) {
        const BDLTerm& f = value.myFormat;
        format = f.myIsName ? BDLFindFormatByName(f.myName) : f.myNumber;
        // The width is tested before the cast. Cut to 16 bits, 66353 would become 817 and pass as
        // a valid format.
        if (format == 0 || format > 0xFFFF || !BDLIsFormat(static_cast<uint16_t>(format))) {
            Error(f.myLine, TermText(f), TermText(f) + " is not a format (DT_SHORT, DT_LONG, 817..821)");
            return false;
        }
    }
    theValue.myCode = BDLValueCode::Binding;
    theValue.myArea.binding.attribute = id;
    theValue.myArea.binding.format = static_cast<uint16_t>(format);
    return true;
}

// Turns an attribute name into its id, or reports why it cannot and returns 0. Callers test for 0
// and need no message of their own.
uint16_t BDLChecker::ResolveAttribute(std::string_view theName, int theLine)
{
    uint16_t id = myResolver.AttributeId(theName);
    if (id == 0) {
        Error(theLine, theName, "unknown attribute " + std::string(theName));
        return 0;
    }
    if (id == kObsoleteAttribute) {
        Error(theLine, theName, "attribute " + std::string(theName) + " is obsolete");
        return 0;
    }
    return id;
}

bool BDLChecker::CheckStringValue(const BDLProperty& theProperty, const Owner&)
{
    // ELEMENTNAME is the one string key whose text is checked; other strings pass as they are.
    if (theProperty.myKey->myId == BDLKey::ELEMENTNAME && BDLLookupFlowName(theProperty.myValue.myText) == 0) {
        Error(theProperty.myValue.myLine, theProperty.myValue.myText,
              "ELEMENTNAME must name a flow (\"body\", \"side bar\", \"flow0\" ... \"flow6\")");
        return false;
    }
    return true;
}

// Compiles a value written as bare terms. The checks on the number of terms and on a format come
// first, so the code below can work with the first term alone, except in CompileEnumeration, which
// goes through them all.
bool BDLChecker::CompileTerms(const BDLProperty& theProperty, const Owner&, BDLCompiledValue& theValue)
{
    const BDLKeyInfo& key = *theProperty.myKey;
    const BDLValue& value = theProperty.myValue;
    const BDLPropertyTypeInfo& type = BDLGetPropertyType(key.myType);
    if (value.myTerms.size() > 1 && !type.myIsBitSet) {
        Error(value.myLine, key.myName, "'|' joins only CRITERIA, BEDSIZEHORZ and BEDSIZEVERT values");
        return false;
    }
    if (value.myHasFormat && key.myType != PT::zATTRIBUTEVALType)
        return FailType(theProperty, Given(value));
    const BDLTerm& term = value.myTerms.front();
    if (IsReferenceKey(key.myId)) {
        if (!term.myIsName)
            return FailType(theProperty, Given(value));
        // The viewer's name is stored as a string whatever code the key's type has. It may name a
        // viewer further down, so whether it exists is left to CheckReferences.
        theValue.myCode = BDLValueCode::String;
        theValue.myText = term.myName;
        return true;
    }
    switch (key.myType) {
    case PT::zSTRINGType:
    case PT::zSTRINGLISTVALType:
    case PT::zRECTANGLEType:
        return FailType(theProperty, Given(value));
    case PT::zZOIDVALType:
        // An object can be written as a bare name here; the item and zoid forms reach
        // CompileObject straight from CompileValue.
        if (!term.myIsName)
            return FailType(theProperty, Given(value));
        return CompileObject(theProperty, theValue);
    case PT::zATTRIBUTEVALType:
        return CompileAttributeValue(theProperty, theValue);
    case PT::zSTYLEVALType:
        return CompileStyleValue(theProperty, theValue);
    case PT::zCOMMAND_IDType:
        // A name must be known to the resolver, while a number is accepted as it stands if it fits
        // 16 bits.
        if (term.myIsName) {
            uint16_t id = myResolver.CommandId(term.myName);
            if (id == 0) {
                Error(term.myLine, term.myName, "unknown command " + std::string(term.myName));
                return false;
            }
            theValue.myArea.u16 = id;
            return true;
        }
        return CompileNumber(theProperty, 0, 65535, theValue);
    case PT::zUSHORT_INTEGERType:
        return CompileNumber(theProperty, 0, 65535, theValue);
    case PT::zDISTANCEVALType:
        return CompileNumber(theProperty, INT16_MIN, INT16_MAX, theValue);
    case PT::zUNSIGNED_INTEGERType:
        return CompileNumber(theProperty, 0, UINT32_MAX, theValue);
    case PT::zSIGNED_INTEGERType:
        if (key.myId == BDLKey::REFSTYLE) {
            const BDLViewerTypeInfo* viewer = term.myIsName ? BDLFindViewerTypeByName(term.myName) : nullptr;
            // An unknown name becomes -1, which lies outside the range, so unknown names and bad
            // numbers share one error. A known viewer type must lie in the range as well.
            int64_t n = term.myIsName ? (viewer ? viewer->myId : -1) : TermNumber(term);
            if (n < kFirstRefStyle || n > kLastRefStyle) {
                Error(term.myLine, TermText(term), "REFSTYLE must be a viewer type 378..487");
                return false;
            }
            theValue.myArea.i32 = static_cast<int32_t>(n);
            return true;
        }
        return CompileNumber(theProperty, INT32_MIN, INT32_MAX, theValue);
    // The remaining types take words, numbers or both, and CompileEnumeration sorts out which.
    default:
        return CompileEnumeration(theProperty, theValue);
    }
}

// Stores the first term as a number within theLow..theHigh. The caller must pass limits that fit
// the field chosen by theValue's code, because the casts below do not check again.
bool BDLChecker::CompileNumber(const BDLProperty& theProperty, int64_t theLow, int64_t theHigh,
                               BDLCompiledValue& theValue)
{
    const BDLTerm& term = theProperty.myValue.myTerms.front();
    if (term.myIsName)
        return FailType(theProperty, "a name");
    int64_t n = TermNumber(term);
    if (n < theLow || n > theHigh)
        return FailRange(theProperty, term, std::to_string(theLow) + ".." + std::to_string(theHigh));
    switch (theValue.myCode) {
    case BDLValueCode::Signed: theValue.myArea.i32 = static_cast<int32_t>(n); break;
    case BDLValueCode::Unsigned: theValue.myArea.u32 = static_cast<uint32_t>(n); break;
    case BDLValueCode::Distance: theValue.myArea.i16 = static_cast<int16_t>(n); break;
    default: theValue.myArea.u16 = static_cast<uint16_t>(n); break;
    }
    return true;
}

// Combines the terms into one 16-bit word: names give their token, numbers are checked by type and
// added bit by bit, so a word with token 4 joined to the number 3 gives 7. CompileTerms lets
// several terms through for bit sets only, so for other types the loop runs once.
bool BDLChecker::CompileEnumeration(const BDLProperty& theProperty, BDLCompiledValue& theValue)
{
    const BDLKeyInfo& key = *theProperty.myKey;
    uint32_t bits = 0;
    for (const BDLTerm& term : theProperty.myValue.myTerms) {
        if (term.myIsName) {
            const BDLWord* word = BDLFindWord(key.myType, term.myName);
            if (!word)
                return FailWord(theProperty, term);
            bits |= word->myToken;
            continue;
        }
        int64_t n = TermNumber(term);
        switch (key.myType) {
        case PT::zLAYOUTRULEVALType:
            // Numbers are refused for this type, so a stored rule is the token of one of its
            // words.
            Error(term.myLine, TermText(term), "LAYOUTRULE takes LR_HORIZONTAL ... LR_VERTBOTTOM only");
            return false;
        case PT::zUNITSPECVALType:
            return FailType(theProperty, "a number");
        case PT::zITEMTYPEVALType:
            if (n != 77)
                return FailType(theProperty, "a number other than 77");
            // The number 77 is replaced by its own token, and continue keeps the number itself
            // from being combined into it.
            bits = BDLItemTypeToken::Number77;
            continue;
        case PT::zFLAGType:
            if (n < 0 || n > 1)
                return FailRange(theProperty, term, "0..1");
            break;
        case PT::zCOLORType:
            if (n < 0 || n > 69)
                return FailRange(theProperty, term, "0..69");
            break;
        case PT::zFONTFAMILYVALType:
            // 594-608 are the tokens of the family words; as numbers they would be read as those.
            if (n < 0 || n > 65535 || (n >= 594 && n <= 608))
                return FailRange(theProperty, term, "0..593, 609..65535");
            break;
        default:
            if (n < 0 || n > 65535)
                return FailRange(theProperty, term, "0..65535");
            break;
        }
        bits |= static_cast<uint32_t>(n);
    }
    // Numbers were limited to 65535 or less above, so the cast keeps them whole.
    theValue.myArea.u16 = static_cast<uint16_t>(bits);
    return true;
}

// Stores an attribute id in the low 16 bits and, when one is given, a format in the high 16.
// Unlike a binding, it takes just the two DT_ formats.
bool BDLChecker::CompileAttributeValue(const BDLProperty& theProperty, BDLCompiledValue& theValue)
{
    const BDLValue& value = theProperty.myValue;
    const BDLTerm& term = value.myTerms.front();
    uint32_t id = 0;
    if (term.myIsName) {
        id = ResolveAttribute(term.myName, term.myLine);
        if (id == 0)
            return false;
    } else {
        int64_t n = TermNumber(term);
        // With a format the id must leave the high 16 bits free: 70000 is hex 11170, and its top
        // bit would run into the format. Without one the whole 32 bits may be used.
        if (n < 0 || n > (value.myHasFormat ? 65535 : int64_t(UINT32_MAX)))
            return FailRange(theProperty, term, value.myHasFormat ? "0..65535" : "0..4294967295");
        id = static_cast<uint32_t>(n);
    }
    if (value.myHasFormat) {
        const BDLTerm& f = value.myFormat;
        uint32_t format = f.myIsName ? BDLFindFormatByName(f.myName) : f.myNumber;
        if (format != BDLFormat::DT_SHORT && format != BDLFormat::DT_LONG) {
            Error(f.myLine, TermText(f),
                  TermText(f) + " is not a format of " + theProperty.myKey->myName + " (DT_SHORT, DT_LONG)");
            return false;
        }
        id |= format << 16;
    }
    theValue.myArea.u32 = id;
    return true;
}

// A bare name is looked up among the source's own styles first and then with the resolver, so an
// own style hides a named one. A quoted name goes to the resolver directly, and a number is stored
// unchecked against either.
bool BDLChecker::CompileStyleValue(const BDLProperty& theProperty, BDLCompiledValue& theValue)
{
    const BDLValue& value = theProperty.myValue;
    std::string name;
    int line = value.myLine;
    if (value.myForm == Form::String) {
        name = value.myText;
    } else {
        const BDLTerm& term = value.myTerms.front();
        if (!term.myIsName)
            return CompileNumber(theProperty, 0, UINT32_MAX, theValue);
        name = term.myName;
        line = term.myLine;
        if (const StyleInfo* own = FindStyle(name)) {
            // The number was settled by NumberStyles, so this works for styles that are defined
            // later or refer to each other.
            theValue.myArea.u32 = own->myNumber;
            return true;
        }
    }
    uint16_t number = myResolver.NamedStyle(name);
    if (number == 0) {
        Error(line, name, "unknown style " + name);
        return false;
    }
    theValue.myArea.u32 = number;
    return true;
}

// Three notations end in one eight-byte id: the id's text form, an item's title, or a known
// object's name. A null id means not found for the last two and is refused for the first.
bool BDLChecker::CompileObject(const BDLProperty& theProperty, BDLCompiledValue& theValue)
{
    const BDLValue& value = theProperty.myValue;
    BDLResolver::Oid id{};
    if (value.myForm == Form::Zoid) {
        // Eight two-digit hex groups, byte 7 first, as the id's text form writes them.
        std::string_view text = value.myText;
        bool good = true;
        size_t at = 0;
        // Counts down because the text starts with the highest byte: "01 02 03 04 05 06 07 08"
        // gives id[7] = 1 and id[0] = 8. Spaces may stand before a group but not between its two
        // digits.
        for (int i = 7; i >= 0 && good; --i) {
            while (at < text.size() && text[at] == ' ')
                ++at;
            unsigned byte = 0;
            for (int d = 0; d < 2 && good; ++d, ++at) {
                // Past the end the character reads as a zero byte, which is no hex digit, so a
                // text that is too short fails like one with a wrong character.
                char c = at < text.size() ? text[at] : '\0';
                int v = (c >= '0' && c <= '9') ? c - '0'
                        : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                        : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
                good = v >= 0;
                byte = byte * 16 + static_cast<unsigned>(v);
            }
            id[i] = static_cast<uint8_t>(byte);
        }
        // Trailing spaces are accepted; anything else left over makes the text too long and is
        // refused.
        while (good && at < text.size() && text[at] == ' ')
            ++at;
        if (!good || at != text.size()) {
            Error(value.myLine, value.myText,
                  "\"" + BDLShowToken(value.myText) + "\" is not an id (eight hex bytes, byte 7 first)");
            return false;
        }
        if (BDLResolver::IsNull(id)) {
            Error(value.myLine, value.myText, std::string(theProperty.myKey->myName) + " cannot hold the null id");
            return false;
        }
    } else if (value.myForm == Form::Item) {
        id = myResolver.ItemByTitle(value.myText);
        if (BDLResolver::IsNull(id)) {
            Error(value.myLine, value.myText, "no item titled \"" + value.myText + "\"");
            return false;
        }
    } else {
        const BDLTerm& term = value.myTerms.front();
        id = myResolver.WellKnownObject(term.myName);
        if (BDLResolver::IsNull(id)) {
            Error(term.myLine, term.myName, "unknown object " + std::string(term.myName));
            return false;
        }
    }
    std::memcpy(theValue.myArea.oid, id.data(), id.size());
    return true;
}

// Wraps a criteria value from a layout header as a CRITERIA property, so header values follow the
// rules and messages of any other enumeration. theCriteria is written on success only.
bool BDLChecker::ResolveCriteria(const BDLValue& theValue, uint16_t& theCriteria)
{
    static const BDLKeyInfo& criteriaKey = *BDLFindKey(BDLKey::CRITERIA);
    BDLProperty property;
    property.myKey = &criteriaKey;
    property.myLine = theValue.myLine;
    property.myValue = theValue;
    BDLCompiledValue value;
    value.myCode = BDLValueCode::Criteria;
    if (!CompileEnumeration(property, value))
        return false;
    theCriteria = value.myArea.u16;
    return true;
}

// Checks a layout once and adds one compiled copy of it to the design for each of its criteria.
// Layouts without a root, or with one that is not a whole-item viewer, add nothing.
void BDLChecker::CheckLayout(const BDLLayout& theLayout, BDLCompiledDesign& theDesign)
{
    std::vector<uint16_t> criteria;
    for (const BDLValue& value : theLayout.myCriteria) {
        uint16_t bits = 0;
        if (!ResolveCriteria(value, bits))
            continue;
        // Criteria must be unique across the layouts already in the design and within this header.
        // A repeated or faulty one is left out, and the rest of the layout is still checked.
        bool used = std::any_of(theDesign.myLayouts.begin(), theDesign.myLayouts.end(),
                                [&](const BDLCompiledLayout& l) { return l.myCriteria == bits; }) ||
                    std::find(criteria.begin(), criteria.end(), bits) != criteria.end();
        if (used)
            Error(value.myLine, std::to_string(bits), "layout criteria " + std::to_string(bits) + " used twice");
        else
            criteria.push_back(bits);
    }
    if (!theLayout.myHasRoot)
        return;
    const BDLViewer& root = theLayout.myRoot;
    if (root.myType->myClass != BDLViewerClass::WholeItem) {
        Error(root.myLine, root.myType->myName,
              std::string(root.myType->myName) + " is not a whole-item viewer and cannot be the root of a layout");
        return;
    }
    LayoutState state;
    BDLCompiledViewer compiled;
    CheckViewer(root, nullptr, nullptr, 1, state, compiled);
    // Runs after the whole tree has been walked, because a viewer may refer to one that comes
    // later.
    CheckReferences(compiled, state);
    // The one extra is the CRITERIA value inserted below: 30 properties of its own would make 31.
    // CheckViewer leaves the root's count to this test.
    if (compiled.myValues.size() + 1 > kMaxValues)
        Error(root.myLine, root.myType->myName, std::string("more than 30 properties in ") + root.myType->myName);
    for (uint16_t bits : criteria) {
        BDLCompiledLayout layout;
        layout.myCriteria = bits;
        layout.myRoot = compiled;
        BDLCompiledValue value;
        value.myKey = BDLKey::CRITERIA;
        value.myCode = BDLValueCode::Criteria;
        value.myArea.u16 = bits;
        value.myLine = theLayout.myLine;
        // CRITERIA goes to the front of the root's values. It is inserted into the copy, so
        // compiled stays clean for the next criteria.
        layout.myRoot.myValues.insert(layout.myRoot.myValues.begin(), value);
        theDesign.myLayouts.push_back(std::move(layout));
    }
}

// Checks one viewer and then its children, depth first, filling theCompiled in step. The parent's
// values are complete before a child is checked, since the child's geometry depends on the
// parent's LAYOUTRULE. Both parent pointers are null for the root.
void BDLChecker::CheckViewer(const BDLViewer& theViewer, const BDLViewer* theParent,
                             const BDLCompiledViewer* theParentCompiled, int theDepth, LayoutState& theState,
                             BDLCompiledViewer& theCompiled)
{
    if (myDiagnostics.IsStopped())
        return;
    const BDLViewerTypeInfo& type = *theViewer.myType;
    const char* typeName = type.myName;
    // Counts viewers over the whole layout, not per parent. Checking goes on past the limit to
    // find other errors.
    if (++theState.myViewers > kMaxViewersPerLayout && !theState.myTooMany) {
        theState.myTooMany = true;
        Error(theViewer.myLine, typeName, "more than 254 viewers in one layout");
    }
    if (!type.myHasViewerClass)
        Error(theViewer.myLine, typeName, std::string("no viewer class shows ") + typeName);
    // The placement rules form one chain, so a misplaced viewer gets a single error about its
    // place.
    if (theParent) {
        const BDLViewerTypeInfo& parent = *theParent->myType;
        if (!BDLCanHoldViewers(parent.myClass))
            Error(theViewer.myLine, typeName, std::string(parent.myName) + " cannot hold viewers");
        else if (type.myClass == BDLViewerClass::Cell && parent.myId != BDLViewerType::ROW)
            Error(theViewer.myLine, typeName, std::string(typeName) + " belongs in a ROW");
        else if (parent.myId == BDLViewerType::VWITEMGALLEY && type.myClass != BDLViewerClass::WholeItem)
            Error(theViewer.myLine, typeName, "templates of VWITEMGALLEY must be whole-item viewers");
    }
    if (!theViewer.myName.empty()) {
        // emplace keeps the first viewer of a name, so references are checked against that one.
        auto [at, isNew] = theState.myNames.emplace(theViewer.myName, LayoutState::Named{&type, theViewer.myLine});
        if (!isNew)
            Error(theViewer.myLine, theViewer.myName, "viewer name " + std::string(theViewer.myName) + " used twice in this layout");
    }
    theCompiled.myType = type.myId;
    theCompiled.myName = theViewer.myName;
    Owner owner;
    owner.myIsRoot = theParent == nullptr;
    CompileProperties(theViewer.myProperties, owner, theCompiled.myValues);
    if (theParent && theCompiled.myValues.size() > kMaxValues)
        Error(theViewer.myLine, typeName, std::string("more than 30 properties in ") + typeName);
    if (type.myId == BDLViewerType::NAMEVAL) {
        const BDLCompiledValue* refStyle = FindValue(theCompiled.myValues, BDLKey::REFSTYLE);
        const BDLCompiledValue* value = FindValue(theCompiled.myValues, BDLKey::VALUE);
        bool numbered = false;
        // The limit of three digits keeps std::stoi far from overflow, and the digit test keeps it
        // from throwing. "300" qualifies, while "0300" and a bound VALUE do not.
        if (value && value->myCode == BDLValueCode::String && !value->myText.empty() && value->myText.size() <= 3 &&
            std::all_of(value->myText.begin(), value->myText.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            int n = std::stoi(std::string(value->myText));
            numbered = n >= BDLStyleNumber::FirstNamedText && n <= BDLStyleNumber::LastNamedText;
        }
        // A missing TITLE, a missing VALUE and a VALUE outside the range all end in this one
        // error, placed on the REFSTYLE that brings in the requirement.
        if (refStyle && (!FindValue(theCompiled.myValues, BDLKey::TITLE) || !numbered))
            Error(refStyle->myLine, "REFSTYLE", "a NAMEVAL with REFSTYLE needs TITLE and a VALUE from \"300\" to \"544\"");
    }
    CheckGeometry(theViewer, theCompiled, theParent, theParentCompiled);
    if (type.myId == BDLViewerType::VWITEMGALLEY)
        CheckItemGalley(theViewer);
    if (theViewer.myChildren.size() > kWarnSubviewers)
        myDiagnostics.Warning(theViewer.myLine, typeName,
                              "more than 127 viewers in " +
                                  std::string(theViewer.myName.empty() ? std::string_view(typeName) : theViewer.myName));
    // Sized once before the loop, so the references to the elements handed to the recursive calls
    // stay valid.
    theCompiled.myChildren.resize(theViewer.myChildren.size());
    for (size_t i = 0; i < theViewer.myChildren.size(); ++i)
        CheckViewer(theViewer.myChildren[i], &theViewer, &theCompiled, theDepth + 1, theState,
                    theCompiled.myChildren[i]);
}

// The galley picks a template by the class its ITEMCLASSPROP names, given on the template or in the
// style it names; without a "zItem" template an item of any other class has nothing to show it.
void BDLChecker::CheckItemGalley(const BDLViewer& theViewer)
{
    bool hasItem = false;
    for (const BDLViewer& child : theViewer.myChildren) {
        // Templates of a wrong class are reported when CheckViewer reaches them as children, so
        // they are passed over here.
        if (child.myType->myClass != BDLViewerClass::WholeItem)
            continue;
        // Reads the parsed properties, because the children have not been compiled at this point.
        const BDLProperty* itemClass = FindProperty(child.myProperties, BDLKey::ITEMCLASSPROP);
        // A class on the template itself wins over one from its style. One step is followed: the
        // bare style name must be defined in this source, and that style's own STYLE is not
        // searched.
        if (!itemClass) {
            const BDLProperty* style = FindProperty(child.myProperties, BDLKey::STYLE);
            if (style && style->myValue.myForm == Form::Bits && style->myValue.myTerms.front().myIsName)
                if (const StyleInfo* info = FindStyle(style->myValue.myTerms.front().myName))
                    itemClass = FindProperty(info->mySyntax->myProperties, BDLKey::ITEMCLASSPROP);
        }
        if (!itemClass) {
            Error(child.myLine, child.myType->myName, "a template of VWITEMGALLEY needs ITEMCLASSPROP");
            continue;
        }
        // A class other than "zItem" meets the template's own requirement but does not serve as
        // the fallback for the gallery.
        if (itemClass->myValue.myForm == Form::String && itemClass->myValue.myText == "zItem")
            hasItem = true;
    }
    if (!hasItem)
        Error(theViewer.myLine, theViewer.myType->myName, "VWITEMGALLEY needs a template with ITEMCLASSPROP = \"zItem\"");
}

// Walks the compiled tree and checks each stored viewer name against the names CheckViewer
// collected. The name must exist, and two of the keys also ask for a certain kind of viewer.
void BDLChecker::CheckReferences(const BDLCompiledViewer& theViewer, const LayoutState& theState)
{
    for (const BDLCompiledValue& value : theViewer.myValues) {
        if (!IsReferenceKey(value.myKey) || value.myCode != BDLValueCode::String)
            continue;
        auto named = theState.myNames.find(value.myText);
        if (named == theState.myNames.end())
            Error(value.myLine, value.myText, "no viewer " + std::string(value.myText) + " in this layout");
        else if (value.myKey == BDLKey::ITEMVIEWPORT && named->second.myType->myClass != BDLViewerClass::WholeItem)
            Error(value.myLine, value.myText, "ITEMVIEWPORT must name a whole-item viewer");
        else if (value.myKey == BDLKey::NAVIGATOR && !IsBrowser(named->second.myType->myId))
            Error(value.myLine, value.myText, "NAVIGATOR must name a browser");
    }
    for (const BDLCompiledViewer& child : theViewer.myChildren)
        CheckReferences(child, theState);
}

void BDLChecker::CheckGeometry(const BDLViewer&, const BDLCompiledViewer& theCompiled, const BDLViewer*,
                               const BDLCompiledViewer* theParentCompiled)
{
    // Stays 0 when there is no parent or the parent has no LAYOUTRULE. A rule cannot be bound to
    // an attribute, so its 16-bit field holds a real rule token.
    uint16_t rule = 0;
    int ruleLine = 0;
    if (theParentCompiled)
        if (const BDLCompiledValue* parentRule = FindValue(theParentCompiled->myValues, BDLKey::LAYOUTRULE)) {
            rule = parentRule->myArea.u16;
            ruleLine = parentRule->myLine;
        }
    // Built in the order of the compiled values, so the positions in a conflict can be used as
    // indexes into them. Filtering or sorting here would make the error name the wrong property.
    std::vector<BDLGeometryKeyValue> values;
    for (const BDLCompiledValue& value : theCompiled.myValues)
        values.push_back({value.myKey, GeometryWord(value)});
    BDLGeometryConflict conflict = BDLFindGeometryConflict(rule, values);
    if (!conflict)
        return;
    const BDLCompiledValue& a = theCompiled.myValues[conflict.myFirst];
    const char* aName = BDLFindKey(a.myKey)->myName;
    // A conflict with the parent's rule involves one property of this viewer; the other kind
    // involves two, and mySecond is read for that kind alone.
    if (conflict.myKind == BDLGeometryConflict::Kind::ParentRule) {
        const BDLWord* word = BDLFindWordByValue(BDLPropertyType::zLAYOUTRULEVALType, rule);
        Error(a.myLine, aName,
              std::string(aName) + " conflicts with the parent's LAYOUTRULE = " + (word ? word->myName : "?") +
                  " (line " + std::to_string(ruleLine) + ")");
    } else {
        const BDLCompiledValue& b = theCompiled.myValues[conflict.mySecond];
        Error(a.myLine, aName,
              std::string(aName) + " conflicts with " + BDLFindKey(b.myKey)->myName + " (line " +
                  std::to_string(b.myLine) + ") in one viewer");
    }
}

// Compares the computed size with two limits, the value bytes and the whole block. The block is
// tested just when the values fit, so an oversized design gives one error. An allowance stands in
// for the length of the file name.
void BDLChecker::CheckSize(const BDLCompiledDesign& theDesign, int theLine)
{
    BDLStoredSize size = BDLComputeStoredSize(theDesign, kFileNameAllowance);
    if (size.myValueBytes > kMaxValueBytes)
        Error(theLine, "", "values take " + std::to_string(size.myValueBytes) + " bytes, limit 32766");
    else if (size.myBlockBytes > kMaxBlockBytes)
        Error(theLine, "",
              "design too large for its stored form (" + std::to_string(size.myBlockBytes) + " bytes, limit 65535)");
}

// Adds up the stored size without writing anything, so these figures must follow any change to the
// stored form. The smallest case, one layout whose root holds only CRITERIA, with a file name of F
// bytes: values F + 5, structure 18 + 2 + 6 + 4 + 6 = 36, block 2 + 4 + F + 5 + 36 = F + 47.
BDLStoredSize BDLComputeStoredSize(const BDLCompiledDesign& theDesign, size_t theFileNameBytes)
{
    BDLStoredSize size;
    size_t structure = 0;
    auto addValues = [&](const std::vector<BDLCompiledValue>& theValues) {
        // Each key and value pair takes six bytes of structure. Kinds not listed in the switch
        // need no more than that; the others add value bytes on top.
        structure += 6 * theValues.size();
        for (const BDLCompiledValue& value : theValues) {
            switch (value.myCode) {
            case BDLValueCode::String:
                // A reference to a viewer adds no text, although it is compiled as a string. For
                // other keys the text counts with five bytes more, so "zItem" takes 10.
                if (!IsReferenceKey(value.myKey))
                    size.myValueBytes += value.myText.size() + 5;
                break;
            case BDLValueCode::StringList:
                // Four bytes for the list and three beyond the text for each string: "ab" and "c"
                // take 4 + 5 + 4 = 13.
                size.myValueBytes += 4;
                for (const std::string& s : *value.myStrings)
                    size.myValueBytes += s.size() + 3;
                break;
            case BDLValueCode::Rectangle: size.myValueBytes += 18; break;
            case BDLValueCode::Oid: size.myValueBytes += 10; break;
            default: break;
            }
        }
    };
    // The information style: VALUE (the file name) and VALUELIMITPROP.
    structure += 2 + 4 + 12;
    size.myValueBytes += theFileNameBytes + 5;
    for (const BDLCompiledStyle& style : theDesign.myStyles) {
        structure += 4;
        addValues(style.myValues);
    }
    structure += 2;
    // A std::function, because the lambda has to call itself for the children.
    std::function<void(const BDLCompiledViewer&)> addViewer = [&](const BDLCompiledViewer& theViewer) {
        structure += 4;
        addValues(theViewer.myValues);
        for (const BDLCompiledViewer& child : theViewer.myChildren)
            addViewer(child);
    };
    // Layouts are counted as stored, so a header with three criteria counts its whole viewer tree
    // three times.
    for (const BDLCompiledLayout& layout : theDesign.myLayouts) {
        structure += 6;
        addViewer(layout.myRoot);
    }
    size.myBlockBytes = 2 + 4 + size.myValueBytes + structure;
    return size;
}
