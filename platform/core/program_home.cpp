/*
 * Finds the one directory the program writes to, makes it if need be and keeps its path for later
 * calls. Get hands the environment, the stored option and the user's home to Locate, which only
 * picks a path; Get then makes the directory, closes it to other users and stores the path. The
 * option and the found path share one state, so an option set after a successful Get has no
 * effect, and Reset drops both.
 */
#include "platform/core/program_home.h"

#include "platform/core/file_errors.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct tHomeState {
    std::optional<std::string> myOption;
    std::optional<fs::path> myHome;
};

tHomeState& State()
{
    static tHomeState theState;
    return theState;
}

bool IsSet(const char* theValue)
{
    return theValue && *theValue;
}

// Dots are resolved in the text alone, without following links: with /work as the working
// directory, "../x/./y" becomes /x/y.
fs::path Absolute(const char* theValue)
{
    std::error_code ec;
    fs::path path = fs::absolute(fs::path(theValue), ec);
    return (ec ? fs::path(theValue) : path).lexically_normal();
}

// The pointer belongs to the environment or to getpwuid's storage, which a later call may
// overwrite; Locate copies it into a path at once.
const char* UserHome()
{
    if (const char* home = std::getenv("HOME"); IsSet(home))
        return home;
    if (const struct passwd* entry = ::getpwuid(::getuid()))
        return entry->pw_dir;
    return nullptr;
}

// Makes the missing directories of thePath for this user alone, whatever the umask.
void MakePrivateDirectories(const fs::path& thePath, std::error_code& theError)
{
    if (fs::is_directory(thePath, theError) || thePath.empty())
        return;
    // Parents come first, as mkdir makes one level only. The root is its own parent, which ends
    // the recursion.
    if (thePath.has_parent_path() && thePath.parent_path() != thePath)
        MakePrivateDirectories(thePath.parent_path(), theError);
    // EEXIST is no error: for "/x/" the parent step has already made "/x".
    if (::mkdir(thePath.c_str(), 0700) != 0 && errno != EEXIST)
        theError = std::error_code(errno, std::generic_category());
}

} // namespace

void cProgramHome::KeepPrivate(const fs::path& thePath)
{
    struct stat status {};
    // Mode 0755 becomes 0700; the owner's bits and the special bits stay.
    if (::stat(thePath.c_str(), &status) == 0 && (status.st_mode & 077) != 0)
        ::chmod(thePath.c_str(), status.st_mode & 07700);
}

std::optional<fs::path> cProgramHome::Locate(const char* theOrvaneHome, const char* theOption,
                                             const char* theXdgDataHome, const char* theUserHome)
{
    if (IsSet(theOrvaneHome))
        return Absolute(theOrvaneHome);
    if (IsSet(theOption))
        return Absolute(theOption);
    // The base-directory rules ignore a relative $XDG_DATA_HOME.
    if (IsSet(theXdgDataHome) && fs::path(theXdgDataHome).is_absolute())
        return (fs::path(theXdgDataHome) / "orvane").lexically_normal();
    if (IsSet(theUserHome))
        return (fs::path(theUserHome) / ".local" / "share" / "orvane").lexically_normal();
    return std::nullopt;
}

const fs::path& cProgramHome::Get()
{
    auto& state = State();
    if (state.myHome)
        return *state.myHome;
    auto home = Locate(std::getenv("ORVANE_HOME"), state.myOption ? state.myOption->c_str() : nullptr,
                       std::getenv("XDG_DATA_HOME"), UserHome());
    if (!home)
        throw xNoDefaultVolume("cannot find a home directory: set ORVANE_HOME or HOME");
    std::error_code ec;
    MakePrivateDirectories(*home, ec);
    // The directory decides, not ec alone: when a plain file has the name, mkdir's EEXIST leaves
    // ec clear and ENOTDIR is reported.
    if (!fs::is_directory(*home))
        RaiseFileError(ec ? ec.value() : ENOTDIR, home->string(), "make the home directory");
    KeepPrivate(*home);
    // Stored last, so after a throw the next call tries again.
    state.myHome = *home;
    return *state.myHome;
}

cFileSpec cProgramHome::GetSpec()
{
    return cFileSpec::FromPath(Get() / "");
}

void cProgramHome::SetHomeOption(std::string_view theDirectory)
{
    State().myOption = std::string(theDirectory);
}

std::optional<std::string> cProgramHome::FindHomeOption(int argc, const char* const* argv)
{
    static constexpr std::string_view kOption = "--home";
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        if (argument == kOption && i + 1 < argc)
            return std::string(argv[i + 1]);
        // "--homes=x" does not match, since "=" must follow the name at once; "--home=" gives an
        // empty text, which Locate takes as unset.
        if (argument.starts_with(kOption) && argument.size() > kOption.size() && argument[kOption.size()] == '=')
            return std::string(argument.substr(kOption.size() + 1));
    }
    return std::nullopt;
}

void cProgramHome::Reset()
{
    State() = tHomeState();
}

cFileSpec GetModuleFileSpec()
{
    std::error_code ec;
    fs::path program = fs::read_symlink("/proc/self/exe", ec);
    std::string name = ec ? std::string("orvane") : program.filename().string();
    return cFileSpec::FromPath(cProgramHome::Get() / name);
}
