// The logging prompts as the developer uses them: chosen from the Test menu, each test picked by
// typing its number into the utility prompt, the loop left with 99 or with Cancel.

#include "platform/ui/edit_control.h"
#include "testharness/kestrin_pane.h"
#include "testharness/logging_prompt_test.h"
#include "testharness/utility_dialog.h"
#include "tests/testharness/test_menu_fixture.h"

#include <limits>

namespace {

constexpr uint16_t kLoggingPrompts = 8195;

class LoggingPromptTest : public TestMenuTest {
protected:
    // The next utility prompt gets theAnswer typed over its default and is ended with theButton.
    void AnswerPrompt(std::string theAnswer, uint16_t theButton = 2)
    {
        myDriver->AnswerNextDialog([this, theAnswer, theButton](cDialogBox& theDialog) {
            if (theDialog.GetTemplateId() != zUtilityDialog::kTemplateID) {
                ADD_FAILURE() << "not the utility prompt: " << theDialog.GetTitle().Std();
                theDialog.EndDialog(3);
                return;
            }
            myPrompts.push_back(theDialog.GetControl(zUtilityDialog::kPromptText)->GetText().Std());
            cEditControl* theField = theDialog.GetEditControl(zUtilityDialog::kAnswerField);
            myDefaults.push_back(theField->GetText().Std());
            theField->SetText("");
            cUiDriver::TypeText(*theField, theAnswer);
            cUiDriver::PressButton(theDialog, theButton);
        });
    }
    std::vector<std::string> myPrompts;
    std::vector<std::string> myDefaults;
};

TEST_F(LoggingPromptTest, TheChosenTestsRunUntilTheAnswerIs99)
{
    StartWithTestMenu("[COMM]\nPORT=4711\n");
    AnswerPrompt(" 7abc");   // the leading number counts
    myDriver->AnswerNextMessageBox(1);   // the error test's own box
    AnswerPrompt("5");
    AnswerPrompt("ALL");      // the group prompt
    AnswerPrompt("6");
    AnswerPrompt("12x");      // no such test: asked again
    AnswerPrompt("99");
    ASSERT_TRUE(Choose(kLoggingPrompts));
    EXPECT_EQ(myDriver->GetPendingAnswerCount(), 0u);

    const std::string kMenu(zzLoggingPromptTest::kMenuPrompt);
    EXPECT_EQ(myPrompts, (std::vector<std::string>{kMenu, kMenu, "Group Number to Toggle?  (nnn, ALL or NONE)", kMenu,
                                                   kMenu, kMenu}));
    EXPECT_EQ(myDefaults, (std::vector<std::string>{"99", "99", "0", "99", "99", "99"}));
    // The error test: the three notices, then its own box.
    for (uint16_t theCode : {13256, 13034, 13539})
        EXPECT_EQ(CountNotices(theCode), 1u) << theCode;
    bool isBoxShown = false;
    for (const cUiDriver::Seen& theSeen : myDriver->GetSeen())
        isBoxShown = isBoxShown || theSeen.myText.Std().find("End of zErrorTest.") != std::string::npos;
    EXPECT_TRUE(isBoxShown);

    const std::string theLog = ReadLog();
    for (const char* theLine : {"Logging prompts: test 7 (zErr)\n", "Logging prompts: groups ALL\n",
                                "Logging prompts: test 5 (lc)\n", "Logging prompts: [COMM] PORT 4711\n",
                                "Logging prompts: test 6 (ini)\n", "Logging prompts: done\n"})
        EXPECT_NE(theLog.find(theLine), std::string::npos) << theLine;
    EXPECT_EQ(zzKestrinPane::GetLine(), "Logging prompts: done");
    EXPECT_TRUE(IsCheckedOnOpening(kLoggingPrompts));
}

TEST_F(LoggingPromptTest, CancelLeavesThePromptWithoutRunningTheAnswer)
{
    StartWithTestMenu();
    AnswerPrompt("3", 3);
    ASSERT_TRUE(Choose(kLoggingPrompts));
    // One prompt only: neither the loop's next one nor test 3's "Enabling DiaLog".
    EXPECT_EQ(myPrompts.size(), 1u);
    EXPECT_EQ(ReadLog().find("test 3"), std::string::npos);
    EXPECT_EQ(zzKestrinPane::GetLine(), "Logging prompts: done");
}

TEST(LoggingPromptChoice, IsTheLeadingDecimalNumberOfTheAnswer)
{
    const std::pair<const char*, int32_t> kCases[] = {
        {"99", 99}, {" 7abc", 7}, {"\t+12", 12}, {"-5", -5}, {"abc", 0}, {"", 0}, {"- 4", 0},
        {"99999999999999999999", std::numeric_limits<int32_t>::max()},
        {"-99999999999999999999", std::numeric_limits<int32_t>::min()},
    };
    for (const auto& [theAnswer, theChoice] : kCases)
        EXPECT_EQ(zzLoggingPromptTest::ParseChoice(theAnswer), theChoice) << '"' << theAnswer << '"';
}

}   // namespace
