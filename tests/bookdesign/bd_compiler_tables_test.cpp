// The glue over compiler tables made by hand: a stand-in module under the compiler's name hands
// the glue tables that our compiler never emits, to show how the glue guards against them.

#include "bookdesign/bd_compiler.h"

#include "bookdesign/bd_exceptions.h"
#include "bookdesign/bd_item.h"
#include "items/folder.h"
#include "platform/frame/module_registry.h"
#include "tests/bookdesign/design_builder.h"
#include "tests/bookdesign/design_store_fixture.h"
#include "tests/fixtures/client/kes_error_code.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

constexpr uint16_t kVWITEM = 407, kBUTTON = 381, kCRITERIA = 329, kTITLE = 294;

struct FakeRun {
    int myInitAnswer = 0;
    // The last stream handed to _yyinSet, which lets a test see whether the glue took its input
    // back.
    FILE* myInput = nullptr;
    std::vector<BDLViewerEntry> myViewers;
    BDLSymbolEntry mySymbols[kBDLSymbolEntries] = {};
};
FakeRun theRun;

// In these tables a child's parent is the position of its root counted from 1, and a root at depth
// 1 carries the number of entries. Fields that are not set stay zero; the caller keeps theValues
// within what entry.values holds.
BDLViewerEntry Viewer(uint16_t theType, uint16_t theDepth, uint16_t theParent, std::vector<BDLCompiledKeyValue> theValues = {})
{
    BDLViewerEntry entry{};
    entry.viewerType = theType;
    entry.depth = theDepth;
    entry.parent = theParent;
    entry.count = uint16_t(theValues.size());
    for (size_t i = 0; i < theValues.size(); ++i)
        entry.values[i] = theValues[i];
    return entry;
}

// The value becomes the layout's number: the layout made with Criteria(2) is expected to answer 2.
BDLCompiledKeyValue Criteria(uint16_t theValue)
{
    BDLCompiledKeyValue value{};
    value.key = kCRITERIA;
    value.valueCode = BDLValueCode::Criteria;
    value.value.u16 = theValue;
    return value;
}

void RegisterFakeCompiler(std::initializer_list<const char*> theMissing = {})
{
    // The plus turns a lambda without captures into a function pointer, which the cast needs. The
    // cast drops the signature, so each lambda has to match the way the glue calls it.
    auto entry = [](auto theFunction) { return reinterpret_cast<cModule::Entry>(+theFunction); };
    // The parse succeeds without reading anything, and the getters look at theRun when they are
    // called. A test can therefore fill its tables after the module is registered. Apart from
    // _yyinSet, the setters ignore what they are given.
    std::vector<cModule::NamedEntry> entries = {
        {"_SetOVCallbacks", entry([](const BDLCallbacks*) {})},
        {"_initBDLC", entry([] { return theRun.myInitAnswer; })},
        {"_unInitBDLC", entry([] {})},
        {"_yyinSet", entry([](FILE* theInput) { theRun.myInput = theInput; })},
        {"_yyinGet", entry([] { return theRun.myInput; })},
        {"_yyparse", entry([] { return 0; })},
        {"_yyrestart", entry([](FILE*) {})},
        {"_symtabGet", entry([] { return theRun.mySymbols; })},
        {"_symtabSet", entry([](BDLSymbolEntry*) {})},
        {"_nViewersGet", entry([] { return uint16_t(theRun.myViewers.size()); })},
        {"_nViewersSet", entry([](uint16_t) {})},
        {"_viewertabGet", entry([] { return theRun.myViewers.data(); })},
        {"_viewertabSet", entry([](BDLViewerEntry*) {})},
        {"_linenoGet", entry([] { return 1; })},
        {"_linenoSet", entry([](int) {})},
        {"_yytextGet", entry([] { return ""; })},
        {"_yytextSet", entry([](const char*) {})},
    };
    // Leaves out the entries named in theMissing, to stand for a module that lacks them.
    std::erase_if(entries, [&](const cModule::NamedEntry& theEntry) {
        for (const char* missing : theMissing)
            if (theEntry.myName == std::string_view(missing))
                return true;
        return false;
    });
    // The module starts empty and is filled one entry at a time, because the filtered list is a
    // vector and the constructor takes an initializer list.
    auto module = std::make_unique<cModule>(kBDLCompilerModule, std::initializer_list<cModule::NamedEntry>{});
    for (const auto& e : entries)
        module->AddEntry(e.myName, e.myAddress);
    cModuleRegistry::Get().Register(std::move(module));
}

class CompilerTablesTest : public DesignStoreTest {
protected:
    void SetUp() override
    {
        DesignStoreTest::SetUp();
        zFolder::RegisterClass();
        // theRun outlives each test, so it is reset before the next one fills it.
        theRun = FakeRun();
        RegisterFakeCompiler();
        mySource = (myHome.GetPath() / "t.bdl").string();
        // The temporary stream closes at the end of this statement, so the file is complete before
        // a test compiles it.
        std::ofstream(mySource) << "// the stand-in reads nothing\n";
    }
    void TearDown() override
    {
        // Puts the real compiler back under the module's name for the tests that follow, also when
        // a test left no module there.
        RegisterBDLCompilerModule();
        DesignStoreTest::TearDown();
    }
    std::string mySource;
    cCapturedBoxes myBoxes;
};

} // namespace

TEST_F(CompilerTablesTest, APlainPreOrderTableIsRefusedBeforeItsOffsetsGoWrong)
{
    // [A a1 B b1]: the second layout would start at a1's index, not at its root's.
    theRun.myViewers = {Viewer(kVWITEM, 1, 4, {Criteria(1)}), Viewer(kBUTTON, 2, 1), Viewer(kVWITEM, 1, 4, {Criteria(2)}),
                        Viewer(kBUTTON, 2, 3)};
    zBDCompiler compiler;
    zOID id;
    try {
        compiler.Compile(mySource, "Open", &id);
        // FAIL returns from the test, so the checks after the try block run only when the table
        // was refused.
        FAIL() << "accepted";
    } catch (const xBDParseError& error) {
        EXPECT_EQ(error.GetMessage(), "viewer table out of order");
    }
    EXPECT_TRUE(id.IsNull());
    // _yyinSet records each stream it gets, so null here means that the glue set it back after the
    // error.
    EXPECT_EQ(theRun.myInput, nullptr) << "the input is closed and detached";

    // The same layouts root last, as our compiler writes them, are taken.
    theRun.myViewers = {Viewer(kBUTTON, 2, 2), Viewer(kVWITEM, 1, 4, {Criteria(1)}), Viewer(kBUTTON, 2, 4),
                        Viewer(kVWITEM, 1, 4, {Criteria(2)})};
    myBoxes.myBoxes.clear();
    // The same compiler object is used again, which shows that a refusal does not spoil it for the
    // next table.
    compiler.Compile(mySource, "Open", &id);
    zItemLocker locker(id);
    auto* design = locker.GetPtrAs<zBDItem>();
    ASSERT_NE(design, nullptr);
    ASSERT_EQ(design->GetLayouts().GetCount(), 2);
    EXPECT_EQ(design->GetLayouts().Get(1)->GetLayoutNumber(), 2);
    // The two elements are the layout's root and its button.
    EXPECT_EQ(design->GetLayouts().Get(1)->CountElements(), 2);
}

TEST_F(CompilerTablesTest, ALayoutWithoutCriteriaIsKeptAsZeroAfterABox)
{
    theRun.myViewers = {Viewer(kVWITEM, 1, 1)};
    // A symbol entry without a name is free, whatever it holds.
    theRun.mySymbols[3].styleNumber = 5;
    theRun.mySymbols[3].count = 1;
    theRun.mySymbols[3].values[0].key = kTITLE;
    theRun.mySymbols[3].values[0].valueCode = BDLValueCode::String;
    theRun.mySymbols[3].values[0].value.text = "free";
    zBDCompiler compiler;
    zOID id;
    compiler.Compile(mySource, "Open", &id);
    ASSERT_EQ(myBoxes.myBoxes.size(), 1u);
    EXPECT_EQ(myBoxes.myBoxes[0].myText, "A Layout needs a CRITERIA property!!!");
    zItemLocker locker(id);
    ASSERT_NE(locker.GetPtrAs<zBDItem>(), nullptr);
    EXPECT_EQ(locker.GetPtrAs<zBDItem>()->GetFirstLayout()->GetLayoutNumber(), 0);
    // Style 5 would be found if the nameless entry had been taken. The information style is there
    // although no symbol in the table defines it.
    EXPECT_EQ(locker.GetPtrAs<zBDItem>()->FindStyle(5), nullptr);
    EXPECT_NE(locker.GetPtrAs<zBDItem>()->FindStyle(zBDItem::kInformationStyle), nullptr);
}

TEST_F(CompilerTablesTest, AFailedStartOrAMissingEntryCompilesNothing)
{
    // The table itself is valid, so the failure can come only from the start of the compiler.
    theRun.myViewers = {Viewer(kVWITEM, 1, 1, {Criteria(1)})};
    theRun.myInitAnswer = -1;
    {
        // The constructor succeeds even with a failing start; the error comes from Compile. The
        // block destroys this compiler before the module is replaced.
        zBDCompiler compiler;
        zOID id;
        EXPECT_EQ(KesErrorCodeOf([&] { compiler.Compile(mySource, "Open", &id); }), xBDParseError::kCode);
        EXPECT_TRUE(id.IsNull());
        ASSERT_EQ(myBoxes.myBoxes.size(), 1u);
        EXPECT_EQ(myBoxes.myBoxes[0].myText, "Parse Error: initBDLC Failed!");
    }
    RegisterFakeCompiler({"_yyparse"});
    // A missing entry is found when the compiler is constructed, before anything is compiled, and
    // so is a missing module below.
    EXPECT_THROW(zBDCompiler(), xEntryNotFound);
    cModuleRegistry::Get().Unregister(kBDLCompilerModule);
    EXPECT_THROW(zBDCompiler(), xModuleNotFound);
}
