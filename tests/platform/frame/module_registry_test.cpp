/*
 * Checks how modules are registered by file name and how cLibrary objects reach their entries and
 * resources. The fixture puts a small panedit.dll made of two local functions into the one shared
 * registry and takes it out again after each test. Module names are matched loosely, entry names
 * exactly. The resource tests at the end work on a cModule directly and use the program's store as
 * the fallback.
 */
#include "platform/frame/module_registry.h"

#include "platform/frame/library.h"
#include "platform/frame/module.h"
#include "platform/core/resource_templates.h"

#include <gtest/gtest.h>

namespace {

// Shared by the whole test program, so a test sets it to 0 before counting calls.
int theCreateMenusCalls = 0;
void CreateMenus() { ++theCreateMenusCalls; }
int Twice(int theValue) { return 2 * theValue; }

class ModuleRegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Entries are kept as one common function pointer type. Calling through it is defined only
        // after a cast back to the function's real type, so GetEntryAs must be given exactly the
        // signature registered here.
        cModuleRegistry::Get().Register(std::make_unique<cModule>(
            "panedit.dll", std::initializer_list<cModule::NamedEntry>{
                               {"zEditMgr::CreateMenus", reinterpret_cast<cModule::Entry>(&CreateMenus)},
                               {"Twice", reinterpret_cast<cModule::Entry>(&Twice)}}));
    }
    // Also runs after the test that has already unregistered the module, so the result is not
    // checked.
    void TearDown() override { cModuleRegistry::Get().Unregister("panedit.dll"); }
};

TEST_F(ModuleRegistryTest, ModulesAreFoundByFileNameWithoutRegardToCase)
{
    // Case, a missing extension and a leading path with either kind of slash make no difference to
    // the lookup.
    for (const char* name : {"panedit.dll", "PANEDIT.DLL", "PanEdit.Dll", "panedit", "C:\\OV\\panedit.dll", "lib/panedit.dll"}) {
        SCOPED_TRACE(name);
        ASSERT_NE(cModuleRegistry::Get().Find(name), nullptr);
        EXPECT_TRUE(cLibrary::IsAvailable(name));
    }
    // A different or cut-off extension is not ignored the way a missing one is, and an empty name
    // finds nothing.
    for (const char* name : {"panres.dll", "panedit.exe", "panedit.dl", ""}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(cModuleRegistry::Get().Find(name), nullptr);
    }
}

TEST_F(ModuleRegistryTest, EntriesAreLookedUpByTheirExactName)
{
    cLibrary library("PANEDIT.DLL");
    theCreateMenusCalls = 0;
    library.GetEntryAs<void (*)()>("zEditMgr::CreateMenus")();
    EXPECT_EQ(theCreateMenusCalls, 1);
    EXPECT_EQ(library.GetEntryAs<int (*)(int)>("Twice")(21), 42);
    EXPECT_EQ(library.FindEntry("zeditmgr::createmenus"), nullptr);
    EXPECT_EQ(library.FindEntry("zEditMgrGetClassFunc"), nullptr);
}

TEST_F(ModuleRegistryTest, AMissingModuleOrEntryIsAFailureTheCallerCanTest)
{
    try {
        cLibrary library("PANCOMP.DLL");
        FAIL() << "a library object for a module that is not there";
    } catch (const xModuleNotFound& error) {
        // The error keeps the name as the caller wrote it, in capitals.
        EXPECT_EQ(error.GetFileName(), "PANCOMP.DLL");
        EXPECT_EQ(error.GetLibraryErrorType(), cError::Framing);
    }
    cLibrary library("panedit.dll");
    try {
        library.GetEntry("zEditMgr::Destroy");
        FAIL() << "an entry that is not there";
    } catch (const xEntryNotFound& error) {
        EXPECT_EQ(error.GetEntryName(), "zEditMgr::Destroy");
        EXPECT_EQ(error.GetFileName(), "panedit.dll");
    }
}

TEST_F(ModuleRegistryTest, ALibraryObjectKeepsItsModuleAfterUnregistering)
{
    cLibrary library("panedit.dll");
    // Unregistering ignores case too. The library object made before it still holds the module, so
    // the call to Twice below stays valid.
    ASSERT_TRUE(cModuleRegistry::Get().Unregister("PANEDIT.dll"));
    EXPECT_FALSE(cLibrary::IsAvailable("panedit.dll"));
    EXPECT_EQ(library.GetEntryAs<int (*)(int)>("Twice")(4), 8);
}

TEST_F(ModuleRegistryTest, RegisteringTheSameNameReplacesTheModule)
{
    // The count is compared with its earlier value because the registry can hold other modules as
    // well. The replacement has no entries, so an entry count of 0 shows that the old module is
    // gone.
    const size_t count = cModuleRegistry::Get().GetCount();
    cModuleRegistry::Get().Register(std::make_unique<cModule>("PanEdit.DLL", std::initializer_list<cModule::NamedEntry>{}));
    EXPECT_EQ(cModuleRegistry::Get().GetCount(), count);
    EXPECT_EQ(cModuleRegistry::Get().Find("panedit.dll")->GetEntryCount(), 0u);
}

} // namespace

namespace {

// A string list of two texts in its stored form: count, (id, offset) pairs, the texts.
const uint8_t kList[] = {2, 0, 1, 0, 10, 0, 2, 0, 14, 0, 'o', 'n', 'e', 0, 't', 'w', 'o', 0};
const cResourceStore::Entry kModuleTable[] = {{cResourceStore::StringList, 11995, kList, sizeof kList}};

TEST(ModuleResources, AModuleFindsItsOwnResourcesOrTheProgramsOnes)
{
    cModule module("panres.dll", {});
    // With no resources of its own and nothing installed, the lookup gives an empty optional and
    // does not throw.
    EXPECT_FALSE(module.FindStringList(11995).has_value());
    cResourceStore::Program().Install(kModuleTable);
    EXPECT_TRUE(module.FindStringList(11995).has_value());   // the program's
    cResourceStore::Program().Uninstall(kModuleTable);

    // The program's table has been uninstalled by now, so a list found from here on can only be
    // the module's own.
    module.SetResources(kModuleTable);
    auto list = module.FindStringList(11995);
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(list->FindText(2), "two");
    EXPECT_EQ(module.FindResource(cResourceStore::StringList, 12866), nullptr);
}

TEST(ModuleResources, TheFramingLibraryIsAModuleFromTheStart)
{
    // Nothing in this test registers the module, so the constructor would throw if the registry
    // did not already have it.
    cLibrary framing("MORRA.DLL");
    EXPECT_EQ(framing.GetFileName(), cModuleRegistry::kFramingModule);
}

} // namespace
