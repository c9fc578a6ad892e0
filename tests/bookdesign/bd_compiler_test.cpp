/*
 * Checks the book design compiler from source text to stored item. A test writes a small source
 * into a temporary home folder, compiles it into the design store, usually reopens the store, and
 * then compares the bytes, elements and values read back with what the source says. The fixture
 * owns the compiler, the lock on the design last read, and the record of message boxes that tests
 * inspect or clear. Later tests hold the compiler against its neighbours: the geometry check, the
 * table of built-in designs, and the parser's own tree of each built-in source. A design pointer
 * is usable only while its locker holds the item, so the order of locking, releasing and reopening
 * matters throughout.
 */
#include "bookdesign/bd_compiler.h"

#include "bookdesign/bd_dictionaries.h"
#include "bookdesign/bd_exceptions.h"
#include "bookdesign/bd_item.h"
#include "bookdesign/bd_key_table.h"
#include "bookdesign/geometry_check.h"
#include "items/folder.h"
#include "platform/bdlc/bdl_diagnostics.h"
#include "platform/bdlc/bdl_parser.h"
#include "platform/bdlc/bdl_syntax.h"
#include "platform/bdlc/bdl_vocabulary.h"
#include "platform/core/profile.h"
#include "platform/frame/app_holders.h"
#include "tests/bookdesign/design_builder.h"
#include "tests/bookdesign/design_store_fixture.h"
#include "tests/fixtures/client/kes_error_code.h"
#include "tests/fixtures/client/linear_bytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

// Viewer types and keys are written as plain numbers. A renumbering in the vocabulary therefore
// makes these tests fail instead of moving along with it unseen.
constexpr uint16_t kGALLEY = 379, kBUTTON = 381, kNAMEVAL = 382, kROW = 399, kVWFOLDER = 405, kVWITEM = 407,
                   kVWITEMGALLEY = 409, kVWBROWSER = 416, kVWFOLDERGRID = 434, kVWCHANNELCHANGERBUTTON = 435;
constexpr uint16_t kFONTFAMILY = 267, kUNITSPEC = 271, kLAYOUTRULE = 282, kLIST = 283, kRECTANGLE = 291,
                   kTITLE = 294, kWIDTH = 295, kXPOS = 299, kYPOS = 300, kXRATIO = 303, kYRATIO = 304,
                   kJUSTIFICATION = 281, kITEMTYPEPROP = 334, kZOIDPROP = 352, kHEIGHT = 276;

// Each viewer's type, level and keys in pre-order: from the compiler's syntax tree, and from a
// stored layout (its root's CRITERIA comes from the layout header).
void AppendTree(const BDLViewer& theViewer, int theLevel, std::vector<std::string>& theTree)
{
    std::string line = std::to_string(theViewer.myType->myId) + "@" + std::to_string(theLevel) + ":";
    // In the syntax tree the criteria belong to the layout, not to the root's properties, while
    // the stored root carries them as key 329 ahead of its other keys. Adding the key here makes
    // both sides equal: a root VWITEM with a TITLE gives "407@1: 329 294".
    if (theLevel == 1)
        line += " 329";
    for (const BDLProperty& property : theViewer.myProperties)
        line += " " + std::to_string(property.myKey->myId);
    theTree.push_back(line);
    // The viewer's own line is pushed before its children's, which gives the same order as the
    // flat chain of stored elements.
    for (const BDLViewer& child : theViewer.myChildren)
        AppendTree(child, theLevel + 1, theTree);
}

// Stored elements form one flat list whose nesting survives only as a level number, so no
// recursion is needed here. The line format must match AppendTree's character for character,
// because the two results are compared as strings.
std::vector<std::string> StoredTree(const zBDLayout& theLayout)
{
    std::vector<std::string> tree;
    zBDElemCursor cursor(theLayout);
    while (const zBDElem* element = cursor.Next()) {
        std::string line = std::to_string(element->GetViewerType()) + "@" + std::to_string(element->GetLevel()) + ":";
        zBDKeyValueCursor values(*element);
        while (const zBDKeyValue* kv = values.Next())
            line += " " + std::to_string(kv->GetKey().GetID());
        tree.push_back(line);
    }
    return tree;
}

std::string Text(const zBDElem& theElement)
{
    cDynString text;
    theElement.AsText(0, text);
    return text.Std();
}

// Gives each test a fresh store, a compiler and captured message boxes. A test that compiles
// several sources shares one compiler and one list of boxes, so it clears the boxes between cases
// when it checks them per case.
class CompilerTest : public DesignStoreTest {
protected:
    void SetUp() override
    {
        DesignStoreTest::SetUp();
        zFolder::RegisterClass();
        RegisterBDLCompilerModule();
        myCompiler = std::make_unique<zBDCompiler>();
    }
    void TearDown() override
    {
        // Assigning an empty locker releases the design that Reread left locked. This has to come
        // before the base class takes the store down.
        myLocker = zItemLocker();
        myCompiler.reset();
        DesignStoreTest::TearDown();
    }

    std::string Source(const std::string& theName, const std::string& theText)
    {
        const std::filesystem::path path = myHome.GetPath() / theName;
        // Binary mode keeps line ends exactly as the test wrote them. The stream is a temporary
        // that closes at the end of this statement, so the whole text is on disk before a compile
        // opens the file.
        std::ofstream(path, std::ios::binary) << theText;
        return path.string();
    }
    // Compiles theText as theName into a new design; answers its id.
    zOID Compile(const std::string& theText, const std::string& theName = "x.bdl")
    {
        // A null id asks for a new design, and the compiler writes the new id back. When a source
        // has errors the exception passes straight through to the caller, and nothing is returned.
        zOID id;
        myCompiler->Compile(Source(theName, theText), "Open", &id);
        return id;
    }
    // The design read back through the constructor table of a reopened store.
    zBDItem* Reread(const zOID& theID)
    {
        // The old lock is dropped before the store beneath it is reopened. The pointer returned
        // below depends on myLocker, so a later Reread or a release of the locker ends its use;
        // callers test it for null first.
        myLocker = zItemLocker();
        ReopenDesigns();
        zFolder::RegisterClass();
        myLocker = zItemLocker(theID);
        return myLocker.GetPtrAs<zBDItem>();
    }

    // Collects the message boxes raised during a test, with caption and text, so that a test can
    // check both their number and their wording.
    cCapturedBoxes myBoxes;
    std::unique_ptr<zBDCompiler> myCompiler;
    zItemLocker myLocker;
};

} // namespace

TEST_F(CompilerTest, ItemTitlesAreLookedUpInTheTitledItemsFolder)
{
    // The folder does not exist yet at this point, so the lookup gives the null id and leaves one
    // notice behind. The count of one is checked again at the end of the test.
    EXPECT_EQ(std::memcmp(ItemIDFromTitle("Logo"), kNullzOID.GetBytes(), 8), 0);
    EXPECT_EQ(CountNotices(kTitledItemsFolderMissingNotice), 1u);

    const zOID logo = zOID::Local(4101, 700);
    zFolder::CreateWithzOID(zItem::Secondary::Without, kTitledItemsFolderzOID);
    zFolder::CreateWithzOID(zItem::Secondary::Without, logo);
    zItemLocker(logo).GetPtrAs<zFolder>()->SetTitle("Logo");
    // The lookup goes through the children of this folder, so a titled item has to be filed here
    // before the compile below can turn item "Logo" into its id.
    zItemLocker(kTitledItemsFolderzOID).GetPtrAs<zFolder>()->AddChild(logo, zOID());

    const zOID id = Compile("layout 1 { VWHIGHLIGHTS { ZMETA { XPOS = 0; ZOIDPROP = item \"Logo\" } } }");
    zBDItem* design = Reread(id);
    ASSERT_NE(design, nullptr);
    // Elements are chained in source order, parents before children, so the one after the root is
    // its first child, the ZMETA that holds the reference.
    EXPECT_EQ(*design->GetFirstLayout()->GetFirstElement()->GetNext()->GetzOID(zBDKey(kZOIDPROP)), logo);
    EXPECT_EQ(std::memcmp(ItemIDFromTitle("Nothing"), kNullzOID.GetBytes(), 8), 0);
    EXPECT_EQ(CountNotices(kTitledItemsFolderMissingNotice), 1u) << "a title no child has is not remarked on";
}

TEST_F(CompilerTest, TheSmallestDesignIsStoredInItsGoldenForm)
{
    const zOID id = Compile("layout 1 { VWITEM { TITLE = \"Hi\" } }");
    ASSERT_FALSE(id.IsNull());
    zBDItem* design = Reread(id);
    ASSERT_NE(design, nullptr);
    // The comparison is made on the reopened store, so it covers what was written and read back
    // and not merely what the compiler held in memory. A change to the stored layout of designs
    // has to show up here.
    EXPECT_EQ(ToHex(DesignPartBytes(*design)),
              "41 00 00 00 15 00 00 00 0A 00 05 00 78 2E 62 64 6C 00 0A 00 02 00 48 69 00 "
              "01 00 FE 7F 02 00 EC 01 00 00 00 00 6E 01 01 00 00 00 "
              "01 00 01 00 01 00 01 00 01 95 02 00 49 01 01 00 00 00 26 01 0A 00 00 00");
    // The title comes from the file name, with the extension replaced: x.bdl becomes x.bditem.
    EXPECT_EQ(design->GetTitle(), "x.bditem");
    EXPECT_EQ(*design->GetSourceFileName().Std().c_str(), 'x');
    EXPECT_EQ(design->GetBDVersion(), 1u);
    EXPECT_TRUE(myBoxes.myBoxes.empty());
    zItemLocker folder(kBookDesignsFolderzOID);
    ASSERT_NE(folder.GetPtrAs<zFolder>(), nullptr);
    EXPECT_TRUE(folder.GetPtrAs<zFolder>()->HasChild(id)) << "filed in the Book Design Folder";
}

// Small sources and the stored form the design build must give them, byte for byte.
TEST_F(CompilerTest, SmallSourcesGiveTheirGoldenStoredForms)
{
    // The three sources cover a bound value with a format, one tree stored under two criteria, and
    // a rectangle beside a string list that has an empty string in it. Source and bytes in a row
    // belong together and must change together.
    const struct { const char* myFile; const char* mySource; const char* myBytes; } cases[] = {
        {"b.bdl", "layout 1 { VWITEM { TITLE = @TITLE:DT_SHORT } }",
         "3A 00 00 00 0E 00 00 00 0A 00 05 00 62 2E 62 64 6C 00 "
         "01 00 FE 7F 02 00 EC 01 00 00 00 00 6E 01 01 00 00 00 "
         "01 00 01 00 01 00 01 00 01 95 02 00 49 01 01 00 00 00 26 81 04 00 BE 02"},
        {"t.bdl", "layout 1, 4 { VWITEM { } }",
         "44 00 00 00 0E 00 00 00 0A 00 05 00 74 2E 62 64 6C 00 "
         "01 00 FE 7F 02 00 EC 01 00 00 00 00 6E 01 01 00 00 00 "
         "02 00 01 00 01 00 01 00 01 95 01 00 49 01 01 00 00 00 "
         "01 00 01 00 04 00 01 95 01 00 49 01 04 00 00 00"},
        {"s.bdl", "layout 1 { VWITEM { BUTTON { RECTANGLE = (-1, 2, 3, 4); LIST = [\"a\", \"\"] } } }",
         "61 00 00 00 2B 00 00 00 0A 00 05 00 73 2E 62 64 6C 00 "
         "06 00 FF FF FF FF 02 00 00 00 03 00 00 00 04 00 00 00 0B 00 02 00 01 00 61 00 00 00 00 "
         "01 00 FE 7F 02 00 EC 01 00 00 00 00 6E 01 01 00 00 00 "
         "01 00 02 00 01 00 01 00 01 95 01 00 49 01 01 00 00 00 "
         "02 7B 02 00 23 01 0A 00 00 00 1B 01 1C 00 00 00"},
    };
    // All sources are compiled first and the store is reopened once for all of them. Each id keeps
    // the index of its case, which the loop below relies on.
    std::vector<zOID> ids;
    for (const auto& c : cases)
        ids.push_back(Compile(c.mySource, c.myFile));
    ReopenDesigns();
    zFolder::RegisterClass();
    for (size_t i = 0; i < ids.size(); ++i) {
        zItemLocker locker(ids[i]);
        auto* design = locker.GetPtrAs<zBDItem>();
        ASSERT_NE(design, nullptr) << cases[i].myFile;
        EXPECT_EQ(ToHex(DesignPartBytes(*design)), cases[i].myBytes) << cases[i].myFile;
    }
}

TEST_F(CompilerTest, WithoutATargetANewDesignIsMadeAndFiled)
{
    // This first compile makes sure that the design folder exists and holds something, so its
    // child count can be read before the compile under test.
    Compile("layout 1 { VWITEM { } }", "first.bdl");
    const uint16_t before = zItemLocker(kBookDesignsFolderzOID).GetPtrAs<zFolder>()->GetChildCount();
    // With a null pointer in place of an id there is nowhere to report the new design, so the test
    // has to find it through the folder.
    myCompiler->Compile(Source("n.bdl", "layout 1 { VWITEM { } }"), "Open", nullptr);
    zItemLocker folder(kBookDesignsFolderzOID);
    ASSERT_EQ(folder.GetPtrAs<zFolder>()->GetChildCount(), before + 1);
    // New children go to the end of the list, so the old count is the index of the new one. The
    // assertion above guarantees that this index exists.
    const zOID made = folder.GetPtrAs<zFolder>()->GetChildList().GetArray()[before];
    zItemLocker design(made);
    ASSERT_NE(design.GetPtrAs<zBDItem>(), nullptr);
    EXPECT_EQ(design.GetPtrAs<zBDItem>()->GetTitle(), "n.bditem");

    // A source that cannot be opened compiles nothing and changes nothing.
    zOID none;
    // A missing source file is no exception for the caller: the call returns, the id stays null
    // and the folder keeps its count.
    myCompiler->Compile((myHome.GetPath() / "missing.bdl").string(), "Open", &none);
    EXPECT_TRUE(none.IsNull());
    EXPECT_EQ(folder.GetPtrAs<zFolder>()->GetChildCount(), before + 1);
}

TEST_F(CompilerTest, ValuesOfEveryKindComeBackFromTheStore)
{
    // One source with two criteria and one value of many kinds. The elements below the root follow
    // as button, first list box, second list box and ZMETA, and the GetNext calls further down
    // depend on that order.
    const zOID id = Compile(R"(
style Heading = 300 { FONTFAMILY = IDF_HELVETICA; UNITSPEC = BEDXF_POINTS }
layout 1, 4 {
    VWFOLDER {
        ITEMTYPEPROP = itFolder
        BUTTON { RECTANGLE = (-1, 2, 300, -400); TITLE = @TITLE }
        VWNVLB_LISTBOX { XPOS = 0; LIST = ["ab", "", "c"]; VALUE = @LASTMODIFIEDDATE:DT_SHORT }
        VWNVLB_LISTBOX { XPOS = 0; LIST = [] }
        ZMETA { XPOS = 0; ZOIDPROP = zoid "10 09 00 00 00 00 00 1E" }
    }
})");
    zBDItem* design = Reread(id);
    ASSERT_NE(design, nullptr);
    // A layout block with the criteria 1 and 4 is stored as two layouts, in the order in which the
    // source names them.
    ASSERT_EQ(design->GetLayouts().GetCount(), 2);
    EXPECT_EQ(design->GetLayouts().Get(0)->GetLayoutNumber(), 1);
    EXPECT_EQ(design->GetLayouts().Get(1)->GetLayoutNumber(), 4);
    const zBDElem* style = design->FindStyle(300);
    ASSERT_NE(style, nullptr);
    EXPECT_NE(style->GetShort(zBDKey(kFONTFAMILY)), 0) << "a font token is mapped";
    EXPECT_EQ(style->GetShort(zBDKey(kUNITSPEC)), -4) << "BEDXF_POINTS";

    const zBDElem* root = design->GetFirstLayout()->GetFirstElement();
    EXPECT_EQ(root->GetLevel(), 1);
    EXPECT_EQ(root->GetShort(zBDKey(kITEMTYPEPROP)), 67);
    const zBDElem* button = root->GetNext();
    EXPECT_EQ(button->GetLevel(), 2);
    EXPECT_EQ(*button->GetRect(zBDKey(kRECTANGLE)), cRect(-1, 2, 300, -400));
    const zBDKeyValue* title = button->FindKeyValue(zBDKey(kTITLE));
    ASSERT_NE(title, nullptr);
    // The flag on the key tells a binding from a literal value. Without it the number in the word
    // would read as an ordinary value.
    EXPECT_TRUE(title->GetKey().IsFlagged()) << "a binding without a format is flagged too";
    // Without a format the upper half of the word is zero, so the word is just the attribute's
    // number, 4.
    EXPECT_EQ(title->GetWord().GetULong(), 4u);
    const zBDElem* list = button->GetNext();
    auto strings = list->GetStringList(zBDKey(kLIST));
    ASSERT_NE(strings, nullptr);
    ASSERT_EQ(strings->GetCount(), 3u);
    // An empty string inside a list keeps its place. Dropping it would shift "c" from index 2 to
    // index 1.
    EXPECT_EQ(strings->GetAt(1)->Std(), "");
    // A bound value packs the attribute into the low 16 bits and the format into the high 16 bits.
    // Here attribute 7 and format 702 give 702 * 65536 + 7 = 46006279.
    EXPECT_EQ(list->FindKeyValue(zBDKey(492))->GetWord().GetULong(), 7u | 702u << 16);
    auto empty = list->GetNext()->GetStringList(zBDKey(kLIST));
    // An empty list is stored as a list with no strings, which is different from a key that is
    // absent: the lookup must give a list, not null.
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetCount(), 0u);
    // The eight bytes in the source are read in order, but the halves are passed the other way
    // round: the last four, 00 00 00 1E, form the first argument, and the first four, 10 09 00 00,
    // form the second.
    EXPECT_EQ(*list->GetNext()->GetNext()->GetzOID(zBDKey(kZOIDPROP)), zOID::FromHalves(0x0000001E, 0x10090000));
}

TEST_F(CompilerTest, RelativeReferencesResolveThroughNthElement)
{
    // References are written as names and stored as positions within their layout. The second
    // layout refers to nav, which sits deeper inside a galley, from a viewer outside that galley,
    // so names reach across the whole layout and not just among siblings.
    const zOID id = Compile(R"(
layout 1 { VWITEM { GALLEY first { XPOS = 0 } BUTTON { XPOS = 0; SUPERVISOR = first } } }
layout 2 {
    VWFOLDER {
        GALLEY { XPOS = 0; LAYOUTRULE = LR_VERTICAL
            VWBROWSER nav { VWFOLDERGRID { ROW { ITEMCLASSPROP = "zItem" } } }
            VWITEMGALLEY { NAVIGATOR = nav; VWITEM { ITEMCLASSPROP = "zItem" } }
        }
        VWITEM port { XPOS = 0 }
        VWCHANNELCHANGERBUTTON { XPOS = 0; ITEMVIEWPORT = port; SUPERVISOR = nav }
    }
}
)");
    zBDItem* design = Reread(id);
    ASSERT_NE(design, nullptr);
    ASSERT_EQ(design->GetLayouts().GetCount(), 2);
    // Each reference, taken as an offset from the layout's first element, lands on the named one.
    auto target = [](const zBDLayout& theLayout, const zBDElem& theElement, uint16_t theKey) -> uint16_t {
        const zBDKeyValue* kv = theElement.FindKeyValue(zBDKey(theKey));
        // Zero stands both for a missing key and for an offset beyond the last element. It is none
        // of the expected viewer types, so either case fails the comparison.
        if (!kv)
            return 0;
        zBDElemCursor cursor(theLayout);
        const zBDElem* found = cursor.NthElement(kv->GetWord().GetULong());
        return found ? found->GetViewerType() : 0;
    };
    const zBDLayout& first = *design->GetLayouts().Get(0);
    // The chain of the first layout is VWITEM at 0, GALLEY at 1 and BUTTON at 2. Two steps from
    // the root reach the button, whose SUPERVISOR must lead back to position 1.
    const zBDElem* button = first.GetFirstElement()->GetNext()->GetNext();
    EXPECT_EQ(target(first, *button, zBDCompiler::kSUPERVISOR), kGALLEY);

    const zBDLayout& second = *design->GetLayouts().Get(1);
    const zBDElem* changer = nullptr;
    const zBDElem* galley = nullptr;
    // Each of the two types looked for occurs once in this layout, so it does not matter that the
    // loop runs on to the end after a match.
    for (const zBDElem* e = second.GetFirstElement(); e; e = e->GetNext()) {
        if (e->GetViewerType() == kVWCHANNELCHANGERBUTTON)
            changer = e;
        if (e->GetViewerType() == kVWITEMGALLEY)
            galley = e;
    }
    ASSERT_NE(changer, nullptr);
    ASSERT_NE(galley, nullptr);
    EXPECT_EQ(target(second, *changer, zBDCompiler::kITEMVIEWPORT), kVWITEM);
    EXPECT_EQ(target(second, *changer, zBDCompiler::kSUPERVISOR), kVWBROWSER);
    EXPECT_EQ(target(second, *galley, zBDCompiler::kNAVIGATOR), kVWBROWSER);
    // The type check above cannot tell the two VWITEM viewers apart, so the position settles it.
    // Counting from the root at 0 gives galley 1, browser 2, grid 3, row 4, item gallery 5, its
    // inner VWITEM 6 and port 7.
    EXPECT_EQ(changer->FindKeyValue(zBDKey(zBDCompiler::kITEMVIEWPORT))->GetWord().GetULong(), 7u);
}

TEST_F(CompilerTest, ErrorsComeAsOneReportShownOnceAndChangeNoDesign)
{
    const zOID id = Compile("layout 1 { VWITEM { TITLE = \"Old\" } }", "keep.bdl");
    // Two faults on separate lines, 3 and 4. Both must appear in the report, which shows that the
    // parser goes on after the first error.
    const std::string path = Source("bad.bdl", "layout 1 {\n VWITEM {\n  TITLE = 5\n  FOO = 1\n } }\n");
    // The target is a design that already exists, so a compile that wrote anything before finding
    // the errors would damage it.
    zOID target = id;
    try {
        myCompiler->Compile(path, "Open", &target);
        FAIL() << "no parse error";
    } catch (const xBDParseError& error) {
        EXPECT_EQ(error.GetCode(), 13128);
        // A non-zero spare word tells the caller that the user has already seen the message, so
        // that it is not shown a second time.
        EXPECT_NE(error.GetSpareWord(), 0) << "reaches the caller marked as shown";
        const std::string& text = error.GetMessage();
        // Searching backwards from position 0 can match only at the very start, so this is a test
        // for a prefix. The same form is used for the box texts.
        EXPECT_EQ(text.rfind("File " + path + ":\r\nLine ", 0), 0u) << text;
        EXPECT_NE(text.find("\r\nLine 3; ### bdlc error: TITLE takes a string, not a number at TITLE"), std::string::npos) << text;
        EXPECT_NE(text.find("\r\nLine 4; ### bdlc error: unknown key or viewer type FOO at FOO"), std::string::npos) << text;
        size_t lines = 0;
        // Counts the report lines, so that an extra error following from the first two would also
        // fail the test.
        for (size_t at = text.find("\r\nLine "); at != std::string::npos; at = text.find("\r\nLine ", at + 1))
            ++lines;
        EXPECT_EQ(lines, 2u);
    }
    ASSERT_EQ(myBoxes.myBoxes.size(), 1u);
    EXPECT_EQ(myBoxes.myBoxes[0].myCaption, "Book Design General Error");
    EXPECT_EQ(myBoxes.myBoxes[0].myText.rfind("Parse Error: File ", 0), 0u);

    // Reading through a reopened store shows that the stored design is untouched, and not merely a
    // copy in memory.
    zBDItem* kept = Reread(id);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(*kept->GetFirstLayout()->GetFirstElement()->GetString(zBDKey(kTITLE)), "Old");
    EXPECT_EQ(kept->GetSourceFileName(), "keep.bdl");

    zOID fresh;
    EXPECT_THROW(myCompiler->Compile(path, "Open", &fresh), xBDParseError);
    EXPECT_TRUE(fresh.IsNull()) << "no design is made for a source with errors";
    // A third kind of target: an id that is not null but has no item in the store. The failed
    // compile must not create one under it.
    const zOID unused = zBookDesignID(int32_t(200)).GetzOID();
    zOID absent = unused;
    EXPECT_THROW(myCompiler->Compile(path, "Open", &absent), xBDParseError);
    EXPECT_FALSE(zHashTable::GetTable()->IsInStore(unused, kPrimaryIndex));
    // Reread left the test's own lock on this design. It has to go first, or the count would
    // include it and say nothing about the compiler.
    myLocker = zItemLocker();
    EXPECT_EQ(zHashTable::GetTable()->GetLockCount(id, kPrimaryIndex), 0u) << "the compile keeps no lock";
}

TEST_F(CompilerTest, UnknownNamesAreBoxedByTheDictionariesBeforeTheParseError)
{
    // Three unknown names of three kinds, each looked up in a different dictionary. Each lookup
    // shows a box of its own, in source order, and the parse error follows as the fourth.
    EXPECT_THROW(Compile("layout 1 { VWITEM { TITLE = @NOSUCH; BUTTON { ACTION = NOCOMMAND; ZOIDPROP = NOWHERE } } }"),
                 xBDParseError);
    std::vector<std::string> texts;
    for (const auto& box : myBoxes.myBoxes)
        texts.push_back(box.myText.substr(0, box.myText.find('\r')));
    ASSERT_EQ(texts.size(), 4u) << ::testing::PrintToString(texts);
    EXPECT_EQ(texts[0], "Unknown attribute name: NOSUCH");
    EXPECT_EQ(texts[1], "Unknown command name: NOCOMMAND");
    EXPECT_EQ(texts[2], "Unknown zoid name: NOWHERE");
    EXPECT_EQ(myBoxes.myBoxes[3].myCaption, "Book Design General Error");
    EXPECT_NE(myBoxes.myBoxes[3].myText.find("unknown attribute NOSUCH"), std::string::npos) << myBoxes.myBoxes[3].myText;
}

TEST_F(CompilerTest, TheOneWarningNamesItsLine)
{
    std::string source = "layout 1 {\n VWITEM {\n  GALLEY { XPOS = 0; LAYOUTRULE = LR_VERTICAL\n";
    // 128 buttons are the smallest number above the limit of 127. The result is a warning and not
    // an error, so the compile must return normally.
    for (int i = 0; i < 128; ++i)
        source += "   BUTTON { TITLE = \"b\" }\n";
    source += " } } }\n";
    Compile(source);
    ASSERT_EQ(myBoxes.myBoxes.size(), 1u);
    EXPECT_EQ(myBoxes.myBoxes[0].myCaption, "Warning!");
    const std::string& text = myBoxes.myBoxes[0].myText;
    EXPECT_EQ(text.rfind("## bdlc: more than 127 viewers in", 0), 0u) << text;
    EXPECT_NE(text.find(" line "), std::string::npos) << text;

    myBoxes.myBoxes.clear();
    // With a null detail the blank before it has to go as well, giving "plain line" and not two
    // blanks in a row.
    zBDCompiler::ReportWarning("plain", nullptr);
    zBDCompiler::ReportWarning("with", "detail");
    ASSERT_EQ(myBoxes.myBoxes.size(), 2u);
    EXPECT_EQ(myBoxes.myBoxes[0].myText.rfind("## bdlc: plain line ", 0), 0u) << "no blank before line";
    EXPECT_EQ(myBoxes.myBoxes[1].myText.rfind("## bdlc: with detail line ", 0), 0u);
}

TEST_F(CompilerTest, EveryKeyTakesAValueOfItsType)
{
    std::vector<std::string> failed;
    // Goes through the whole key vocabulary, so a newly added key is tested without a change here,
    // provided that its type gets a fitting sample value below. Failures are collected so that one
    // run names all of them.
    for (const BDLKeyInfo& key : BDLKeys()) {
        const std::string name = key.myName;
        if (name == "CRITERIA" || name == "SUPERVISOR" || name == "ITEMVIEWPORT" || name == "NAVIGATOR")
            continue;   // the layout header, and the references above
        const BDLPropertyTypeInfo& type = BDLGetPropertyType(key.myType);
        std::string value;
        switch (key.myType) {
        case BDLPropertyType::zFLAGType: value = "TRUE"; break;
        case BDLPropertyType::zCOMMAND_IDType: value = "SEND"; break;
        case BDLPropertyType::zCOLORType: value = BDLColors()[0].myName; break;
        case BDLPropertyType::zATTRIBUTEVALType: value = "CHILDREN"; break;
        // S is the style that the source below defines ahead of its layout.
        case BDLPropertyType::zSTYLEVALType: value = "S"; break;
        case BDLPropertyType::zSTRINGType: value = name == "ELEMENTNAME" ? "\"body\"" : "\"x\""; break;
        case BDLPropertyType::zSTRINGLISTVALType: value = "[\"a\"]"; break;
        case BDLPropertyType::zRECTANGLEType: value = "(0, 0, 10, 10)"; break;
        case BDLPropertyType::zZOIDVALType: value = "TOPZOID"; break;
        case BDLPropertyType::zITEMTYPEVALType: value = "itFolder"; break;
        // Other types take the first word of their own word list, or the number 1 when they have
        // no words.
        default: value = type.myWords.empty() ? "1" : type.myWords[0].myName; break;
        }
        if (name == "REFSTYLE")
            value = "VWTEXTAGGREGATE";
        // REFSTYLE gets a host of its own with the properties it goes with. The viewer then reads
        // NAMEVAL { TITLE = "h"; VALUE = "300"; REFSTYLE = VWTEXTAGGREGATE }, while other keys
        // stand alone in a BUTTON.
        const std::string host = name == "REFSTYLE" ? "NAMEVAL { TITLE = \"h\"; VALUE = \"300\"; " : "BUTTON { ";
        myBoxes.myBoxes.clear();
        zOID id;
        try {
            id = Compile("style S { FONTSIZE = 9 }\nlayout 1 { VWITEM { " + host + name + " = " + value + " } } }");
        } catch (const xKesGeneral& error) {
            failed.push_back(name + " = " + value + ": " + error.what());
            continue;
        }
        zItemLocker locker(id);
        auto* design = locker.GetPtrAs<zBDItem>();
        const zBDElem* element = design ? design->GetFirstLayout()->GetFirstElement()->GetNext() : nullptr;
        // Compiling without an exception is not enough: the key must be in the stored element, its
        // name must appear in the element's text form, and no box may have been shown.
        if (!element || !element->FindKeyValue(zBDKey(key.myId)) || Text(*element).find(name) == std::string::npos ||
            !myBoxes.myBoxes.empty())
            failed.push_back(name + " = " + value + " not stored");
    }
    EXPECT_TRUE(failed.empty()) << ::testing::PrintToString(failed);
}

// The compiler and the glue's check over one element under a galley agree.
TEST_F(CompilerTest, TheGeometryCheckGivesTheCompilersVerdicts)
{
    // One rule stated twice, as source text for the compiler and as numbers for a layout built by
    // hand. myChild must say the same as myValues, and myRule the same as myRuleValue, or the two
    // verdicts are about different designs.
    struct Case {
        const char* myRule;
        uint16_t myRuleValue;
        const char* myChild;
        std::vector<std::pair<uint16_t, uint32_t>> myValues;
        bool myAllowed;
    } cases[] = {
        {"LR_HORIZONTAL", 731, "XPOS = 4", {{kXPOS, 4}}, false},
        {"LR_HORIZONTAL", 731, "YPOS = 4", {{kYPOS, 4}}, true},
        {"LR_VERTICAL", 732, "YPOS = 4", {{kYPOS, 4}}, false},
        {"LR_VERTICAL", 732, "JUSTIFICATION = LEFTJUST", {{kJUSTIFICATION, 704}}, true},
        {"LR_VERTICAL", 732, "XRATIO = 5; WIDTH = 5", {{kXRATIO, 5}, {kWIDTH, 5}}, false},
        {"LR_VERTICAL", 732, "XRATIO = 5; YRATIO = 5", {{kXRATIO, 5}, {kYRATIO, 5}}, true},
        {"LR_VERTICAL", 732, "HEIGHT = 5; XPOS = 2", {{kHEIGHT, 5}, {kXPOS, 2}}, true},
    };
    for (const Case& c : cases) {
        myBoxes.myBoxes.clear();
        bool compiled = true;
        try {
            Compile(std::string("layout 1 { VWITEM { GALLEY { XPOS = 0; LAYOUTRULE = ") + c.myRule + "\n BUTTON { " +
                    c.myChild + " } } } }");
        } catch (const xBDParseError&) {
            compiled = false;
        }
        EXPECT_EQ(compiled, c.myAllowed) << c.myChild << " under " << c.myRule;

        zBDItem design(zBookDesignID(int32_t(201)).GetzOID());
        auto layout = std::make_unique<zBDLayout>(1, 1);
        layout->AppendElement(Element(kVWITEM, 1));
        // Mirrors the galley in the source text above, including its XPOS of 0, so that the child
        // is the only thing that varies between cases.
        layout->AppendElement(Element(kGALLEY, 2, {{kXPOS, 0u}, {kLAYOUTRULE, uint32_t(c.myRuleValue)}}));
        auto child = std::make_unique<zBDElem>(kBUTTON, 3);
        for (auto [key, value] : c.myValues)
            child->AddKeyValue(zBDKey(key), value, false);
        // Ownership passes to the layout here, so the child's values have to be added before this
        // line.
        layout->AppendElement(std::move(child));
        design.AppendLayout(std::move(layout));
        // A code of 0 means that the check raised nothing.
        const bool checked = KesErrorCodeOf([&] { CheckDesignGeometry(design); }) == 0;
        EXPECT_EQ(checked, c.myAllowed) << c.myChild << " under " << c.myRule << " (glue)";
    }
    // Within one element: a rectangle goes with no other placement.
    zBDItem design(zBookDesignID(int32_t(202)).GetzOID());
    design.AppendLayout(Layout(1, 1, {{kVWITEM, 1, {{kRECTANGLE, cRect(0, 0, 5, 5)}, {kXPOS, 1u}}}}));
    EXPECT_EQ(KesErrorCodeOf([&] { CheckDesignGeometry(design); }), xBDGeomComboNotAllowed::kCode);
    EXPECT_THROW(Compile("layout 1 { VWITEM { RECTANGLE = (0, 0, 5, 5); XPOS = 1 } }"), xBDParseError);
}

TEST_F(CompilerTest, TheBuiltInTableAndItsPaths)
{
    // Numbers with no entry in the table: two below its start, the gaps at 11 and 34, and one past
    // its end. For these the lookup answers false, while CompileDesign throws.
    for (int32_t number : {0, 2, 11, 34, 36}) {
        std::string file, name;
        zOID id;
        EXPECT_FALSE(zBDCompiler::LookupBuiltInDesign(zBookDesignID(number), file, name, id)) << number;
        EXPECT_EQ(KesErrorCodeOf([&] { myCompiler->CompileDesign(zBookDesignID(number)); }), xBDBookDesignNotFound::kCode);
    }
    EXPECT_TRUE(zBDCompiler::IsBuiltInDesign(zBookDesignID(int32_t(3))));
    EXPECT_TRUE(zBDCompiler::IsBuiltInDesign(zBookDesignID(int32_t(35))));
    EXPECT_FALSE(zBDCompiler::IsBuiltInDesign(zBookDesignID(int32_t(36))));
    // The sign counts: -3 must not be taken for design 3.
    EXPECT_FALSE(zBDCompiler::IsBuiltInDesign(zBookDesignID(int32_t(-3))));
    std::string file, name;
    zOID id;
    ASSERT_TRUE(zBDCompiler::LookupBuiltInDesign(zBookDesignID(int32_t(16)), file, name, id));
    EXPECT_EQ(file, "generic.bdl");
    EXPECT_EQ(name, "Generic Infobase");
    EXPECT_EQ(id, zBookDesignID(int32_t(16)).GetzOID());

    // The folder part is cut after the last slash or backslash first, and then the name at its
    // first dot. So /w/x.y/clone/a.b.bdl gives a.b.bdl and then a.bditem; looking for the dot
    // first would have cut inside x.y.
    const struct { const char* myPath; const char* myTitle; } titles[] = {
        {"generic.bdl", "generic.bditem"}, {"/a/b/generic.bdl", "generic.bditem"}, {"c:\\x\\y.bdl", "y.bditem"},
        // A dot in a folder's name (a checkout under x.y) is no extension.
        {"dir.v2/x.bdl", "x.bditem"}, {"/w/x.y/clone/a.b.bdl", "a.bditem"}, {"d.e\\f.bdl", "f.bditem"},
        {".bdl", ".bditem"}, {"noext", "noext.bditem"}};
    for (const auto& t : titles)
        EXPECT_EQ(zBDCompiler::TitleFromPath(t.myPath), t.myTitle) << t.myPath;

    cProfile profile(myHome.GetPath() / "paths.ini");
    // The application now points at a local object, so the pointer has to be reset before the
    // profile goes out of scope.
    SetAppProfileObject(&profile);
    // The path is meant to have a file name appended, so a separator is added when there is none:
    // /designs becomes /designs/. A trailing slash or backslash stays as it is, and an empty
    // setting stays empty rather than turning into the root folder.
    const struct { const char* mySetting; const char* myPath; } paths[] = {
        {"/designs", "/designs/"}, {"/designs/", "/designs/"}, {"c:\\designs\\", "c:\\designs\\"}, {"", ""}};
    for (const auto& p : paths) {
        profile.ProfileWriteString("EDITORIAL", "bookDesignPath", p.mySetting);
        cDynString path;
        zBDCompiler::GetBookDesignPath(path);
        EXPECT_EQ(path.Std(), p.myPath) << p.mySetting;
    }
    SetAppProfileObject(nullptr);

    // Without the setting: the sources installed beside the program, or in its build tree.
    const std::filesystem::path root = myHome.GetPath() / "install";
    // The search starts from the program's path. For usr/bin it finds share/orvane/bookdesigns
    // next to bin, and for build/programs it finds bookdesigns next to programs. The last two rows
    // find nothing: one folder has no design source in it, and the other source lies outside a
    // bookdesigns folder.
    const struct { const char* mySource; const char* myProgram; const char* myFound; } installs[] = {
        {"usr/share/orvane/bookdesigns/browser.bdl", "usr/bin/orvane", "usr/share/orvane/bookdesigns/"},
        {"build/bookdesigns/browser.bdl", "build/programs/orvane", "build/bookdesigns/"},
        {"other/bookdesigns/notes.txt", "other/bin/orvane", ""},
        {"lone/share/orvane/browser.bdl", "lone/bin/orvane", ""},
    };
    for (const auto& i : installs) {
        std::filesystem::create_directories((root / i.mySource).parent_path());
        // Only the source file is created. The program exists as a path alone, so the search
        // cannot depend on the program file being there.
        std::ofstream(root / i.mySource) << "layout 1 { VWITEM { } }\n";
        const std::string expected = *i.myFound ? (root / i.myFound).string() : std::string();
        EXPECT_EQ(zBDCompiler::FindInstalledSources(root / i.myProgram), expected) << i.myProgram;
    }
}

// Without [EDITORIAL] bookDesignPath a built-in design compiles from the sources that the build
// puts beside its programs (this test runs from the build tree).
TEST_F(CompilerTest, WithoutTheSettingABuiltInDesignCompilesFromTheInstalledSources)
{
    // Nothing is written to this profile, so the setting is absent and the compiler has to find
    // the sources by itself.
    cProfile profile(myHome.GetPath() / "none.ini");
    SetAppProfileObject(&profile);
    myCompiler->CompileDesign(zBookDesignID(int32_t(6)));
    SetAppProfileObject(nullptr);
    EXPECT_TRUE(myBoxes.myBoxes.empty());
    // A built-in design is stored under the id made from its number, so it can be opened without a
    // lookup in the folder.
    zItemLocker locker(zBookDesignID(int32_t(6)).GetzOID());
    auto* design = locker.GetPtrAs<zBDItem>();
    ASSERT_NE(design, nullptr);
    EXPECT_EQ(design->GetSourceFileName().Std(), "browser.bdl");
}

// Every built-in design compiles with no box, and has the roots and criteria its callers open.
TEST_F(CompilerTest, TheBuiltInDesignsHaveTheirRootsAndCriteria)
{
    const std::filesystem::path sources = std::filesystem::path(ORVANE_SOURCE_DIR) / "resources/bookdesigns";
    cProfile profile(myHome.GetPath() / "designs.ini");
    profile.ProfileWriteString("EDITORIAL", "bookDesignPath", sources.string());
    SetAppProfileObject(&profile);
    constexpr uint16_t kVWARTICLE = 400, kVWMESSAGE = 401, kVWHIGHLIGHTS = 402, kVWLIBRARY = 403, kVWDOCUMENT = 406,
                       kVWDISCUSSION = 411, kVWCHANNELCHANGER = 414, kVWNOTE = 439;
    // Each row gives a design number and then, for each stored layout, its criteria value and the
    // viewer type of its root. The order is the stored order and need not be ascending: design 10
    // has 1, 5, 2, 6.
    const struct { uint16_t myDesign; std::vector<std::pair<uint16_t, uint16_t>> myLayouts; } designs[] = {
        {3, {{1, kVWNOTE}, {2, kVWNOTE}}},
        {4, {{1, kVWNOTE}, {2, kVWNOTE}}},
        {5, {{1, kVWITEM}, {4, kVWITEM}}},
        {6, {{1, kVWFOLDER}, {4, kVWFOLDER}}},
        {7, {{1, kVWDOCUMENT}, {4, kVWDOCUMENT}}},
        {8, {{1, kVWDOCUMENT}, {4, kVWDOCUMENT}}},
        {9, {{1, kVWHIGHLIGHTS}}},
        {10, {{1, kVWMESSAGE}, {5, kVWMESSAGE}, {2, kVWMESSAGE}, {6, kVWMESSAGE}}},
        {12, {{1, kVWDISCUSSION}, {2, kVWNOTE}}},
        {13, {{1, kVWNOTE}, {2, kVWNOTE}}},
        {14, {{1, kVWARTICLE}}},
        {15, {{1, kVWDOCUMENT}, {4, kVWDOCUMENT}}},
        {16, {{1, kVWDOCUMENT}, {4, kVWDOCUMENT}}},
        {17, {{1, kVWDOCUMENT}, {4, kVWDOCUMENT}}},
        {18, {{1, kVWDOCUMENT}, {4, kVWDOCUMENT}}},
        {19, {{1, kVWLIBRARY}, {4, kVWLIBRARY}, {6, kVWLIBRARY}}},
        {20, {{1, kVWLIBRARY}, {2, kVWLIBRARY}, {4, kVWLIBRARY}, {6, kVWLIBRARY}}},
        {21, {{1, kVWITEM}, {4, kVWITEM}}},
        {22, {{1, kVWFOLDER}}},
        {23, {{1, kVWFOLDER}}},
        {24, {{1, kVWFOLDER}, {4, kVWFOLDER}}},
        {25, {{1, kVWFOLDER}}},
        {26, {{1, kVWFOLDER}, {4, kVWFOLDER}}},
        {27, {{1, kVWITEM}}},
        {28, {{1, kVWITEM}}},
        {29, {{1, kVWITEM}}},
        {30, {{1, kVWITEM}}},
        {31, {{1, kVWITEM}}},
        {32, {{1, kVWHIGHLIGHTS}}},
        {33, {{1, kVWCHANNELCHANGER}}},
        {35, {{1, kVWFOLDER}, {4, kVWFOLDER}}},
    };
    // Holds this table to the size of the built-in one, so a design added there fails the test
    // until it has a row here.
    ASSERT_EQ(std::size(designs), zBDCompiler::GetBuiltInDesigns().size());
    for (const auto& d : designs) {
        try {
            myCompiler->CompileDesign(zBookDesignID(int32_t(d.myDesign)));
        } catch (const cError& error) {
            // A failure is recorded and the loop goes on, so that one broken source does not hide
            // the others.
            ADD_FAILURE() << d.myDesign << ": " << error.what();
        }
    }
    SetAppProfileObject(nullptr);
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(myBoxes.myBoxes.empty()) << myBoxes.myBoxes.front().myText;

    ReopenDesigns();
    zFolder::RegisterClass();
    for (const auto& d : designs) {
        zItemLocker locker(zBookDesignID(int32_t(d.myDesign)).GetzOID());
        auto* design = locker.GetPtrAs<zBDItem>();
        ASSERT_NE(design, nullptr) << d.myDesign;
        // Stops the test on a wrong count, which keeps the index into myLayouts below within its
        // range.
        ASSERT_EQ(design->GetLayouts().GetCount(), d.myLayouts.size()) << d.myDesign;
        for (uint16_t i = 0; i < design->GetLayouts().GetCount(); ++i) {
            const zBDLayout& layout = *design->GetLayouts().Get(i);
            EXPECT_EQ(layout.GetLayoutNumber(), d.myLayouts[i].first) << d.myDesign;
            EXPECT_EQ(layout.GetDeviceType(), 1) << d.myDesign;
            ASSERT_NE(layout.GetFirstElement(), nullptr);
            EXPECT_EQ(layout.GetFirstElement()->GetViewerType(), d.myLayouts[i].second) << d.myDesign;
            // The criteria value is kept twice, as the layout's number and as a key on its root,
            // and the two must agree.
            EXPECT_EQ(uint16_t(layout.GetFirstElement()->GetShort(zBDKey(zBDCompiler::kCRITERIA))), d.myLayouts[i].first)
                << d.myDesign;
            // The root holds viewers, one level below it.
            zBDElemCursor cursor(layout);
            // Steps the cursor onto the root, so that the search for a first child starts from
            // there.
            cursor.Next();
            uint32_t index = 0;
            const zBDElem* child = cursor.FirstChild(1, index);
            ASSERT_NE(child, nullptr) << d.myDesign;
            EXPECT_EQ(child->GetLevel(), 2) << d.myDesign;
        }
        // The stored trees are the source's, one copy per criteria value.
        std::string file, name;
        zOID unused;
        ASSERT_TRUE(zBDCompiler::LookupBuiltInDesign(zBookDesignID(int32_t(d.myDesign)), file, name, unused));
        std::ifstream in(sources / file, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        int line = 1;
        std::string token;
        BDLDiagnostics diagnostics(nullptr, line, token);
        // The source is parsed again without the compiler's build step, so the expected tree is
        // independent of the code that wrote the stored one.
        BDLParser parser(text, diagnostics);
        const BDLSource source = parser.Parse();
        ASSERT_EQ(diagnostics.GetErrorCount(), 0) << file;
        // Counts stored layouts across all layout blocks of the source. A block with the criteria
        // 1 and 4 moves it from 0 to 2, and the next block goes on from there.
        uint16_t next = 0;
        for (const BDLLayout& layout : source.myLayouts) {
            std::vector<std::string> expected;
            // One expected tree serves every copy, because the lines hold the criteria key but not
            // its value, which is the only thing meant to differ between copies.
            AppendTree(layout.myRoot, 1, expected);
            for (size_t copy = 0; copy < layout.myCriteria.size(); ++copy, ++next) {
                ASSERT_LT(next, design->GetLayouts().GetCount()) << file;
                EXPECT_EQ(StoredTree(*design->GetLayouts().Get(next)), expected) << file << " layout " << next;
            }
        }
        // The loop checks that no layout is missing; this checks that none is left over.
        EXPECT_EQ(next, design->GetLayouts().GetCount()) << file;
    }
}
