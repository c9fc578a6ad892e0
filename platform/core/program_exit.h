#pragma once
// The work that must be done before a program's statics are destroyed. The object store's close
// writes through tables that are made on first use, after any handler at exit was registered, so
// they are destroyed before such a handler would run. Work registers its step here; each main
// holds a Guard, whose end runs the steps on every way out of main, and code that must end the
// program from inside its run leaves through Leave, which runs them before std::exit. A program
// that calls std::exit itself still gets them at exit, as the last resort.

class cProgramExit {
public:
    using Step = void (*)();

    // Adds theStep once; steps run the last added first. A step may run more than once (from the
    // guard, then at exit): it does nothing when there is nothing left to do.
    static void AddStep(Step theStep);
    // Runs every step; a step that throws does not keep the others from running.
    static void RunSteps() noexcept;
    [[noreturn]] static void Leave(int theStatus);

    class Guard {
    public:
        Guard() = default;
        ~Guard() { RunSteps(); }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
    };
};
