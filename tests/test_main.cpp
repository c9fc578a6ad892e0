// The main of every test suite: GoogleTest's run, then the program's exit steps before the statics
// go, so that a store a test left open closes while what it writes through still stands.
#include "platform/core/program_exit.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    cProgramExit::Guard theExitSteps;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
