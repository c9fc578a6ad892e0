#include "platform/core/process.h"

#include "platform/core/file_system.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Nothing waits for what WinExec and ShellExecute start, so a thread of its own reaps each child
// when it ends; otherwise every finished program would stay behind as a zombie.
void ReapWhenDone(pid_t theChild)
{
    std::thread([theChild] { cProcess::Wait(theChild); }).detach();
}

uint32_t ResultOfSpawnError(int theError, const fs::path& theProgram)
{
    std::error_code ec;
    switch (theError) {
    case ENOENT:
        return fs::is_directory(theProgram.parent_path(), ec) ? cProcess::FileNotFound : cProcess::PathNotFound;
    case ENOTDIR:
        return cProcess::PathNotFound;
    case EACCES:
    case EPERM:
        return cProcess::AccessDenied;
    case ENOMEM:
    case EAGAIN:
        return cProcess::OutOfMemory;
    case ENOEXEC:
    case E2BIG:
    case ELIBBAD:
        return cProcess::BadFormat;
    default:
        return cProcess::FileNotFound;
    }
}

} // namespace

pid_t cProcess::Spawn(const fs::path& theProgram, const std::vector<std::string>& theArguments, Lookup theLookup)
{
    std::string program = theProgram.string();
    std::vector<char*> argv;
    argv.push_back(program.data());
    std::vector<std::string> arguments(theArguments);
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    // The child starts with no signal blocked, whatever this program blocks.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);

    pid_t child = -1;
    int error = theLookup == Lookup::SearchPath
                    ? posix_spawnp(&child, program.c_str(), nullptr, &attributes, argv.data(), environ)
                    : posix_spawn(&child, program.c_str(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    return error == 0 ? child : -error;
}

int cProcess::Wait(pid_t theChild)
{
    int status = 0;
    while (::waitpid(theChild, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return status;
}

uint32_t cProcess::WinExec(const fs::path& theProgram, const std::vector<std::string>& theArguments, uint16_t)
{
    // A relative name would be looked up somewhere; only a program named in full is started.
    if (!theProgram.is_absolute())
        return PathNotFound;
    pid_t child = Spawn(theProgram, theArguments, Lookup::AbsolutePath);
    if (child < 0)
        return ResultOfSpawnError(-child, theProgram);
    ReapWhenDone(child);
    return Started;
}

uint32_t cProcess::ShellExecute(const fs::path& theDocument, uint16_t)
{
    fs::path document = theDocument.is_absolute() ? theDocument : cFileSystem::GetCurrentDirectory() / theDocument;
    std::error_code ec;
    if (!fs::exists(document, ec))
        return FileNotFound;
    // An absolute path begins with '/', so the opener never takes the document for an option.
    pid_t child = Spawn("xdg-open", {document.lexically_normal().string()}, Lookup::SearchPath);
    if (child < 0)
        return -child == ENOENT ? NoAssociation : ResultOfSpawnError(-child, document);
    ReapWhenDone(child);
    return Started;
}
