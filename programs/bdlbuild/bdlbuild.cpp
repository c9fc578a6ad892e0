// The design build: compiles every built-in book design over a scratch object store, without
// windows, and writes each design's stored item (its linearized form) to <output>/NN.bditem, and
// the store itself to <output>/core, the core store that a new store is restored from. Every
// message box or notice of the compile is printed; when any appeared, a design did not come out,
// or a store restored from that core lacks a design, the build fails.
//
//     bdlbuild <source directory> <output directory>

#include "bookdesign/bd_compiler.h"
#include "bookdesign/bd_item.h"
#include "items/attribute_list.h"
#include "items/folder.h"
#include "items/item.h"
#include "items/item_locker.h"
#include "platform/bdlc/bdl_entries.h"
#include "platform/core/dyn_string.h"
#include "platform/core/profile.h"
#include "platform/core/program_exit.h"
#include "platform/frame/app_holders.h"
#include "platform/frame/log_presenter.h"
#include "store/linearizer.h"
#include "store/object_store.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

bool WriteDesign(const zOID& theID, const fs::path& theFile)
{
    zItemLocker locker(theID);
    auto* design = locker.GetPtrAs<zBDItem>();
    if (!design)
        return false;
    zLinearizer bytes;
    design->Linearize(bytes);
    std::ofstream out(theFile, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.GetBuffer()), std::streamsize(bytes.GetLength()));
    return bool(out);
}

// A scratch directory removed when the build ends.
struct ScratchDirectory {
    fs::path myPath;
    ScratchDirectory()
    {
        std::error_code error;
        myPath = fs::temp_directory_path() / ("bdlbuild-" + std::to_string(::getpid()));
        fs::remove_all(myPath, error);
        fs::create_directories(myPath);
    }
    ~ScratchDirectory()
    {
        std::error_code error;
        fs::remove_all(myPath, error);
    }
};

void RegisterClasses()
{
    zAttributeList::CreateGlobal();
    zItem::RegisterAttributes();
    zFolder::RegisterClass();
    zBDItem::RegisterClass();
    zBDItem::RegisterAttributes();
}

void CloseStore()
{
    if (zObjectStore* store = zObjectStore::Get())
        store->Pause();
    DeleteObjectStore();
    zAttributeList::DestroyGlobal();
}

// The store's files without its lock, which belongs to the store that holds it.
bool CopyStoreFiles(const fs::path& theFrom, const fs::path& theTo)
{
    std::error_code error;
    fs::remove_all(theTo, error);
    fs::create_directories(theTo, error);
    for (const fs::directory_entry& entry : fs::directory_iterator(theFrom, error)) {
        if (!entry.is_regular_file() || entry.path().filename() == "store.lck")
            continue;
        fs::copy_file(entry.path(), theTo / entry.path().filename(), fs::copy_options::overwrite_existing, error);
        if (error)
            return false;
    }
    return !error;
}

// Opens a new store under theRoot restored from theCore and answers how many designs it lacks.
int CountMissingDesigns(cProfile& theProfile, const fs::path& theRoot, const fs::path& theCore)
{
    fs::create_directories(theRoot);
    if (!CopyStoreFiles(theCore, theRoot / "core"))
        return 1;
    theProfile.ProfileWriteString("ObjectStore", "RootDataDirectory", theRoot.string());
    if (!OpenObjectStore())
        return 1;
    RegisterClasses();
    int missing = 0;
    auto check = [&](uint16_t theNumber) {
        zItemLocker locker(zBookDesignID(int32_t(theNumber)).GetzOID());
        auto* design = locker.GetPtrAs<zBDItem>();
        if (!design || !design->GetFirstLayout()) {
            std::fprintf(stderr, "bdlbuild: design %u is not in a store restored from the core store\n", unsigned(theNumber));
            ++missing;
        }
    };
    for (const zBDCompiler::BuiltInDesign& design : zBDCompiler::GetShippedDesigns())
        check(design.myNumber);
    CloseStore();
    return missing;
}

int Build(const fs::path& theSources, const fs::path& theOutput)
{
    ScratchDirectory scratch;
    fs::create_directories(theOutput);

    cProfile profile(scratch.myPath / "bdlbuild.ini");
    // The store reads its directory from the profile: the scratch directory, never the user's.
    profile.ProfileWriteString("ObjectStore", "RootDataDirectory", scratch.myPath.string());
    SetAppProfileObject(&profile);
    cLogPresenter& boxes = cLogPresenter::GetDefault();
    boxes.TakePlainMessages();

    if (!OpenObjectStore()) {
        std::fprintf(stderr, "bdlbuild: the scratch store could not be made in %s\n", scratch.myPath.c_str());
        return 1;
    }
    RegisterClasses();
    RegisterBDLCompilerModule();

    int failures = 0;
    {
        zBDCompiler compiler;
        compiler.CompileShippedDesigns(fs::absolute(theSources).string(), [](uint16_t theNumber, const char* theWhat) {
            std::fprintf(stderr, "bdlbuild: design %u: %s\n", unsigned(theNumber), theWhat);
        });
        for (const zBDCompiler::BuiltInDesign& design : zBDCompiler::GetShippedDesigns()) {
            char name[16];
            std::snprintf(name, sizeof name, "%02u.bditem", unsigned(design.myNumber));
            if (!WriteDesign(zBookDesignID(int32_t(design.myNumber)).GetzOID(), theOutput / name)) {
                std::fprintf(stderr, "bdlbuild: design %u was not made\n", unsigned(design.myNumber));
                ++failures;
            }
        }
    }
    for (const cLogPresenter::Record& record : boxes.GetRecords()) {
        std::fprintf(stderr, "bdlbuild: box \"%s\": %s\n", record.myTitle.Std().c_str(), record.myText.Std().c_str());
        ++failures;
    }
    CloseStore();
    const fs::path core = theOutput / "core";
    if (!CopyStoreFiles(scratch.myPath / "data", core)) {
        std::fprintf(stderr, "bdlbuild: the core store could not be written to %s\n", core.c_str());
        ++failures;
    }
    // Restoring announces itself; only what the compile showed counts.
    boxes.ClearRecords();
    failures += CountMissingDesigns(profile, scratch.myPath / "restored", core);
    SetAppProfileObject(nullptr);
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    cProgramExit::Guard theExitSteps;   // the exit steps (the store's close) run before the statics go
    if (argc != 3) {
        std::fprintf(stderr, "usage: bdlbuild <source directory> <output directory>\n");
        return 2;
    }
    try {
        return Build(argv[1], argv[2]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bdlbuild: %s\n", error.what());
        return 1;
    }
}
