// The query text that the widget managers write: the free-text rules as a table (with the
// recorded quirks the service reads), the fixed forms of each kind for a table of values, the
// saved state each kind keeps and reads back.

#include "query/attribute_state_manager.h"
#include "query/date_widget_manager.h"
#include "query/list_box_widget_manager.h"
#include "query/number_widget_manager.h"
#include "query/radio_button_widget_manager.h"
#include "query/text_widget_manager.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The attribute goes in with its own trailing blank, as in "12 ", and the expected pieces show a
// single blank before the operator. thePiece starts empty, so the answer is one parenthesised
// group; text already in it would stay in front and be joined with AND.
std::string FreeText(std::string_view theText)
{
    std::string thePiece;
    zWidgetManager::BuildTermQuery("12 ", theText, thePiece);
    return thePiece;
}

// Holds std::string copies of what a widget wrote, so a test can compare them after the cDynString
// locals in Build are gone. BuildQuery fills myState in place, and a test can hand it straight to
// RestoreValues.
struct Built {
    std::string myPiece;
    std::string myDisplayed;
    zAttributeStateManager myState;
};

// Each call starts with fresh output strings, so nothing from an earlier build is joined to the
// piece. The build can also have an effect outside the result: the date kind sets a class-wide
// flag, and one test calls this for that alone.
Built Build(zWidgetManager& theWidget, const zWidgetManager::Values& theValues, std::string_view theAttribute = "12 ")
{
    Built theResult;
    cDynString theDisplayed, thePiece;
    theWidget.BuildQuery(theValues, theAttribute, theDisplayed, thePiece, theResult.myState);
    theResult.myPiece = thePiece.Std();
    theResult.myDisplayed = theDisplayed.Std();
    return theResult;
}

TEST(QueryTextTest, FreeTextFollowsTheRecordedRules)
{
    // Blanks around a conjunction turn up in front of the next term: "foo & bar" has one on each
    // side and gives "  bar", "foo, bar" has one and gives " bar", "foo&bar" has none. Where a
    // negation stands matters too: "foo NOT bar" becomes two terms, while "foo !bar" stays one
    // term, negated as a whole. A quote that never closes leaves the empty group "(  )". The
    // comparison is exact, so a tidied blank fails its row.
    const struct {
        const char* myText;
        const char* myPiece;
    } kCases[] = {
        {"", R"(( 12 = "*" ))"},
        {"foo", R"(( 12 = "foo" ))"},
        {"foo bar", R"(( 12 = "foo bar" ))"},
        {"\"foo bar\"", R"(( 12 = "foo bar" ))"},
        {"NOT foo", R"(( 12 != "foo" ))"},
        {"not foo", R"(( 12 != "foo" ))"},
        {"~ foo", R"(( 12 != "foo" ))"},
        {"!foo", R"(( 12 != "foo" ))"},
        {"foo&bar", R"(( 12 = "foo" AND 12 = "bar" ))"},
        {"foo AND bar", R"(( 12 = "foo" AND 12 = "  bar" ))"},
        {"foo and bar", R"(( 12 = "foo" AND 12 = "  bar" ))"},
        {"foo & bar", R"(( 12 = "foo" AND 12 = "  bar" ))"},
        {"foo, bar", R"(( 12 = "foo" OR 12 = " bar" ))"},
        {"foo | bar", R"(( 12 = "foo" OR 12 = "  bar" ))"},
        {"foo NOT bar", R"(( 12 = "foo" AND 12 != " bar" ))"},
        {"foo !bar", R"(( 12 != "foo bar" ))"},
        {"\"a&b\"", R"(( 12 = "a&b" ))"},
        {"\"foo", "(  )"},
        {"\"Red\" OR \"Blue\"", R"(( 12 = "Red" OR 12 = "  Blue" ))"},
        {"(a | b) & c", R"(( (12 = "a" OR 12 = "  b")  AND 12 = "c" ))"},
        // Blanks alone: the second one writes the blank the first one left.
        {"  ", R"(( 12 = " " ))"},
    };
    for (const auto& theCase : kCases)
        EXPECT_EQ(FreeText(theCase.myText), theCase.myPiece) << "text: " << theCase.myText;
}

TEST(QueryTextTest, ClassifyingAWordUpperCasesItAndNamesTheConjunctions)
{
    // Class 1 is a conjunction, 2 a negation and 0 any other word, the empty one included. The
    // whole word has to match, so "andy" and "nor" get 0, yet they are upper-cased all the same. A
    // symbol is replaced by its word: "," comes back as "OR".
    const struct {
        const char* myWord;
        int myClass;
        const char* myAfter;
    } kCases[] = {
        {"and", 1, "AND"}, {"Or", 1, "OR"},  {"&", 1, "AND"}, {"|", 1, "OR"},   {",", 1, "OR"},
        {"not", 2, "NOT"}, {"~", 2, "NOT"},  {"", 0, ""},      {"nor", 0, "NOR"}, {"andy", 0, "ANDY"},
    };
    for (const auto& theCase : kCases) {
        // ClassifyWord rewrites its argument, so each row works on a copy and the failure message
        // can still show the word as it was given.
        std::string theWord = theCase.myWord;
        EXPECT_EQ(zWidgetManager::ClassifyWord(theWord), theCase.myClass) << theCase.myWord;
        EXPECT_EQ(theWord, theCase.myAfter);
    }
}

TEST(QueryTextTest, APieceAfterAnotherIsJoinedWithAnd)
{
    // thePiece is both input and output. The AND goes between two closed groups, so an OR inside
    // one of them cannot reach over to the other attribute.
    std::string thePiece = R"(( 4 = "storm" ))";
    zWidgetManager::BuildTermQuery("137 ", "weather desk", thePiece);
    EXPECT_EQ(thePiece, R"(( 4 = "storm" ) AND ( 137 = "weather desk" ))");
}

// A text of many blanks and words is scanned once: far longer than any field, it still finishes
// at once, and the service reads what comes out.
TEST(QueryTextTest, ALongTextIsScannedInOnePass)
{
    std::string theText;
    // A word, five blanks and a conjunction take turns. The 4000 steps make 1334 * 5 + 1333 * 5 +
    // 1333 * 4 = 18667 characters and end on a word, because 3999 divides by 3.
    for (int i = 0; i < 4000; ++i)
        theText += i % 3 == 0 ? "word " : i % 3 == 1 ? "     " : "and ";
    const std::string thePiece = FreeText(theText);
    EXPECT_EQ(thePiece.substr(0, 2), "( ");
    EXPECT_EQ(thePiece.substr(thePiece.size() - 2), " )");
}

TEST(QueryTextTest, TextAndSubqueryKindsKeepTheTextAsTheirState)
{
    zTextWidgetManager theText;
    zTeeterTotterWidgetManager theSubquery;
    // The casts give both elements the same pointer type; without them the loop could not deduce a
    // type for the braced list.
    for (zWidgetManager* theWidget : {static_cast<zWidgetManager*>(&theText), static_cast<zWidgetManager*>(&theSubquery)}) {
        zWidgetManager::Values theValues;
        theValues.myText = "storm, flood";
        const Built theBuilt = Build(*theWidget, theValues);
        EXPECT_EQ(theBuilt.myPiece, R"(( 12 = "storm" OR 12 = " flood" ))");
        EXPECT_EQ(theBuilt.myDisplayed, "storm, flood");
        // The state is the text as typed, although the piece has already been split into two
        // terms. A restored row therefore goes through the free-text rules again from the same
        // input.
        EXPECT_EQ(theBuilt.myState.GetValue().Std(), "storm, flood");
        zWidgetManager::Values theRestored;
        theWidget->RestoreValues(theBuilt.myState, theRestored);
        EXPECT_EQ(theRestored.myText.Std(), "storm, flood");
    }
    // The "*" of an empty search goes into the piece only; the state stays empty.
    const Built theEmpty = Build(theText, {});
    EXPECT_EQ(theEmpty.myPiece, R"(( 12 = "*" ))");
    EXPECT_EQ(theEmpty.myState.GetValue().Std(), "");
}

TEST(QueryTextTest, DateKindWritesEachOperatorAndReadsItsStateBack)
{
    // Operators 0 to 5 write >, <, =, a range, @ and !@. The saved state is the operator followed
    // by its operands, with two-digit years already widened: "12/24/94" is saved as "0
    // 12/24/1994". Units count only with SearchFull: units 1 without it writes [30] and saves "4
    // 30 0", with it {30} and "4 30 1". An empty count leaves two blanks in a row, as in "4  0".
    const struct {
        uint16_t myOperator;
        uint16_t mySearchFull;
        uint16_t myUnits;
        const char* myFirst;
        const char* mySecond;
        const char* myNumber;
        const char* myPiece;
        const char* myDisplayed;
        const char* mySaved;
    } kCases[] = {
        {0, 0, 0, "12/24/94", "", "30", "( 40 > [12/24/1994] )", "12/24/1994", "0 12/24/1994"},
        {1, 0, 0, "1/31/2001", "", "30", "( 40 < [1/31/2001] )", "1/31/2001", "1 1/31/2001"},
        {2, 0, 0, "12/31/1999", "", "30", "( 40 = [12/31/1999] )", "12/31/1999", "2 12/31/1999"},
        {3, 0, 0, "2/28/96", "2/29/96", "30", "( 40 >= [2/28/1996] AND 40 <= [2/29/1996] )", "2/28/1996, 2/29/1996",
         "3 2/28/1996 2/29/1996"},
        {4, 0, 1, "", "", "30", "( 40 @ [30] )", "Within 30", "4 30 0"},
        {4, 1, 1, "", "", "30", "( 40 @ {30} )", "Within 30", "4 30 1"},
        {5, 1, 0, "", "", "7", "( 40 !@ [7] )", "Not Within 7", "5 7 0"},
        // Not Within is offered only with SearchFull: without it the operator is After.
        {5, 0, 0, "3/1/2000", "", "7", "( 40 > [3/1/2000] )", "3/1/2000", "0 3/1/2000"},
        // What does not parse is written empty, and a count that is not digits counts as none.
        {0, 0, 0, "2/30/1999", "", "30", "( 40 > [] )", "", "0 "},
        {0, 0, 0, "12/24", "", "30", "( 40 > [] )", "", "0 "},
        {4, 0, 0, "", "", "3 ]x", "( 40 @ [] )", "Within ", "4  0"},
    };
    for (const auto& theCase : kCases) {
        zDateWidgetManager theDate;
        // This has to come before the build, because it decides whether operator 5 and the units
        // are honoured.
        theDate.SetSearchFull(theCase.mySearchFull);
        zWidgetManager::Values theValues;
        theValues.myOperator = theCase.myOperator;
        theValues.myFirstDate = theCase.myFirst;
        theValues.mySecondDate = theCase.mySecond;
        theValues.myFirstNumber = theCase.myNumber;
        theValues.myUnits = theCase.myUnits;
        const Built theBuilt = Build(theDate, theValues, "40 ");
        EXPECT_EQ(theBuilt.myPiece, theCase.myPiece) << theCase.myPiece;
        EXPECT_EQ(theBuilt.myDisplayed, theCase.myDisplayed);
        EXPECT_EQ(theBuilt.myState.GetValue().Std(), theCase.mySaved);
        zWidgetManager::Values theRestored;
        theDate.RestoreValues(theBuilt.myState, theRestored);
        // The round trip is judged by the piece it builds, not by the fields. In the row with
        // operator 5 and no SearchFull, the state holds operator 0, so the restored operator
        // differs from the one set while the query is the same.
        EXPECT_EQ(Build(theDate, theRestored, "40 ").myPiece, theBuilt.myPiece) << "restored " << theCase.mySaved;
    }
}

TEST(QueryTextTest, AnOnSearchForTheFifthOfAugustSetsTheGreetingFlag)
{
    zDateWidgetManager theDate;
    zWidgetManager::Values theValues;
    theValues.myFirstDate = "8/5/1995";
    // The flag belongs to the class and outlives theDate, so it is cleared before the test and
    // again at the end. The After search runs first with the same date: once On has set the flag,
    // a 0 could no longer be seen.
    zDateWidgetManager::SetGreetingFlag(0);
    theValues.myOperator = zDateWidgetManager::kAfter;
    Build(theDate, theValues);
    EXPECT_EQ(zDateWidgetManager::GetGreetingFlag(), 0);
    theValues.myOperator = zDateWidgetManager::kOn;
    Build(theDate, theValues);
    EXPECT_EQ(zDateWidgetManager::GetGreetingFlag(), 1);
    zDateWidgetManager::SetGreetingFlag(0);
}

TEST(QueryTextTest, ANewDateRowShowsTodayAndWithinThirty)
{
    zDateWidgetManager theDate;
    zWidgetManager::Values theValues;
    // This moment is 01:46:40 UTC, when zones further west still have 8 September. The checks
    // therefore ask only that the date parses and that both fields agree, not which day they show.
    theDate.InitValues(theValues, 1'000'000'000);   // 9 September 2001 (UTC)
    EXPECT_EQ(theValues.myFirstNumber.Std(), "30");
    EXPECT_TRUE(zDateWidgetManager::ParseDate(theValues.myFirstDate.View()).has_value());
    EXPECT_EQ(theValues.myFirstDate.Std(), theValues.mySecondDate.Std());
    // The sixth operator is Not Within, number 5, which counts only while SearchFull is set.
    EXPECT_EQ(theDate.GetOperatorCount(), 5);
    theDate.SetSearchFull(1);
    EXPECT_EQ(theDate.GetOperatorCount(), 6);
}

TEST(QueryTextTest, NumberKindWritesItsComparisons)
{
    // Operators 0 to 3 write =, <=, >= and a range with both ends included. Text that is no number
    // becomes 0, and so does 99999999999, which is beyond 32 bits; a date count that is not digits
    // is left empty instead.
    const struct {
        uint16_t myOperator;
        const char* myFirst;
        const char* mySecond;
        const char* myPiece;
    } kCases[] = {
        {0, "42", "", "( 40 = [42] )"},
        {1, "5", "", "( 40 <= [5] )"},
        {2, "5", "", "( 40 >= [5] )"},
        {3, "10", "20", "( 40 >= [10] AND 40 <= [20] )"},
        {3, "-3", "x", "( 40 >= [-3] AND 40 <= [0] )"},
        {0, "99999999999", "", "( 40 = [0] )"},
    };
    zNumberWidgetManager theNumber;
    for (const auto& theCase : kCases) {
        zWidgetManager::Values theValues;
        theValues.myOperator = theCase.myOperator;
        theValues.myFirstNumber = theCase.myFirst;
        theValues.mySecondNumber = theCase.mySecond;
        const Built theBuilt = Build(theNumber, theValues, "40 ");
        EXPECT_EQ(theBuilt.myPiece, theCase.myPiece);
        EXPECT_EQ(theBuilt.myDisplayed, "");
        // This kind keeps its operator in the numeric state, where the date kind puts it at the
        // front of the saved text.
        EXPECT_EQ(theBuilt.myState.GetState(), theCase.myOperator);
        zWidgetManager::Values theRestored;
        theNumber.RestoreValues(theBuilt.myState, theRestored);
        EXPECT_EQ(theRestored.myOperator, theCase.myOperator);
    }
}

TEST(QueryTextTest, ChoiceKindsWriteTheChosenValue)
{
    zListBoxWidgetManager theList(std::vector<std::string>{"A", "B"});
    zWidgetManager::Values theValues;
    theList.InitValues(theValues, 0);
    EXPECT_EQ(theValues.mySelected, 0);
    theValues.mySelected = 1;
    Built theBuilt = Build(theList, theValues);
    // The list box writes a blank after the value inside the quotes, which neither its displayed
    // text nor the radio button's piece has. The state is the zero-based index, so "B" is 1.
    EXPECT_EQ(theBuilt.myPiece, R"(( 12 = "B " ))");
    EXPECT_EQ(theBuilt.myDisplayed, "B");
    EXPECT_EQ(theBuilt.myState.GetState(), 1);
    zWidgetManager::Values theRestored;
    theList.RestoreValues(theBuilt.myState, theRestored);
    EXPECT_EQ(theRestored.mySelected, 1);

    zRadioButtonWidgetManager theRadio("Yes", "No");
    EXPECT_TRUE(theRadio.IsDesignComplete());
    // Both labels are needed before the design counts as complete.
    EXPECT_FALSE(zRadioButtonWidgetManager("Yes", "").IsDesignComplete());
    theValues.myCheckedButton = zWidgetManager::kSecondButton;
    theBuilt = Build(theRadio, theValues);
    EXPECT_EQ(theBuilt.myPiece, R"(( 12 = "No" ))");
    EXPECT_EQ(theBuilt.myDisplayed, "No");
    EXPECT_EQ(theBuilt.myState.GetState(), zWidgetManager::kSecondButton);
}

TEST(QueryTextTest, CheckBoxKindSearchesForEveryChosenValue)
{
    zCheckBoxWidgetManager theBoxes(std::vector<std::string>{"Red", "Green", "Blue"});
    // Bit i chooses value i, so 0b101 is "Red" and "Blue" and is saved as 5. The choices live in
    // the widget, which is why Build gets empty values. The piece equals what the free-text rules
    // make of the displayed text, down to the two blanks before Blue.
    theBoxes.SetChoiceMask(0b101);
    Built theBuilt = Build(theBoxes, {});
    EXPECT_EQ(theBuilt.myDisplayed, R"("Red" OR "Blue")");
    EXPECT_EQ(theBuilt.myPiece, R"(( 12 = "Red" OR 12 = "  Blue" ))");
    EXPECT_EQ(theBuilt.myState.GetState(), 5);
    // A clone has the values, not the choices; a saved state gives the choices back.
    auto theClone = theBoxes.Clone();
    EXPECT_EQ(static_cast<zCheckBoxWidgetManager&>(*theClone).GetChoiceMask(), 0u);
    // The mask is restored into the widget itself, so the Values object is only there to satisfy
    // the call. Dereferencing the temporary pointer gives an lvalue that lives until the statement
    // ends.
    theClone->RestoreValues(theBuilt.myState, *std::make_unique<zWidgetManager::Values>());
    EXPECT_EQ(static_cast<zCheckBoxWidgetManager&>(*theClone).GetChoiceMask(), 5u);
    theBoxes.SetChoiceMask(0);
    EXPECT_EQ(Build(theBoxes, {}).myPiece, R"(( 12 = "*" ))");
}

// Forty values designed: 32 are kept, and a choice beyond the sixteenth still reaches the query.
TEST(QueryTextTest, CheckBoxKeepsThirtyTwoValuesAndSearchesForAllOfThem)
{
    std::vector<std::string> theNames;
    for (int i = 1; i <= 40; ++i)
        theNames.push_back("v" + std::to_string(i));
    zCheckBoxWidgetManager theBoxes(theNames);
    EXPECT_EQ(theBoxes.GetValues().GetCount(), 32);
    // Bit 19 is the twentieth value, "v20". The mask needs all 32 bits to cover the values kept; a
    // 16-bit one would lose this choice.
    theBoxes.SetChoiceMask(uint32_t(1) << 19);
    EXPECT_EQ(Build(theBoxes, {}).myPiece, R"(( 12 = "v20" ))");
}

} // namespace
