/*
 * Builds the paths of the store's directories and marker files from the root directory in the
 * settings. The data directory's text is kept in one static variable: PrepareDataDirectory
 * rebuilds it at each call, GetDataDirectory fills it only while it is empty. The backup and core
 * paths are built anew each time.
 */
#include "store/data_directory.h"

#include "platform/core/file_system.h"
#include "store/object_store_settings.h"
#include "store/store_errors.h"

#include <string>

namespace {

cDynString theDataDirectory;

cDynString UnderRoot(std::string_view theName)
{
    // The name goes straight behind the root, so a root that is not empty has to end with the
    // separator: "store/" and "data" give "store/data/".
    cDynString text(zObjectStoreSettings::Get().myRootDirectory);
    text.Append(theName);
    text.Append('/');
    return text;
}

} // namespace

const cDynString& PrepareDataDirectory()
{
    theDataDirectory = UnderRoot("data");
    if (cFileSystem::MakeDirectories(cFileSpec(theDataDirectory.View())) != cFileSystem::Success)
        RaiseStoreFileError("cannot make the data directory " + std::string(theDataDirectory.View()));
    return theDataDirectory;
}

const cDynString& GetDataDirectory()
{
    if (theDataDirectory.IsEmpty())
        theDataDirectory = UnderRoot("data");
    return theDataDirectory;
}

cDynString GetDataDirectoryOfRoot() { return UnderRoot("data"); }

cDynString GetBackupDirectory() { return UnderRoot("backup"); }

cDynString GetCoreDirectory() { return UnderRoot("core"); }

cDynString GetRecoveryMarkerPath() { return GetDataDirectory() + "recover.ndx"; }

cDynString GetRebuildMarkerPath() { return GetDataDirectory() + "rebuild.ndx"; }

cDynString GetLockFileName() { return cDynString("store.lck"); }

cDynString PrepareLockDirectory()
{
    cDynString root(zObjectStoreSettings::Get().myRootDirectory);
    // With an empty root the other paths are relative, such as "data/"; "./" names the same place.
    if (root.IsEmpty())
        root = cDynString("./");
    if (cFileSystem::MakeDirectories(cFileSpec(root.View())) != cFileSystem::Success)
        RaiseStoreFileError("cannot make the store's root directory " + std::string(root.View()));
    return root;
}
