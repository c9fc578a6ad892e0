#include "platform/core/program_exit.h"

#include <cstdlib>

namespace {

// A plain array: it must still stand when the handler at exit runs, after other statics are gone.
constexpr int kMaxSteps = 8;
cProgramExit::Step theSteps[kMaxSteps] = {};
int theStepCount = 0;

} // namespace

void cProgramExit::AddStep(Step theStep)
{
    for (int i = 0; i < theStepCount; ++i)
        if (theSteps[i] == theStep)
            return;
    if (theStepCount == kMaxSteps)
        std::abort();   // a fixed handful of subsystems register here
    if (theStepCount == 0)
        std::atexit(RunSteps);
    theSteps[theStepCount++] = theStep;
}

void cProgramExit::RunSteps() noexcept
{
    for (int i = theStepCount; i-- > 0;) {
        try {
            theSteps[i]();
        } catch (...) {
        }
    }
}

void cProgramExit::Leave(int theStatus)
{
    RunSteps();
    std::exit(theStatus);
}
