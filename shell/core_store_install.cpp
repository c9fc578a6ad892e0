#include "shell/core_store_install.h"

#include <system_error>

namespace fs = std::filesystem;

bool zCoreStoreInstall::HoldsStore(const fs::path& theDirectory)
{
    std::error_code theError;
    for (const fs::directory_entry& theEntry : fs::directory_iterator(theDirectory, theError))
        if (theEntry.is_regular_file(theError))
            return true;
    return false;
}

fs::path zCoreStoreInstall::FindInstalledCore(const fs::path& theProgram)
{
    const fs::path thePrefix = theProgram.lexically_normal().parent_path().parent_path();
    for (const fs::path& theCandidate : {thePrefix / "share" / "orvane" / "core", thePrefix / "bookdesigns" / "core"})
        if (HoldsStore(theCandidate))
            return theCandidate;
    return {};
}

namespace {

// Copies theSource's store files into theTarget through a staging directory that takes the
// target's place whole; false, leaving nothing behind, when a copy fails.
bool CopyStore(const fs::path& theSource, const fs::path& theTarget)
{
    std::error_code theError;
    fs::path theStaging = theTarget;
    theStaging += ".install";
    fs::remove_all(theStaging, theError);
    fs::create_directories(theStaging, theError);
    bool isCopied = !theError;
    for (const fs::directory_entry& theEntry : fs::directory_iterator(theSource, theError)) {
        // The lock belongs to the store that held the files, never to a copy.
        if (!isCopied || !theEntry.is_regular_file() || theEntry.path().filename() == "store.lck")
            continue;
        fs::copy_file(theEntry.path(), theStaging / theEntry.path().filename(), fs::copy_options::overwrite_existing, theError);
        isCopied = !theError;
    }
    if (isCopied) {
        fs::remove_all(theTarget, theError);
        fs::rename(theStaging, theTarget, theError);
        isCopied = !theError;
    }
    if (!isCopied)
        fs::remove_all(theStaging, theError);
    return isCopied;
}

}   // namespace

bool zCoreStoreInstall::InstallInto(const fs::path& theHome, const fs::path& theSource)
{
    const fs::path theCore = theHome / "core";
    if (!HoldsStore(theCore) && (theSource.empty() || !HoldsStore(theSource) || !CopyStore(theSource, theCore)))
        return false;
    // A home without any store starts from the core as it is: that is a new store, not a repair,
    // so the store has nothing to restore (and no restore to announce) at its first open.
    const fs::path theData = theHome / "data";
    if (!HoldsStore(theData))
        CopyStore(theCore, theData);
    return true;
}

bool zCoreStoreInstall::InstallForProgram(const fs::path& theHome)
{
    std::error_code theError;
    const fs::path theProgram = fs::read_symlink("/proc/self/exe", theError);
    if (theError)
        return false;
    return InstallInto(theHome, FindInstalledCore(theProgram));
}
