// The query text on both ends: any text scanned by the search form's free-text rules (which
// must end in one pass and write a piece), then that piece and the raw text read by the
// service's bounded parser and, when they read, matched against an item.

#include "localservice/query_evaluator.h"
#include "query/widget_manager.h"

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
void OrvaneFuzzSeeds(std::vector<std::string>& seeds);

namespace {

const lsQuery::Value& Item(uint16_t theAttribute)
{
    static lsQuery::Value theValue;
    theValue = {};
    if (theAttribute % 3 == 0) {
        theValue.myKind = lsQuery::Value::Kind::Text;
        theValue.myText = "Spring Storms Sweep the Plains";
    } else if (theAttribute % 3 == 1) {
        theValue.myKind = lsQuery::Value::Kind::Date;
        theValue.myNumber = 999'000'000;
    } else {
        theValue.myKind = lsQuery::Value::Kind::Number;
        theValue.myNumber = 20;
    }
    return theValue;
}

void ReadAndMatch(const std::string& theText)
{
    std::string theError;
    const auto theQuery = lsQuery::Parse(theText, theError);
    if (!theQuery) {
        if (theError.empty()) {
            std::fprintf(stderr, "a refused query gives no reason\n");
            std::abort();
        }
        return;
    }
    theQuery->Matches(Item, 1'000'000'000);
    theQuery->GetAttributes();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0x4000)
        return 0;
    const std::string theText(reinterpret_cast<const char*>(data), size);
    std::string thePiece;
    zWidgetManager::BuildTermQuery("12 ", theText, thePiece);
    if (thePiece.size() < 4 || thePiece.compare(0, 2, "( ") != 0 || thePiece.compare(thePiece.size() - 2, 2, " )") != 0) {
        std::fprintf(stderr, "a piece is not bracketed\n");
        std::abort();
    }
    ReadAndMatch(thePiece);
    ReadAndMatch(theText);
    return 0;
}

void OrvaneFuzzSeeds(std::vector<std::string>& seeds)
{
    for (const char* theSeed : {"foo", "foo bar", "\"foo bar\"", "NOT foo", "~ foo", "!foo", "foo&bar", "foo AND bar",
                                "foo, bar", "foo NOT bar", "foo !bar", "\"a&b\"", "\"foo", "(a | b) & c",
                                "( 4 = \"storm\" ) AND ( 135 >= [1/1/1990] AND 135 <= [12/31/1999] )",
                                "( 7 @ {30} ) OR ( 7 !@ [3] )", "( 73 <= [5] )"})
        seeds.emplace_back(theSeed);
}
