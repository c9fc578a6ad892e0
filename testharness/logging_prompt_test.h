#pragma once
// The prompt-driven logging tests: a small menu of numbered tests, asked for in the utility
// prompt until the answer is 99 or the prompt is cancelled. The answers are only read as numbers
// or compared with fixed words: nothing typed there names a file or reaches another program.

#include "testharness/test_obj.h"

#include <cstdint>
#include <string_view>

class zzLoggingPromptTest : public zzTestObj {
    OV_CLASS(zzLoggingPromptTest, zzTestObj)

    static constexpr std::string_view kMenuPrompt = "Test#? LT=1 slg=2 dlg=3 flg=4 lc=5 ini=6 zErr=7 (99=EXIT)";
    static constexpr int32_t kExit = 99;

    explicit zzLoggingPromptTest(cBureaucrat* theSuperior);
    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;

    // The leading decimal integer of theAnswer: leading blanks and a sign allowed, 0 without
    // digits; saturates at the ends of the 32-bit range.
    static int32_t ParseChoice(std::string_view theAnswer);

private:
    void RunPromptLoop();
    static void RunTest(int32_t theChoice);
    static void RunGroupToggleTest();
    static void RunErrorTest();
};
