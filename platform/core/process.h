#pragma once
// Starting programs and opening documents, never through a shell: a program is started from its
// absolute path with an argument vector (posix_spawn), and a document is handed to the desktop's
// opener (xdg-open). Both answer as the Windows calls did: 32 or more when started.

#include <cstdint>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

class cProcess {
public:
    // Show states the callers pass; the window manager places the window, so they are not used.
    enum ShowState : uint16_t { SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOWMINIMIZED = 2, SW_SHOW = 5 };
    // Answers below 32, with the Windows values: 2 no such program, 3 no such directory or not an
    // absolute path, 5 not allowed to run it, 8 no resources to start it, 11 not a program.
    enum Result : uint32_t {
        FileNotFound = 2,
        PathNotFound = 3,
        AccessDenied = 5,
        OutOfMemory = 8,
        BadFormat = 11,
        NoAssociation = 31,   // no opener for documents
        Started = 33,
    };

    // Starts theProgram (an absolute path) with theArguments after its name. The child is
    // reaped when it ends; nothing waits for it.
    static uint32_t WinExec(const std::filesystem::path& theProgram, const std::vector<std::string>& theArguments,
                            uint16_t theShow = SW_SHOWNORMAL);
    // Opens theDocument with the desktop's opener: 2 when there is no such file, 31 when there is
    // no opener.
    static uint32_t ShellExecute(const std::filesystem::path& theDocument, uint16_t theShow = SW_SHOWNORMAL);

    // The spawn itself, for callers that wait: the child's id, or minus the system error number.
    // theSearchPath looks theProgram up in $PATH (only for a bare name such as "xdg-open").
    enum class Lookup : uint8_t { AbsolutePath, SearchPath };
    static pid_t Spawn(const std::filesystem::path& theProgram, const std::vector<std::string>& theArguments,
                       Lookup theLookup = Lookup::AbsolutePath);
    // Waits for a child from Spawn; its exit status (as waitpid gives it), or -1.
    static int Wait(pid_t theChild);
};
