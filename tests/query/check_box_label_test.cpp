// The label of a check-box term's choices: the chosen values joined by ", ", cut with "..." once
// the values alone pass 25 characters, the separators counted only after the test.

#include "query/check_box_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

TEST(CheckBoxLabel, JoinsTheChosenValuesAndCutsThemWhereTheRowHasAlwaysCutThem)
{
    struct Case {
        std::vector<std::string_view> myChosen;
        std::string myLabel;
    };
    const Case kCases[] = {
        {{}, ""},
        {{"Red", "Blue"}, "Red, Blue"},
        {{"Strawberry", "Watermelon", "Kiwi"}, "Strawberry, Watermelon..."},
        // 12 + 12 is not past 25, the separator counts after the test: both are shown.
        {{"twelve chars", "twelve chars", "x"}, "twelve chars, twelve chars..."},
        {{"a value of twenty-six char"}, "..."},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.myLabel);
        EXPECT_EQ(zCheckBoxDialogDirector::LabelOf(c.myChosen), c.myLabel);
    }
}
