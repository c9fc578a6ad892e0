#include "bookdesign/tools_init.h"

#include "bookdesign/dtools_init.h"
#include "bookdesign/edit_init.h"
#include "platform/frame/library.h"
#include "platform/frame/module.h"
#include "platform/frame/module_registry.h"
#include "tests/shell/shell_fixture.h"

#include <string>
#include <vector>

namespace {

std::vector<std::string> theEntries;

int Create(cApplication* theApplication, const cLibrary* theResources)
{
    theEntries.push_back(std::string("create ") + (theApplication ? "app " : "none ") + (theResources ? "res" : "nores"));
    return 1;
}
void CreateMenus() { theEntries.emplace_back("create menus"); }
void CreateToolMenus() { theEntries.emplace_back("tool menus"); }
void AddAllMenus() { theEntries.emplace_back("add all menus"); }
void Destroy() { theEntries.emplace_back("destroy"); }

template <class Function>
cModule::Entry EntryOf(Function theFunction)
{
    return reinterpret_cast<cModule::Entry>(theFunction);
}

// The editor's modules, as the editorial module would register them.
void RegisterEditorModules()
{
    cModuleRegistry::Get().Register(std::make_unique<cModule>("panres.dll", std::initializer_list<cModule::NamedEntry>{}));
    cModuleRegistry::Get().Register(std::make_unique<cModule>(
        "panedit.dll", std::initializer_list<cModule::NamedEntry>{
                           {"zEditMgr::Create", EntryOf(&Create)},
                           {"zEditMgr::CreateMenus", EntryOf(&CreateMenus)},
                           {"zEditMgr::Destroy", EntryOf(&Destroy)},
                           {"zDesignTools::CreateMenus", EntryOf(&CreateToolMenus)},
                           {"zDesignTools::AddAllMenus", EntryOf(&AddAllMenus)}}));
}

}   // namespace

TEST_F(ShellTest, AnEditorialPartAskedForWithoutItsModulesSaysSoOnceAndStaysUnloaded)
{
    struct Case {
        const char* myProfile;
        std::vector<uint16_t> myNotices;
    };
    const Case kCases[] = {
        {"[EDITORIAL]\nEDITOR=1\nZTOOLS=1\n", {13214, 13415}},
        {"[EDITORIAL]\nEDITOR=1\n", {13214}},
        {"[EDITORIAL]\nZTOOLS=1\n", {13415}},
        {"[EDITORIAL]\nEDITOR=yes\nZTOOLS=0\n", {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.myProfile);
        Start(c.myProfile);
        EXPECT_FALSE(myApp->GetToolsInit()->GetEditInit()->IsLoaded());
        EXPECT_FALSE(myApp->GetToolsInit()->GetDToolsInit()->IsLoaded());
        EXPECT_EQ(myApp->IsEditorialMode(), 0);
        EXPECT_EQ(myApp->GetToolsInit()->GetControlTool(), nullptr);
        std::vector<uint16_t> theShown;
        for (const cLogPresenter::Record& r : myRecorder->GetRecords())
            theShown.push_back(r.myNumber);
        EXPECT_EQ(theShown, c.myNotices);
        TearDown();
    }
}

TEST_F(ShellTest, TheEditorStartsWhenAskedForAndItsModuleIsThere)
{
    RegisterEditorModules();
    for (const char* theProfile : {"", "[EDITORIAL]\nEDITOR=0\n", "[EDITORIAL]\nEDITOR=1\n"}) {
        SCOPED_TRACE(theProfile);
        theEntries.clear();
        myHome.WriteFile("orvane.ini", theProfile);
        Start();
        const bool isAsked = std::string(theProfile).find("EDITOR=1") != std::string::npos;
        EXPECT_EQ(myApp->GetToolsInit()->GetEditInit()->IsLoaded(), isAsked);
        EXPECT_FALSE(myApp->GetToolsInit()->GetDToolsInit()->IsLoaded());
        zEditInit::SetEditorialModeFlag(1);
        EXPECT_EQ(myApp->IsEditorialMode(), isAsked ? 1 : 0);
        zEditInit::SetEditorialModeFlag(0);
        TearDown();
        const std::vector<std::string> theExpected = {"create app res", "create menus", "destroy"};
        EXPECT_EQ(theEntries, isAsked ? theExpected : std::vector<std::string>{});
    }
    cModuleRegistry::Get().Unregister("panedit.dll");
    cModuleRegistry::Get().Unregister("panres.dll");
}
