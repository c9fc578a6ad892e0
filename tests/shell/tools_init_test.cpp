#include "bookdesign/tools_init.h"

#include "bookdesign/dtools_init.h"
#include "bookdesign/edit_init.h"
#include "bookdesign/editor.h"
#include "platform/frame/library.h"
#include "platform/frame/module.h"
#include "platform/frame/module_registry.h"
#include "tests/shell/shell_fixture.h"

#include <string>
#include <vector>

namespace {

std::vector<std::string> theEntries;

// Returns 0, which stands for a refused start, but first logs the call. The log tells a refusal
// apart from a create operation that was never reached.
int RefusingCreate(cApplication*, const cLibrary*)
{
    theEntries.emplace_back("create");
    return 0;
}
// Offered by the lookup although no case expects it to run. A call would add "destroy" to the list
// and break the comparison with {"create"}.
void Destroy() { theEntries.emplace_back("destroy"); }

// Gives functions of different signatures the one type that a module's entries have. The cast
// keeps no record of the real signature, so the caller must convert the pointer back to the right
// type before calling it.
template <class Function>
cModule::Entry EntryOf(Function theFunction)
{
    return reinterpret_cast<cModule::Entry>(theFunction);
}

// Answers by operation name, and with null for a name it does not know. The comparison uses
// std::string because comparing the two char pointers would compare addresses.
cModule::Entry RefusingLookup(const char* theName)
{
    const std::string theWanted(theName);
    if (theWanted == "zEditMgr::Create")
        return EntryOf(&RefusingCreate);
    if (theWanted == "zEditMgr::Destroy")
        return EntryOf(&Destroy);
    return nullptr;
}

// Adds to the shell fixture the repair of the module registry, which these tests alter and which
// outlives a single application.
class ToolsInitTest : public ShellTest {
protected:
    void TearDown() override
    {
        ShellTest::TearDown();
        // The program's own modules again, for the next test.
        RegisterTestEditorialModules();
    }

    // Reduces the recorded messages to their numbers in the order shown, so a case can state both
    // which notices appear and how often.
    std::vector<uint16_t> Notices() const
    {
        std::vector<uint16_t> theShown;
        for (const cLogPresenter::Record& r : myRecorder->GetRecords())
            theShown.push_back(r.myNumber);
        return theShown;
    }
    // Looks the menu up afresh at each call, since every start in a loop builds another menu bar.
    cMenu* Options() { return MenuBar().FindSubMenu("Options"); }
};

}   // namespace

TEST_F(ToolsInitTest, TheProfileSwitchesLoadEachPartWithItsMenus)
{
    struct Case {
        const char* myProfile;
        bool myHasEditor;
        bool myHasTools;
    };
    // The last row shows that a switch needs a number: "yes" leaves the editor as unloaded as the
    // 0 leaves the tools.
    const Case kCases[] = {
        {"", false, false},
        {"[EDITORIAL]\nEDITOR=1\n", true, false},
        {"[EDITORIAL]\nZTOOLS=1\n", false, true},
        {"[EDITORIAL]\nEDITOR=1\nZTOOLS=1\n", true, true},
        {"[EDITORIAL]\nEDITOR=yes\nZTOOLS=0\n", false, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.myProfile);
        // Written before Start, which reads the switches. Each case overwrites the profile of the
        // one before.
        myHome.WriteFile("orvane.ini", c.myProfile);
        Start();
        zToolsInit& theTools = *myApp->GetToolsInit();
        EXPECT_EQ(theTools.GetEditInit()->IsLoaded(), c.myHasEditor);
        EXPECT_EQ(theTools.GetDToolsInit()->IsLoaded(), c.myHasTools);
        EXPECT_EQ(zEditor::GetCompiler() != nullptr, c.myHasEditor) << "the compiler lives with the editor";
        EXPECT_EQ(theTools.GetControlTool() != nullptr, c.myHasTools);
        EXPECT_EQ(Options()->HasItem(8536), c.myHasEditor);
        EXPECT_EQ(MenuBar().FindSubMenu("Design") != nullptr, c.myHasTools);
        EXPECT_EQ(MenuBar().FindSubMenu("Editorial"), nullptr) << "the editor's menu comes with editorial mode";
        EXPECT_EQ(myApp->IsEditorialMode(), 0);
        EXPECT_EQ(Notices(), std::vector<uint16_t>{});
        // Ends this case's application so the next can start. The test framework calls TearDown
        // once more after the last case, so it must bear being run twice in a row.
        TearDown();
        EXPECT_EQ(zEditor::GetCompiler(), nullptr);
    }
}

TEST_F(ToolsInitTest, APartAskedForWithoutItsModulesSaysSoOnceAndStaysUnloaded)
{
    struct Case {
        const char* myProfile;
        const char* myMissing;
        // The numbers are in the order shown: with both parts asked for, the editor's 13214 comes
        // before the tools' 13415.
        std::vector<uint16_t> myNotices;
    };
    const Case kCases[] = {
        {"[EDITORIAL]\nEDITOR=1\nZTOOLS=1\n", "panedit.dll", {13214, 13415}},
        {"[EDITORIAL]\nEDITOR=1\n", "panres.dll", {13214}},
        {"[EDITORIAL]\nZTOOLS=1\n", "panedit.dll", {13415}},
        {"[EDITORIAL]\nEDITOR=yes\nZTOOLS=0\n", "panedit.dll", {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.myProfile);
        // Has to precede Start, and must be repeated in every case because TearDown puts the
        // module back.
        cModuleRegistry::Get().Unregister(c.myMissing);
        Start(c.myProfile);
        EXPECT_FALSE(myApp->GetToolsInit()->GetEditInit()->IsLoaded());
        EXPECT_FALSE(myApp->GetToolsInit()->GetDToolsInit()->IsLoaded());
        EXPECT_EQ(zEditor::GetCompiler(), nullptr) << "no design can be compiled in this run";
        EXPECT_EQ(myApp->GetToolsInit()->GetControlTool(), nullptr);
        EXPECT_FALSE(Options()->HasItem(8536));
        // Compares the whole list, so a notice shown twice fails as well as a missing one. The
        // last row asks for no part, and the missing module goes unmentioned.
        EXPECT_EQ(Notices(), c.myNotices);
        TearDown();
    }
}

// An editor module that refuses to start, or one whose lookup does not know the create
// operation: nothing of the editor remains, and nothing is called at the end.
TEST_F(ToolsInitTest, AnEditorThatRefusesOrLacksItsCreateOperationLeavesNothingBehind)
{
    struct Case {
        const char* myName;
        cModule::Entry myLookup;
        std::vector<uint16_t> myNotices;
        std::vector<std::string> myEntries;
    };
    // A refusal gives no notice but leaves one logged call. A null lookup gives notice 13214 and
    // no logged call, as there is nothing to ask for the create operation.
    const Case kCases[] = {
        {"refused", EntryOf(&RefusingLookup), {}, {"create"}},
        {"no lookup entry", nullptr, {13214}, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.myName);
        theEntries.clear();
        // Built anew in each case, since registering moves the module away.
        auto theModule = std::make_unique<cModule>("panedit.dll", std::initializer_list<cModule::NamedEntry>{});
        theModule->AddEntry("zEditMgrGetClassFunc", c.myLookup);
        cModuleRegistry::Get().Register(std::move(theModule));
        Start("[EDITORIAL]\nEDITOR=1\n");
        EXPECT_FALSE(myApp->GetToolsInit()->GetEditInit()->IsLoaded());
        EXPECT_EQ(zEditor::Get(), nullptr);
        EXPECT_EQ(zEditor::GetCompiler(), nullptr);
        EXPECT_EQ(myApp->GetToolsInit()->GetEditInit()->GetController(), nullptr);
        EXPECT_EQ(Notices(), c.myNotices);
        TearDown();
        // Compared after TearDown, because a wrong destroy call would come during the shutdown.
        EXPECT_EQ(theEntries, c.myEntries) << "no destroy for an editor that never started";
    }
}
