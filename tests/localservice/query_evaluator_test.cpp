// The service's reading of the query text: every form that the widget managers write parses,
// malformed texts are refused with their reason and without running away, and the comparisons
// match texts, dates and numbers as the search forms mean them.

#include "localservice/query_evaluator.h"
#include "query/widget_manager.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Has zWidgetManager write the term for attribute 12, so the parser is held to what the writer
// really produces and not to a copy of it kept here.
std::string FreeText(std::string_view theText)
{
    std::string thePiece;
    zWidgetManager::BuildTermQuery("12 ", theText, thePiece);
    return thePiece;
}

bool Parses(const std::string& theText)
{
    std::string theError;
    return lsQuery::Parse(theText, theError).has_value();
}

TEST(QueryEvaluatorTest, TheServiceReadsEveryFormTheKindsWrite)
{
    for (const char* theText : {"foo", "foo bar", "NOT foo", "!foo", "foo&bar", "foo AND bar", "foo, bar", "foo NOT bar",
                                "foo !bar", "\"a&b\"", "(a | b) & c", ""})
        EXPECT_TRUE(Parses(FreeText(theText))) << theText << " -> " << FreeText(theText);
    // Written out by hand: dates and plain numbers in brackets, counts in braces, a negative
    // bound, and texts whose inner blanks must not upset the reading.
    for (const char* theFixed : {"( 40 > [12/24/1994] )", "( 40 >= [2/28/1996] AND 40 <= [2/29/1996] )", "( 40 @ {30} )",
                                 "( 40 !@ [7] )", "( 40 <= [5] )", "( 40 >= [-3] AND 40 <= [0] )", R"(( 12 = "B " ))",
                                 R"(( 12 = "Red" OR 12 = "  Blue" ))"})
        EXPECT_TRUE(Parses(theFixed)) << theFixed;
    EXPECT_TRUE(Parses(R"(( 4 = "a" ) AND ( 40 >= [1/1/1990] AND 40 <= [12/31/1999] ) AND ( 40 @ {5} ))"));
}

TEST(QueryEvaluatorTest, MalformedTextIsRefusedWithItsReason)
{
    // Among these, 0 and 261 are refused as attribute numbers, @ does not take a quoted text, =
    // does not take braces, and a conjunction needs a term on both sides.
    const char* kCases[] = {
        "(  )", "( 12 = \"open )", "( 12 = \"a\"", "12 \"a\"", "( 261 = \"a\" )", "( 0 = \"a\" )", "( 12 = [a/b/c] )",
        "( 12 @ \"a\" )", "( 12 = {3} )", "( 12 = \"a\" ) AND", "( 12 = \"a\" ) ) ", "( 12 = \"a\" ) OR OR ( 1 = \"b\" )",
        "( 12 ~ \"a\" )", "( 12 = [] )",
    };
    for (const char* theText : kCases) {
        std::string theError;
        EXPECT_FALSE(lsQuery::Parse(theText, theError).has_value()) << theText;
        EXPECT_FALSE(theError.empty()) << theText;
    }
    std::string theError;
    EXPECT_FALSE(lsQuery::Parse(std::string(40, '(') + "1 = \"a\"" + std::string(40, ')'), theError).has_value());
    // The parentheses balance, so only their depth of 40 is wrong. Looking for "levels" makes sure
    // that the depth limit refused the text and not some other rule.
    EXPECT_NE(theError.find("levels"), std::string::npos);
    EXPECT_FALSE(lsQuery::Parse(std::string(lsQuery::kMaxText + 1, ' '), theError).has_value());
}

TEST(QueryEvaluatorTest, TheServiceMatchesTextsDatesAndNumbers)
{
    // In UTC this is 9 September 2001, 01:46:40. The dates in the cases below are chosen around
    // it.
    const uint32_t theNow = 1'000'000'000;
    lsQuery::Value theValue;
    // Returns a reference to the one theValue, so each call overwrites what the call before gave.
    auto theItem = [&](uint16_t theAttribute) -> const lsQuery::Value& {
        // Clearing first leaves an attribute other than 4, 7 and 73 without a value. That is why
        // 11 = "x" fails and 11 != "x" holds.
        theValue = {};
        if (theAttribute == 4) {
            theValue.myKind = lsQuery::Value::Kind::Text;
            theValue.myText = "Spring Storms Sweep the Plains";
        } else if (theAttribute == 7) {
            theValue.myKind = lsQuery::Value::Kind::Date;
            // Three days back is 6 September 2001, so = [9/6/2001] holds. The age lies within [5]
            // days but not within [2].
            theValue.myNumber = theNow - 3 * 86400;
        } else if (theAttribute == 73) {
            theValue.myKind = lsQuery::Value::Kind::Number;
            theValue.myNumber = 20;
        }
        return theValue;
    };
    // A star lets other words stand between, but the order counts: "spring*plains" matches and
    // "plains*spring" does not. A quoted "20" does not match the number 20. Very large counts must
    // not wrap: 9000000000000000000 days in seconds exceeds 64 bits, yet the item still counts as
    // within them, so !@ is false.
    const struct {
        const char* myText;
        bool myMatches;
    } kCases[] = {
        {R"(( 4 = "storm" ))", true},           {R"(( 4 = "  sweep" ))", true},
        {R"(( 4 = "spring*plains" ))", true},   {R"(( 4 = "plains*spring" ))", false},
        {R"(( 4 = "*" ))", true},               {R"(( 4 != "storm" ))", false},
        {R"(( 4 = "rain" OR 4 = "storm" ))", true}, {R"(( 4 = "rain" ) AND ( 4 = "storm" ))", false},
        {"( 7 @ [5] )", true},                  {"( 7 @ [2] )", false},
        {"( 7 !@ [2] )", true},                 {"( 7 @ {80} )", true},
        {"( 7 > [9/1/2001] )", true},           {"( 7 < [9/1/2001] )", false},
        {"( 7 = [9/6/2001] )", true},           {"( 73 >= [10] AND 73 <= [20] )", true},
        {"( 73 <= [5] )", false},               {R"(( 11 = "x" ))", false},
        {R"(( 11 != "x" ))", true},             {R"(( 73 = "20" ))", false},
        {"( 7 @ {000001202258523124137984} )", true}, {"( 7 !@ [9000000000000000000] )", false},
    };
    for (const auto& theCase : kCases) {
        std::string theError;
        const auto theQuery = lsQuery::Parse(theCase.myText, theError);
        ASSERT_TRUE(theQuery.has_value()) << theCase.myText << ": " << theError;
        EXPECT_EQ(theQuery->Matches(theItem, theNow), theCase.myMatches) << theCase.myText;
    }
}

TEST(QueryEvaluatorTest, ABaseAndAQueryAreJoinedUnlessTheBaseIsABlank)
{
    EXPECT_EQ(lsQuery::Combine(" ", "( 4 = \"a\" )"), "( 4 = \"a\" )");
    EXPECT_EQ(lsQuery::Combine("( 4 = \"a\" )", "( 4 = \"b\" )"), "( 4 = \"a\" ) AND ( 4 = \"b\" )");
    // An empty query leaves the base alone, since a trailing AND would be refused by Parse.
    EXPECT_EQ(lsQuery::Combine("( 4 = \"a\" )", ""), "( 4 = \"a\" )");
}

} // namespace
