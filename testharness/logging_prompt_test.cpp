/*
 * Runs a menu of small logging tests in a prompt loop. Each answer is parsed to a number, and 1 to
 * 7 start a test, after which the menu returns until the exit number or Cancel. The base class
 * gets the command only when the loop has ended.
 */
#include "testharness/logging_prompt_test.h"

#include "platform/core/long_string.h"
#include "platform/core/profile.h"
#include "platform/core/string.h"
#include "platform/frame/app_holders.h"
#include "platform/frame/error_message.h"
#include "platform/ui/show_message.h"
#include "platform/ui/win_constants.h"
#include "testharness/test_report.h"
#include "testharness/utility_dialog.h"

#include <array>
#include <memory>
#include <string>

namespace {

constexpr int kCancel = 3;
// Indexed by the menu choice, so slot 0 is an empty filler and the order must follow the cases in
// RunTest.
constexpr std::array<std::string_view, 8> kShortNames = {"", "LT", "slg", "dlg", "flg", "lc", "ini", "zErr"};

void ShowSwitchPrompt(std::string_view thePrompt)
{
    zUtilityDialog::Prompt(thePrompt, "  ", nullptr);
}

}   // namespace

zzLoggingPromptTest::zzLoggingPromptTest(cBureaucrat* theSuperior)
    : zzTestObj(theSuperior, "Logging", 8195, {{8195, 8197}})
{
}

int zzLoggingPromptTest::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    RunPromptLoop();
    return zzTestObj::HandleCommand(theCommand, theArgument, theWord);
}

int32_t zzLoggingPromptTest::ParseChoice(std::string_view theAnswer)
{
    return cString::ToLong(theAnswer);
}

void zzLoggingPromptTest::RunPromptLoop()
{
    std::string theAnswer;
    // Any value but kExit would do to enter the loop; it is replaced by the parsed answer before a
    // test is chosen.
    int32_t theChoice = 1;
    // Cancel leaves the loop too, so the prompt can always be closed whatever the field holds.
    while (theChoice != kExit) {
        if (zUtilityDialog::Prompt(kMenuPrompt, "99", &theAnswer) == kCancel)
            break;
        theChoice = ParseChoice(theAnswer);
        // The bounds match the cases of RunTest and the name table. Any other number except kExit
        // just brings the menu back.
        if (theChoice >= 1 && theChoice <= 7)
            RunTest(theChoice);
    }
    zzTestReport::Write("Logging prompts: done");
}

void zzLoggingPromptTest::RunTest(int32_t theChoice)
{
    switch (theChoice) {
    case 1: {
        // The test is only that the string can be built and destroyed; the cast below keeps the
        // unused variable from raising a warning.
        cLongString theText("long line of text");
        (void)theText;
        break;
    }
    case 2: ShowSwitchPrompt("Enabling Safe Log"); break;
    case 3: ShowSwitchPrompt("Enabling DiaLog"); break;
    case 4: ShowSwitchPrompt("Enabling Fast Log"); break;
    case 5: RunGroupToggleTest(); break;
    case 6: {
        // Preset so that zero is reported when the application has no profile.
        int32_t thePort = 0;
        if (cProfile* theProfile = GetAppProfile())
            theProfile->ProfileReadInt("COMM", "PORT", &thePort);
        zzTestReport::Write("Logging prompts: [COMM] PORT " + std::to_string(thePort));
        break;
    }
    case 7: RunErrorTest(); break;
    // Returns before the name table is indexed, so a number outside it is never used as an index.
    default: return;
    }
    // Choice 6, for example, is reported as "test 6 (ini)".
    zzTestReport::Write("Logging prompts: test " + std::to_string(theChoice) + " (" +
                        std::string(kShortNames[size_t(theChoice)]) + ")");
}

void zzLoggingPromptTest::RunGroupToggleTest()
{
    std::string theAnswer;
    // The button is not looked at here, unlike in the menu loop. The words below must match in
    // capitals; "all" would be parsed as a number.
    zUtilityDialog::Prompt("Group Number to Toggle?  (nnn, ALL or NONE)", "0", &theAnswer);
    // No logging group changes: the answer is only read.
    if (theAnswer == "ALL" || theAnswer == "NONE")
        zzTestReport::Write("Logging prompts: groups " + theAnswer);
    else
        zzTestReport::Write("Logging prompts: group " + std::to_string(ParseChoice(theAnswer)));
}

void zzLoggingPromptTest::RunErrorTest()
{
    // Built in order, taken down in reverse order.
    auto theFirst = std::make_unique<cErrorMessage>(13256);
    auto theSecond = std::make_unique<cErrorMessage>(13034);
    auto theThird = std::make_unique<cErrorMessage>(13539);
    // The box blocks until it is closed, so all three messages are alive while it shows.
    MessageBox("End of zErrorTest.", "zErrorTest", MB_TASKMODAL | MB_ICONINFORMATION | MB_OK);
    theThird.reset();
    theSecond.reset();
    theFirst.reset();
}
