/*
 * Registers a set of callbacks with the compiler and runs it on a source held in memory. The
 * callbacks take no context argument, so they find the object to log to through theCurrent, and
 * one FakeGlue at a time can be in use. Compile empties the logs, initialises the compiler, parses
 * and detaches the stream again. Names are answered from constant maps, and each question is
 * counted on the way.
 */
#include "fake_glue.h"

#include <cstdio>
#include <cstring>

FakeGlue* FakeGlue::theCurrent = nullptr;

namespace {

const std::map<std::string, uint16_t> kAttributes = {
    {"TITLE", 1}, {"aidTitle", 1}, {"LASTMODIFIEDDATE", 7}, {"CHILDREN", 46}, {"NOTEMSGFROMDISPLAY", 100},
    {"NOTEMSGTODISPLAY", 101}, {"HASATTACHMENT", 120}, {"OLDSTUFF", 240}, {"BEYOND", 300},
};
const std::map<std::string, uint16_t> kCommands = {{"SEND", 8800}, {"CANCEL", 2}, {"REPLY", 8801}};
const std::map<std::string, uint16_t> kNamedStyles = {{"Heading", 300}, {"Body Text", 301}};
const uint8_t kHomeBase[8] = {5, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0x05};
const uint8_t kLogoItem[8] = {21, 1, 2, 3, 4, 5, 0x05, 0x10};
const uint8_t kNullId[8] = {};

// Returns the name as a std::string, so that callers can compare it by content with ==.
std::string Ask(const char* theKind, const char* theName)
{
    std::string key = std::string(theKind) + " " + theName;
    ++FakeGlue::theCurrent->myAsked[key];
    return theName;
}

// An unknown name gives 0, so no entry of the maps may use 0 as its id.
uint16_t Lookup(const std::map<std::string, uint16_t>& theTable, const std::string& theName)
{
    auto found = theTable.find(theName);
    return found == theTable.end() ? 0 : found->second;
}

uint16_t AttributeId(const char* theName) { return Lookup(kAttributes, Ask("attribute", theName)); }
uint16_t CommandId(const char* theName) { return Lookup(kCommands, Ask("command", theName)); }
uint16_t NamedStyle(const char* theName) { return Lookup(kNamedStyles, Ask("style", theName)); }

int ReportError(const char* theMessage)
{
    // Line and token are read from the scanner at the moment of the report, as both move on with
    // the parse.
    FakeGlue::theCurrent->myErrors.push_back({BDLC_linenoGet(), theMessage, BDLC_yytextGet()});
    return -1;
}

// The glue's storage for an id answer is reused at once; the compiler must have copied it.
uint8_t theAnswer[8];

const uint8_t* WellKnownObject(const char* theName)
{
    std::memcpy(theAnswer, Ask("object", theName) == "HomeBase" ? kHomeBase : kNullId, 8);
    return theAnswer;
}

void ReportWarning(const char* theMessage, const char* theDetail)
{
    // Here the token field holds the detail and not the scanner's text; a null detail becomes an
    // empty string.
    FakeGlue::theCurrent->myWarnings.push_back({BDLC_linenoGet(), theMessage, theDetail ? theDetail : ""});
}

const uint8_t* ItemByTitle(const char* theTitle)
{
    std::memcpy(theAnswer, Ask("item", theTitle) == "Logo" ? kLogoItem : kNullId, 8);
    return theAnswer;
}

const BDLCallbacks kCallbacks = {AttributeId, CommandId, NamedStyle, ReportError, WellKnownObject, ReportWarning,
                                 ItemByTitle};

} // namespace

FakeGlue::FakeGlue()
{
    theCurrent = this;
    BDLC_SetOVCallbacks(&kCallbacks);
}

FakeGlue::~FakeGlue()
{
    // Runs while theCurrent is still set, so a callback made during the cleanup would find its
    // object.
    BDLC_unInitBDLC();
    theCurrent = nullptr;
}

int FakeGlue::Compile(const std::string& theSource)
{
    myErrors.clear();
    myWarnings.clear();
    myAsked.clear();
    if (BDLC_initBDLC() != 0)
        return -1;
    // The stream reads straight from this buffer, so the copy has to live until fclose.
    std::string copy = theSource;
    FILE* input = fmemopen(copy.data(), copy.size(), "r");
    // A buffer of length zero is not a portable input for fmemopen. An empty source therefore
    // reads from a new stream to which nothing was written, and meets the end at once.
    if (copy.empty())
        input = fmemopen(nullptr, 1, "w+");
    BDLC_yyinSet(input);
    int answer = BDLC_yyparse();
    // Drops what the scanner has buffered while the stream is still open; otherwise the next run
    // could begin with the rest of this one.
    BDLC_yyrestart(BDLC_yyinGet());
    std::fclose(input);
    BDLC_yyinSet(nullptr);
    return answer;
}

const BDLCompiledKeyValue* FindKeyValue(const BDLViewerEntry& theEntry, uint16_t theKey)
{
    // The first match wins if a key occurs twice. The result points into the entry's own values
    // and is valid no longer than they are.
    for (uint16_t i = 0; i < theEntry.count; ++i)
        if (theEntry.values[i].key == theKey)
            return &theEntry.values[i];
    return nullptr;
}

const BDLCompiledKeyValue* FindKeyValue(const BDLSymbolEntry& theEntry, uint16_t theKey)
{
    for (uint16_t i = 0; i < theEntry.count; ++i)
        if (theEntry.values[i].key == theKey)
            return &theEntry.values[i];
    return nullptr;
}
