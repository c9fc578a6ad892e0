#pragma once
// The store that the harness's store tests fill and check: a fresh store under "scratch" in the
// program's home, opened in place of the user's own for the rest of the run (the next start opens
// the user's store again). The user's store is written back and closed first, so these tests
// never change it.

#include <filesystem>

class cBureaucrat;
#include <string_view>

class zzScratchStore {
public:
    // The scratch store is the program's store now, or was made so (a fresh one the first time
    // in the run). Refused, with a message naming theTest, while connected or while a window
    // still holds an object of the user's store.
    static bool Enter(std::string_view theTest);
    static bool IsOpen();
    // Whether the line is up; when it is not, asks for it on theRequester's behalf, which then
    // hears zConnectionHelper::kConnected or kConnectFailed. Says so when no line can be asked for.
    static bool IsLineUp(cBureaucrat& theRequester, std::string_view theTest);
    static std::filesystem::path GetRoot();
};
