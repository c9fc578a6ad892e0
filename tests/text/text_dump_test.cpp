/*
 * Checks the text dump, which writes runs and positions line by line to a sink. The fixture's sink
 * collects the lines in myLines, so a test calls the dump functions and compares what was
 * collected with the expected lines.
 */
#include "text/embedded_styling.h"
#include "text/position.h"
#include "text/run.h"
#include "text/text_dump.h"
#include "text/text_styling.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class TextDumpTest : public testing::Test {
protected:
    void SetUp() override
    {
        SetTextDumpSink([this](const std::string& theLine) { myLines.push_back(theLine); });
    }
    void TearDown() override
    {
        // Both settings outlive a test, and the sink's lambda holds this, so it has to be replaced
        // before the fixture is destroyed.
        SetTextDump(0, false);
        SetTextDumpSink({});
    }
    std::vector<std::string> myLines;
};

TEST_F(TextDumpTest, PrintsNothingUntilTurnedOnThenPrefixedNestedLines)
{
    DumpIndent();
    EXPECT_TRUE(myLines.empty());
    EXPECT_FALSE(IsTextDumpOn());

    SetTextDump(7, true);
    EXPECT_TRUE(IsTextDumpOn());
    zTextStyling theStyling(301, nullptr, 0, 44, 12, 8);
    zRun theRun(2, 5, &theStyling);
    DumpRun(theRun);
    const std::vector<std::string> kExpected = {
        "VWText:2", "VWText:5", "VWText:{", "VWText:  {", "VWText:    301", "VWText:    44", "VWText:    12",
        "VWText:    8", "VWText:    1", "VWText:    0", "VWText:  }", "VWText:}",
    };
    EXPECT_EQ(myLines, kExpected);

    myLines.clear();
    DumpPosition(zPosition(70000, 2, 12, 5));
    // An indent of 1 gives two blanks.
    DumpBool(true, 1);
    EXPECT_EQ(myLines, (std::vector<std::string>{"VWText:70000", "VWText:2", "VWText:12", "VWText:5", "VWText:  T"}));
}

} // namespace
