#pragma once
// A stand-in for the compiler glue in these tests: its callbacks answer from small fixed
// dictionaries, count how often each name is asked, and keep every report as the glue would see it
// ("line: message at token"). Sources reach the compiler through a FILE* over memory.

#include "platform/bdlc/bdl_entries.h"

#include <map>
#include <string>
#include <vector>

struct FakeGlue {
    FakeGlue();
    ~FakeGlue();

    // One run: init, input, parse. The tables stay until the next run or the destructor.
    int Compile(const std::string& theSource);

    struct Report {
        int myLine;
        std::string myMessage;
        std::string myToken;
    };
    std::vector<Report> myErrors;
    std::vector<Report> myWarnings;
    std::map<std::string, int> myAsked;    // "attribute TITLE" -> times asked

    static FakeGlue* theCurrent;
};

// The value of the viewer entry's key, or null.
const BDLCompiledKeyValue* FindKeyValue(const BDLViewerEntry& theEntry, uint16_t theKey);
const BDLCompiledKeyValue* FindKeyValue(const BDLSymbolEntry& theEntry, uint16_t theKey);
