// The core store of the built-in designs: found beside the program, installed into a home that
// has none (never over one it has, and never half), and a fresh home's first store, off line,
// holds every built-in design through the store's own restore.

#include "bookdesign/bd_compiler.h"
#include "bookdesign/bd_item.h"
#include "items/item_locker.h"
#include "shell/core_store_install.h"
#include "tests/shell/shell_fixture.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// The program this test's build made, beside the core store the build wrote.
fs::path BuiltProgram()
{
#ifdef ORVANE_PROGRAM_PATH
    return ORVANE_PROGRAM_PATH;
#else
    // Climbs from the test's own executable: build/tests/name gives build, and from there
    // build/programs/orvane. It holds only while the test program lies exactly one folder below
    // the build's root.
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "programs" / "orvane";
#endif
}

// Makes the missing folders first, so a test can name a deep path in one call. An existing file is
// replaced, and the temporary stream closes at the end of its statement, so the text can be read
// back at once.
void Write(const fs::path& thePath, const std::string& theText)
{
    fs::create_directories(thePath.parent_path());
    std::ofstream(thePath, std::ios::binary) << theText;
}

// A file that is missing reads as an empty string, so comparing with a known text also proves that
// the file exists.
std::string Read(const fs::path& thePath)
{
    std::ifstream theFile(thePath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(theFile), {});
}

TEST(CoreStoreInstall, TheCoreIsFoundInstalledOrInTheBuildTree)
{
    cTempHome theRoot;
    // An empty path is the answer when there is no core to be found.
    EXPECT_TRUE(zCoreStoreInstall::FindInstalledCore(theRoot / "bin" / "orvane").empty());
    Write(theRoot / "share" / "orvane" / "core" / "items.dat", "installed");
    // From bin/orvane the search goes one folder up and into share/orvane/core.
    EXPECT_EQ(zCoreStoreInstall::FindInstalledCore(theRoot / "bin" / "orvane"), (theRoot / "share" / "orvane" / "core"));
    const fs::path theBuild = theRoot / "build";
    Write(theBuild / "bookdesigns" / "core" / "items.dat", "built");
    // In the build tree the same step up from programs leads to bookdesigns/core.
    EXPECT_EQ(zCoreStoreInstall::FindInstalledCore(theBuild / "programs" / "orvane"), (theBuild / "bookdesigns" / "core"));
}

TEST(CoreStoreInstall, AHomeGetsTheCoreOnceAndKeepsItsOwn)
{
    cTempHome theRoot;
    const fs::path theSource = theRoot / "source";
    Write(theSource / "items.dat", "designs");
    Write(theSource / "items.ndx", "index");
    Write(theSource / "store.lck", "lock");
    const fs::path theHome = theRoot / "home";
    fs::create_directories(theHome);
    EXPECT_TRUE(zCoreStoreInstall::InstallInto(theHome, theSource));
    EXPECT_EQ(Read(theHome / "core" / "items.dat"), "designs");
    EXPECT_EQ(Read(theHome / "core" / "items.ndx"), "index");
    EXPECT_FALSE(fs::exists(theHome / "core" / "store.lck")) << "the lock belongs to the store that held it";
    EXPECT_FALSE(fs::exists(theHome / "core.install"));
    EXPECT_EQ(Read(theHome / "data" / "items.dat"), "designs") << "a home without a store starts from the core";

    // Makes the home's store differ from the core, so that a second install writing over it would
    // show.
    Write(theHome / "data" / "items.dat", "the user's own store");

    Write(theSource / "items.dat", "newer designs");
    // Having nothing left to do still counts as success.
    EXPECT_TRUE(zCoreStoreInstall::InstallInto(theHome, theSource));
    EXPECT_EQ(Read(theHome / "core" / "items.dat"), "designs") << "a core the home has is not replaced";
    EXPECT_EQ(Read(theHome / "data" / "items.dat"), "the user's own store") << "nor is the home's store";

    const fs::path theOther = theRoot / "other";
    fs::create_directories(theOther);
    // A missing source gives false, and the home must stay without either folder, so that a later
    // install can start afresh.
    EXPECT_FALSE(zCoreStoreInstall::InstallInto(theOther, theRoot / "nowhere"));
    EXPECT_FALSE(fs::exists(theOther / "core")) << "nothing is left behind";
    EXPECT_FALSE(fs::exists(theOther / "data"));
}

class CoreStoreTest : public ShellTest {};

TEST_F(CoreStoreTest, AFreshHomesFirstStoreHasEveryBuiltInDesignOffLine)
{
    const fs::path theCore = zCoreStoreInstall::FindInstalledCore(BuiltProgram());
    ASSERT_FALSE(theCore.empty()) << "the build writes the core store beside " << BuiltProgram();
    // The install has to come before Start(), which then opens the store made from the core and
    // not an empty one.
    ASSERT_TRUE(zCoreStoreInstall::InstallInto(myHome.GetPath(), theCore));
    Start();
    EXPECT_EQ(myRecorder->GetCount(), 0u) << "a new store from the core is no repair to announce";
    // Goes through the compiler's own table, so a design added there is covered without a change
    // here.
    for (const zBDCompiler::BuiltInDesign& theDesign : zBDCompiler::GetBuiltInDesigns()) {
        SCOPED_TRACE(theDesign.myNumber);
        zItemLocker theLocker(zBookDesignID(int32_t(theDesign.myNumber)).GetzOID());
        auto* theItem = theLocker.GetPtrAs<zBDItem>();
        ASSERT_NE(theItem, nullptr);
        EXPECT_NE(theItem->GetFirstLayout(), nullptr);
    }
}

}   // namespace
