// Seeding the service store from content trees: what a good tree gives (ids stable across seeds,
// the manifest, the store read back through the constructor table) and every way a tree is
// refused, each error naming its file and line; the built-in designs taken from the design build.

#include "tests/localservice/local_service_fixture.h"

#include "localservice/content_tree.h"
#include "localservice/id_counters.h"
#include "localservice/item_pods.h"
#include "localservice/mail_service.h"
#include "localservice/service_config.h"
#include "localservice/service_store.h"
#include "bookdesign/bd_elem.h"
#include "bookdesign/bd_item.h"
#include "bookdesign/bd_key_value.h"
#include "bookdesign/bd_layout.h"
#include "bookdesign/book_design_id.h"
#include "bookdesign/section_table.h"
#include "documents/article.h"
#include "documents/article_secondary.h"
#include "documents/document.h"
#include "documents/document_secondary.h"
#include "documents/highlights_document.h"
#include "documents/link_element.h"
#include "documents/text_element.h"
#include "store/decompressor.h"
#include "text/embedded_styling.h"
#include "text/linear_text.h"
#include "text/paragraph_styling.h"
#include "text/run.h"
#include "text/styled_paragraph.h"
#include "text/styling_set.h"
#include "text/text_aggregate_element.h"
#include "text/text_styling.h"
#include "items/attribute_ids.h"
#include "items/item_secondary.h"
#include "localservice/folder_book.h"
#include "localservice/member_table.h"
#include "items/data_dictionary.h"
#include "items/folder.h"
#include "items/item_product_definition_folder.h"
#include "items/item_type_definition_folder.h"
#include "items/item_locker.h"
#include "itemviewers/channel_button.h"
#include "viewers/item_viewer.h"
#include "messaging/mail_msg.h"
#include "resources/program_resources.h"
#include "messaging/member_dir_entry.h"
#include "platform/bdlc/bdl_entries.h"
#include "tests/fixtures/core/temp_home.h"
#include "tests/store/store_check.h"
#include "documents/metafile_element.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Files = std::map<std::string, std::string>;

// The smallest tree that still covers the main cases: an explicit well-known id, an explicit
// catalog:number id, ids made from the path, a class given by the file, and a link between two
// articles. It is shared by reference, so tests that change it work on a copy.
const Files& SmallTree()
{
    static const Files theTree{
        {"top/folder.txt", "Id: SUPERFOLDER\nTitle: Orvane Central\n"},
        {"top/10-news/folder.txt", "Title: News\n"},
        {"top/10-news/10-storms.article", "Title: Spring Storms\nDate: 2026-04-14 09:30\n\nRain [[top/10-news/20-rail.article|rail]].\n"},
        {"top/10-news/20-rail.article", "Title: Light Rail\nClass: 8\n\nA study.\n"},
        {"top/20-computing/folder.txt", "Title: Computing\nId: 4101:20000000\n"},
    };
    return theTree;
}

// A file that can't be opened reads as an empty string, the same as an empty file. Comparing two
// results therefore does not prove that either file exists.
std::string ReadAll(const std::filesystem::path& thePath)
{
    std::ifstream in(thePath);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The TITLE and ZOIDPROP of each element of theViewerType in theDesign's first layout, in order.
std::vector<std::pair<std::string, zOID>> DesignTargets(const zBDItem& theDesign, uint16_t theViewerType)
{
    std::vector<std::pair<std::string, zOID>> found;
    // Looks at the first layout alone. A design without a layout gives an empty list rather than
    // an error, which a caller comparing with expected pairs will notice.
    const zBDLayout* layout = theDesign.GetFirstLayout();
    for (const zBDElem* element = layout ? layout->GetFirstElement() : nullptr; element; element = element->GetNext()) {
        if (element->GetViewerType() != theViewerType)
            continue;
        // Starts empty for each element, so a missing TITLE stays "" and a missing ZOIDPROP stays
        // a default id. The element is still listed; a port without a title shows up as "" with
        // its target.
        std::pair<std::string, zOID> each;
        for (const zBDKeyValue* value = element->GetFirstKeyValue(); value; value = value->GetNext()) {
            // The key alone is not enough: the value must also hold a pointer of the expected
            // type, otherwise the field keeps its default. If a key is repeated in an element, the
            // last value counts.
            if (value->GetKey().GetID() == BDLKey::TITLE && value->GetWord().GetPointer<cDynString>())
                each.first = value->GetWord().GetPointer<cDynString>()->Std();
            if (value->GetKey().GetID() == BDLKey::ZOIDPROP && value->GetWord().GetPointer<zOID>())
                each.second = *value->GetWord().GetPointer<zOID>();
        }
        found.push_back(each);
    }
    return found;
}

// Each test writes content trees as small files, seeds them into roots and looks at what is left
// on disk or in the store. Trees and roots are directories side by side in myHome, so the names a
// test picks must not clash unless it means them to.
class SeedTest : public ::testing::Test {
protected:
    // The gateway prefixes of typed addresses are the program's texts, as the service program has them.
    static void SetUpTestSuite() { InstallProgramResources(); }

    // The content's own designs compile with the program's compiler, as ovservice registers it.
    void SetUp() override { RegisterBDLCompilerModule(); }
    // Adds and overwrites files but removes none. A tree written again under the same name keeps
    // files that are no longer in the map, so a test that drops a file should use a new name or
    // clear the directory first.
    std::filesystem::path WriteTree(const std::string& theName, const Files& theFiles)
    {
        for (const auto& [path, text] : theFiles)
            myHome.WriteFile(theName + "/" + path, text);
        return myHome / theName;
    }
    // Gives the seeder's errors, an empty list meaning success. The time is a constant so that two
    // seeds of one tree can't differ by the clock. Without theDesigns no built-in designs are
    // seeded, and products that name one are refused.
    std::vector<std::string> Seed(const std::filesystem::path& theContent, const std::string& theRoot,
                                  bool theForce = false, const std::filesystem::path& theDesigns = {})
    {
        return SeedServiceStore({theContent, myHome / theRoot, theForce, 1'700'000'000, theDesigns, {}});
    }
    // The manifest as path -> hex id.
    std::map<std::string, std::string> Manifest(const std::string& theRoot)
    {
        // Splits each line at white space into a path and an id, so it works for trees whose paths
        // have no spaces. A root without a manifest gives an empty map.
        std::map<std::string, std::string> ids;
        std::stringstream lines(ReadAll(myHome / theRoot / "manifest.txt"));
        std::string path, id;
        while (lines >> path >> id)
            ids[path] = id;
        return ids;
    }

    // Belongs to one test: GoogleTest makes a new fixture object for each, so names such as "root"
    // and "content" can be used again in every test.
    cTempHome myHome;
};

// Seeds one tree into two roots and compares their manifests, then opens the first store and reads
// back the folder and an article through the typed lockers.
TEST_F(SeedTest, TheSameTreeGivesTheSameIdsAndTheStoreReadsBack)
{
    const auto content = WriteTree("content", SmallTree());
    ASSERT_EQ(Seed(content, "one"), std::vector<std::string>{});
    ASSERT_EQ(Seed(content, "two"), std::vector<std::string>{});
    const auto ids = Manifest("one");
    EXPECT_EQ(ids, Manifest("two"));
    // One entry for each file of the tree. An id is printed as sixteen hex digits: four of
    // catalog, four of kind and eight of number. For 4101:20000000 that is 1005, 0000 and
    // 01312D00.
    ASSERT_EQ(ids.size(), 5u);
    EXPECT_EQ(ids.at("top"), "1005000000000001");                 // the well-known top folder
    EXPECT_EQ(ids.at("top/20-computing"), "1005000001312D00");     // 4101:20000000
    // An item without an Id line gets its number from its path, so moving or renaming the file
    // gives it another id. The number has to stay inside the range set aside for hashed ones.
    const uint32_t hashed = lsContentTree::HashNumber("top/10-news/20-rail.article");
    EXPECT_GE(hashed, lsContentTree::kFirstHashedNumber);
    EXPECT_LE(hashed, lsContentTree::kLastHashedNumber);
    const zOID rail(hashed, lsContentTree::kHomeCatalog);

    // The lockers below take an id and no store, so this object has to exist before them and
    // outlast them.
    lsServiceStore store(lsServiceStore::StoreDirectory(myHome / "one"));
    {
        zItemLocker top(kSuperFolderzOID);
        auto* folder = top.GetPtrAs<zFolder>();
        ASSERT_NE(folder, nullptr);
        EXPECT_EQ(std::string(folder->GetTitle().View()), "Orvane Central");
        ASSERT_EQ(folder->GetChildList().GetCount(), 2u);
        // Children follow the order of their names in the tree: 10-news is child 0 and
        // 20-computing child 1.
        EXPECT_EQ(folder->GetChildList()[1], zOID(20'000'000u, uint16_t(4101)));
    }
    zItemLocker article(rail);
    auto* item = article.GetPtrAs<zArticle>();
    ASSERT_NE(item, nullptr);
    // The 8 comes from the Class line of the file, and the object read back is still found as an
    // article.
    EXPECT_EQ(item->GetClassID(), 8);
    EXPECT_EQ(std::string(item->GetTitle().View()), "Light Rail");
    EXPECT_EQ(item->GetParentCount(), 1);
    zItemLocker secondary(rail, kSecondaryIndex);
    EXPECT_TRUE(secondary);
    // Numbers made at run time stay above the explicit ones.
    EXPECT_EQ(lsIdCounters::Load(myHome / "one").PeekNext(4101), 20'000'001u);
}

// Each case is a tree with one kind of fault and the exact list of errors expected, which fixes
// their wording, their order and the fact that seeding goes on after the first fault to collect
// the rest.
TEST_F(SeedTest, BadTreesAreRefusedWithEveryErrorsFileAndLine)
{
    // One child more than a folder may hold: 401 articles against a limit of 400. Numbering them
    // from 1000 to 1400 keeps every name at four digits.
    Files full{{"top/folder.txt", "Id: SUPERFOLDER\nTitle: Top\n"}};
    for (int i = 0; i < 401; ++i)
        full["top/" + std::to_string(1000 + i) + ".article"] = "Title: A" + std::to_string(i) + "\n";
    // The tree is well formed, but a title of 5000 characters makes the article's stored part too
    // big. This fault shows up when the item is written out, not when the file is parsed.
    Files large{{"top/folder.txt", "Id: SUPERFOLDER\nTitle: Top\n"},
                {"top/big.article", "Title: " + std::string(5000, 'x') + "\n"}};
    const struct {
        const char* myName;
        Files myFiles;
        std::vector<std::string> myErrors;
    } theCases[] = {
        {"dangling", {{"top/folder.txt", "Id: SUPERFOLDER\nTitle: Top\n"},
                      {"top/a.article", "Title: A\n\nSee\n[[top/gone.article|this]].\n"}},
         {"top/a.article:4: links to \"top/gone.article\", which is not in the tree"}},
        {"keys", {{"top/folder.txt", "Id: SUPERFOLDER\nTitle: Top\nColour: red\n"},
                  {"top/a.article", "Title: A\nDate: yesterday\n"}},
         {"top/folder.txt:3: unknown key \"colour\"", "top/a.article:2: Date is YYYY-MM-DD or YYYY-MM-DD HH:MM"}},
        {"encoding", {{"top/folder.txt", "Id: SUPERFOLDER\nTitle: Top \xE2\x98\x83\n"}},
         {"top/folder.txt:2: column 12: not UTF-8, or a character outside Windows-1252"}},
        {"orphan", {{"top/folder.txt", "Id: SUPERFOLDER\nTitle: Top\n"}, {"loose/a.article", "Title: A\n"}},
         {"loose/a.article: lies in no folder (a directory without folder.txt)"}},
        {"ids", {{"top/folder.txt", "Id: SUPERFOLDER\nTitle: Top\n"}, {"top/a.article", "Title: A\nId: 4101:5\n"},
                 {"top/b.article", "Title: B\nId: 4101:5\n"}, {"top/c.article", "Title: C\nId: nowhere\n"}},
         {"top/b.article:2: has the id of top/a.article; give one of them an explicit Id",
          "top/c.article:2: Id is a well-known name or catalog:number"}},
        {"kind", {{"top/folder.txt", "Id: SUPERFOLDER\nTitle: Top\n"}, {"top/notes.doc", "x"}},
         {"top/notes.doc: no kind of content is named like this"}},
        {"full", full, {"top/folder.txt: holds 401 children; a folder holds at most 400"}},
        {"discussions", {{"top/folder.txt", "Id: SUPERFOLDER\nTitle: Top\n"},
                         {"top/a.note", "Title: A\nFrom: demo\n"},
                         {"top/b.branch/discussion.txt", "Title: B\n"},
                         {"top/c.discussion/discussion.txt", "Title: C\n"},
                         {"top/c.discussion/d.note", "Title: D\n"}},
         {"top/a.note: a note lies in a discussion or a branch",
          "top/b.branch/discussion.txt: a branch lies in a discussion or another branch",
          "top/c.discussion/d.note: has no From"}},
        {"package", {{"top/folder.txt", "Id: SUPERFOLDER\nTitle: Top\n"}, {"files/ok.txt", "ok"},
                     {"top/a.libmsg", "Title: A\nFile: ../top/folder.txt\nFile: none.txt\nFile: ok.txt\n"}},
         {"top/a.libmsg:2: File is a plain file under files/", "top/a.libmsg:3: File is a plain file under files/"}},
        {"large", large, {}},
    };
    for (const auto& theCase : theCases) {
        SCOPED_TRACE(theCase.myName);
        const std::vector<std::string> errors = Seed(WriteTree(theCase.myName, theCase.myFiles), theCase.myName);
        // The message goes on with details of the size, so its beginning is compared and not the
        // whole text. The empty error list in the table is not used for this case.
        if (std::string(theCase.myName) == "large") {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0].rfind("top/big.article: part 0 is ", 0), 0u) << errors[0];
        } else {
            EXPECT_EQ(errors, theCase.myErrors);
        }
        // A refused seed must leave nothing that could be mistaken for a finished one, neither a
        // store nor a manifest.
        EXPECT_FALSE(std::filesystem::exists(lsServiceStore::StoreDirectory(myHome / theCase.myName)));
        EXPECT_FALSE(std::filesystem::exists(myHome / theCase.myName / "manifest.txt"));
    }
}

// A second seed into a root that has a store must be refused unless forced, and a forced one must
// keep what it replaces.
TEST_F(SeedTest, AnotherSeedNeedsForceAndMovesTheOldStoreAside)
{
    const auto content = WriteTree("content", SmallTree());
    ASSERT_EQ(Seed(content, "root"), std::vector<std::string>{});
    const std::string manifest = ReadAll(myHome / "root" / "manifest.txt");
    const std::vector<std::string> refused = Seed(content, "root");
    ASSERT_EQ(refused.size(), 1u);
    // The refusal has to tell the operator how to go on, so the option's name is looked for rather
    // than the full sentence.
    EXPECT_NE(refused[0].find("--force"), std::string::npos);
    ASSERT_EQ(Seed(content, "root", true), std::vector<std::string>{});
    EXPECT_TRUE(std::filesystem::is_directory(myHome / "root" / "previous-1" / "store"));
    EXPECT_EQ(ReadAll(myHome / "root" / "previous-1" / "manifest.txt"), manifest);
    // Both seeds come from the same tree, so the new manifest equals the old one byte for byte. It
    // is the copy under previous-1 that shows the old seed was moved and not overwritten.
    EXPECT_EQ(ReadAll(myHome / "root" / "manifest.txt"), manifest);
}

// The store once went in before the counters and the manifest, so a kill between let a new id
// name a seeded object; with --force a kill after the old store had moved aside left no content,
// and the next seed deleted the complete new one. Killed at each step of a forced re-seed, then
// opened as the service opens it, the root holds one whole seed and the old one stays.
TEST_F(SeedTest, ASeedKilledAtAnyStepLeavesOneWholeSeedAndKeepsTheOldOne)
{
    const auto first = WriteTree("first", SmallTree());
    // The one added article is what makes the two manifests differ. Without it the checks below
    // could not tell which seed a root ended up with.
    Files more = SmallTree();
    more["top/10-news/30-more.article"] = "Title: More\n\nMore news.\n";
    const auto second = WriteTree("second", more);
    ASSERT_EQ(Seed(first, "base"), std::vector<std::string>{});
    // An undisturbed seed of the second tree, made to learn its manifest. A root that has been
    // killed and completed is later compared with this text.
    ASSERT_EQ(Seed(second, "reference"), std::vector<std::string>{});
    const std::string firstManifest = ReadAll(myHome / "base" / "manifest.txt");
    const std::string secondManifest = ReadAll(myHome / "reference" / "manifest.txt");
    ASSERT_NE(firstManifest, secondManifest);
    const std::filesystem::path root = myHome / "root";
    // Kills at step 1, then 2, and so on, without knowing how many steps a seed has. When killAt
    // is past the last step the child runs to its end and reports "done", which stops the loop;
    // steps added later are covered without a change here.
    for (int killAt = 1;; ++killAt) {
        SCOPED_TRACE("killed at step " + std::to_string(killAt));
        // Each round starts from a fresh copy of the finished first seed, so that nothing left by
        // the previous kill can help or disturb this one.
        std::filesystem::remove_all(root);
        std::filesystem::copy(myHome / "base", root, std::filesystem::copy_options::recursive);
        // The seed runs in a child process because SIGKILL can't be caught: raised in the test
        // itself it would end the whole run. It also means that no destructor or cleanup code gets
        // to run, as with a real kill.
        const std::string outcome = RunInChild([&] {
            int steps = 0;
            lsSeedOptions options{second, root, true, 1'700'000'000, {}, {}};
            // Called at each step of the seed; the counter lives in the child and starts at 0 in
            // every round.
            options.myStepHook = [&](std::string_view) {
                if (++steps == killAt)
                    std::raise(SIGKILL);
            };
            // Makes a seed that fails on its own differ from both "killed" and "done", so the
            // ASSERT below reports it instead of counting it as a kill.
            if (!SeedServiceStore(options).empty())
                throw std::runtime_error("the seed failed");
        });
        ASSERT_TRUE(outcome == "killed" || outcome == "done") << outcome;
        // Has to come before the root is read: a kill may leave a complete new seed that is not
        // yet in place. An empty string means there was nothing wrong, whether or not there was
        // something to finish.
        ASSERT_EQ(CompleteInterruptedSeed(root), "");
        const std::string manifest = ReadAll(root / "manifest.txt");
        // Either whole seed is acceptable, the old one if the kill came early and the new one if
        // it came late. A mixture or an empty manifest is not.
        ASSERT_TRUE(manifest == firstManifest || manifest == secondManifest);
        EXPECT_FALSE(std::filesystem::exists(root / "seed.new"));
        if (manifest == secondManifest) {
            // Once the new seed is in place, the old one must be found under previous-1.
            EXPECT_EQ(ReadAll(root / "previous-1" / "manifest.txt"), firstManifest);
        }
        // Every id the manifest names is in the store, and no number the service hands out next
        // can name one of them.
        const lsIdCounters counters = lsIdCounters::Load(root);
        {
            lsServiceStore store(lsServiceStore::StoreDirectory(root));
            for (const auto& [path, hex] : Manifest("root")) {
                SCOPED_TRACE(path);
                // Takes the id apart again: digits 0 to 3 are the catalog and 8 to 15 the number.
                // For 1005000001312D00 that is 0x1005, or 4101, and 0x01312D00, or 20,000,000. The
                // four digits between are the kind and are skipped.
                const zOID id(uint32_t(std::stoul(hex.substr(8), nullptr, 16)), uint16_t(std::stoul(hex.substr(0, 4), nullptr, 16)));
                zItemLocker locker(id);
                EXPECT_NE(locker.GetPtrAs<zItem>(), nullptr);
                // Strictly greater: a next number equal to a seeded one would give a new object
                // the id of an existing one.
                EXPECT_GT(counters.PeekNext(id.GetType()), id.GetFirstHalf());
            }
        }
        // Leaves only after all the checks, so the undisturbed run is held to the same conditions
        // as the killed ones.
        if (outcome == "done")
            break;
    }
}

// A half-finished seed carries a mark that names a directory. This test plants marks with bad
// names and expects completion to refuse them and leave the root as it was.
TEST_F(SeedTest, ACompleteMarkThatNamesNoDirectoryOfTheRootMovesNothing)
{
    const auto content = WriteTree("content", SmallTree());
    ASSERT_EQ(Seed(content, "root"), std::vector<std::string>{});
    const std::string manifest = ReadAll(myHome / "root" / "manifest.txt");
    // One path leads up out of the root, one gets out by way of a plausible first part, one is
    // absolute, and the last is a plain name that must be refused all the same.
    for (const char* mark : {"../outside", "previous-1/../..", "/tmp", "store"}) {
        SCOPED_TRACE(mark);
        // Written again in each pass, so that every mark meets a waiting seed, whatever the pass
        // before did with it. The manifest text "other" would show if the waiting seed were moved
        // into place.
        myHome.WriteFile("root/seed.new/manifest.txt", "other\n");
        myHome.WriteFile("root/seed.new/seed.complete", mark);
        // Here the result must not be empty: it is the reason why completion was refused.
        EXPECT_NE(CompleteInterruptedSeed(myHome / "root"), "");
        EXPECT_EQ(ReadAll(myHome / "root" / "manifest.txt"), manifest);
        EXPECT_FALSE(std::filesystem::exists(myHome / "outside"));
    }
}

// Seeds with the built-in designs and follows one of them from its manifest entry through its
// stored form to the folder that holds it.
TEST_F(SeedTest, TheBuiltInDesignsAreStoredUnderTheirIdsInTheDesignFolder)
{
    const auto content = WriteTree("content", SmallTree());
    ASSERT_EQ(Seed(content, "root", false, BuiltInDesignsDirectory()), std::vector<std::string>{});
    const auto ids = Manifest("root");
    // Design numbers are used directly as object numbers: 0x1009 is catalog 4105 and 0x21 is 33.
    EXPECT_EQ(ids.at("bookdesigns/33.bditem"), "1009000000000021");   // design 33: 4105:33
    EXPECT_EQ(ids.count("bookdesigns/11.bditem"), 0u);                  // no design has that number

    lsServiceStore store(lsServiceStore::StoreDirectory(myHome / "root"));
    zItemLocker design(zBookDesignID(int32_t(33)).GetzOID());
    auto* item = design.GetPtrAs<zBDItem>();
    ASSERT_NE(item, nullptr);
    EXPECT_NE(item->GetFirstLayout(), nullptr);
    // With no products in this tree, the design folder is the one parent. A product that lists a
    // design as legal adds another.
    ASSERT_EQ(item->GetParentCount(), 1);
    zItemLocker folder(item->GetParents().Get(0));
    ASSERT_TRUE(folder.GetPtrAs<zFolder>());
    EXPECT_EQ(std::string(folder.GetPtrAs<zFolder>()->GetTitle().View()), "Book Designs");
}

// The file's name says which design it should be, and its content must agree with that. Each case
// breaks one part of this and expects one error that names the file.
TEST_F(SeedTest, ADesignFileThatIsNotItsDesignIsRefused)
{
    const auto content = WriteTree("content", SmallTree());
    const std::filesystem::path built = BuiltInDesignsDirectory();
    const struct {
        const char* myName;
        const char* myFile;
        std::string myBytes;
        const char* myError;
    } theCases[] = {
        {"garbage", "07.bditem", "\x78\x00\x01\x02", "does not read"},
        {"another design", "07.bditem", ReadAll(built / "08.bditem"), "is not the stored form of design 7"},
        {"no number", "weather.bditem", ReadAll(built / "08.bditem"), "is not named after a design number"},
    };
    for (const auto& theCase : theCases) {
        SCOPED_TRACE(theCase.myName);
        // Two cases use the same file name, so the size of the bytes goes into the directory name
        // as well to keep their design directories and roots apart.
        const std::string root = std::string("root-") + theCase.myFile + "-" + std::to_string(theCase.myBytes.size());
        myHome.WriteFile(root + "-designs/" + theCase.myFile, theCase.myBytes);
        const std::vector<std::string> errors = Seed(content, root, false, myHome / (root + "-designs"));
        ASSERT_EQ(errors.size(), 1u);
        // The file's name and the reason are looked for separately, which leaves the rest of the
        // sentence free to change.
        EXPECT_NE(errors[0].find(theCase.myFile), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(theCase.myError), std::string::npos) << errors[0];
        EXPECT_FALSE(std::filesystem::exists(lsServiceStore::StoreDirectory(myHome / root)));
    }
}

// The data dictionary is seeded although the tree says nothing about it. Its definitions must get
// ids of the service's kind, and the same ones in every seed, since items refer to them.
TEST_F(SeedTest, TheDataDictionaryIsSeededWithPermanentIdsThatRepeat)
{
    const auto content = WriteTree("content", SmallTree());
    std::vector<std::vector<zOID>> definitions;
    for (const char* root : {"one", "two"}) {
        ASSERT_EQ(Seed(content, root), std::vector<std::string>{});
        lsServiceStore store(lsServiceStore::StoreDirectory(myHome / root));
        zItemLocker dictionary(kDDRootzOID);
        auto* folder = dictionary.GetPtrAs<zFolder>();
        ASSERT_NE(folder, nullptr);
        std::vector<zOID> children;
        // Kept in list order, so the comparison at the end covers the order of the definitions as
        // well as their ids.
        for (uint16_t i = 0; i < folder->GetChildList().GetCount(); ++i) {
            const zOID child = folder->GetChildList()[i];
            EXPECT_EQ(child.GetKind(), zOID::kServiceKind);
            EXPECT_TRUE(zItemLocker(child).GetPtrAs<zItemTypeDefinitionFolder>());
            children.push_back(child);
        }
        // Without this the comparison below would also hold for two empty dictionaries.
        EXPECT_FALSE(children.empty());
        definitions.push_back(children);
    }
    EXPECT_EQ(definitions[0], definitions[1]);
}

// Covers an item file with channels and the service's first settings in one tree, then a second
// seed over settings the root already has, and last a tree with faults in both files.
TEST_F(SeedTest, AnItemFileNamesItsChannelsAndServiceTextGivesTheRootsFirstSettings)
{
    Files files = SmallTree();
    // A title that would end its string and name another target, were it not quoted.
    const std::string sly = "Say \"hi\"; ZOIDPROP = TOPZOID; TITLE = \"x\\";
    files["channels.item"] = "Id: CHANNELCHANGERZOID\nTitle: Channel Changer\nDesign: 39\n"
                             "Channel: Orvane Central, top/\nChannel: Computing, top/20-computing\n"
                             "Channel: " + sly + ", top/10-news\n";
    // The text is UTF-8 in the tree and Windows-1252 in the settings: the three-byte dash becomes
    // the single byte 97 and the two-byte accented letter becomes E9.
    files["service.txt"] = "Motd: Welcome to Orvane \xE2\x80\x94 caf\xC3\xA9.\nMinClientVersion: 1.0\nCurrentClientVersion: 1.2\nCatalog: 4200 4101\n";
    ASSERT_EQ(Seed(WriteTree("content", files), "root"), std::vector<std::string>{});
    const lsServiceConfig config = lsServiceConfig::Read(myHome / "root");
    EXPECT_EQ(config.myMotd, "Welcome to Orvane \x97 caf\xE9.");   // as the client reads texts
    // A version is held with its major part in the high byte and its minor part in the low one, so
    // 1.0 is 0x0100 and 1.2 is 0x0102.
    EXPECT_EQ(config.myMinClientVersion, 0x0100);
    EXPECT_EQ(config.myCurrentClientVersion, 0x0102);
    EXPECT_EQ(config.myCatalogOverrides, (std::map<uint16_t, uint16_t>{{4200, 4101}}));
    const zOID computing(20'000'000u, uint16_t(4101));
    const zOID news(lsContentTree::HashNumber("top/10-news"), lsContentTree::kHomeCatalog);
    {
        lsServiceStore store(lsServiceStore::StoreDirectory(myHome / "root"));
        zItemLocker changer(kChannelChangerzOID);
        auto* folder = changer.GetPtrAs<zFolder>();
        ASSERT_NE(folder, nullptr);
        EXPECT_EQ(folder->GetDesignID(), 39);
        // The channel lines become the item's children, one for each line and in the order of the
        // file.
        ASSERT_EQ(folder->GetChildList().GetCount(), 3u);
        EXPECT_EQ(folder->GetChildList()[0], kSuperFolderzOID);
        EXPECT_EQ(folder->GetChildList()[1], computing);
        zItemLocker top(kSuperFolderzOID);
        // No directory stands above "top" in the tree, yet the folder has a parent.
        EXPECT_EQ(top.GetPtrAs<zFolder>()->GetParentCount(), 1);
        // Its design: a button for each line, in their order, and the port on Home Base.
        zItemLocker design(zBookDesignID(39).GetzOID());
        ASSERT_NE(design.GetPtrAs<zBDItem>(), nullptr);
        EXPECT_EQ(design.GetPtrAs<zBDItem>()->GetTitle().Std(), "Channel Changer");
        EXPECT_EQ(DesignTargets(*design.GetPtrAs<zBDItem>(), zVWLinkChannelButton::kViewerType),
                  (std::vector<std::pair<std::string, zOID>>{
                      {"Orvane Central", kSuperFolderzOID}, {"Computing", computing}, {sly, news}}));
        EXPECT_EQ(DesignTargets(*design.GetPtrAs<zBDItem>(), zVWItem::kViewerType),
                  (std::vector<std::pair<std::string, zOID>>{{"", kTopzOID}}));
    }

    // A root's own settings stay when it is seeded again.
    myHome.WriteFile("root/service.ini", "[Service]\nMotd=Ours.\n");
    // Forced, because the root already has a store. The Motd line in service.txt is the same as
    // before, so it would show in the settings if it were applied a second time.
    ASSERT_EQ(Seed(WriteTree("content", files), "root", true), std::vector<std::string>{});
    EXPECT_EQ(lsServiceConfig::Read(myHome / "root").myMotd, "Ours.");

    files["channels.item"] = "Id: CHANNELCHANGERZOID\nTitle: Channels\nDesign: 39\nChannel: Gone, top/90-gone\nClass: 6\n";
    files["service.txt"] = "MinClientVersion: new\nCatalog: 4200\n";
    EXPECT_EQ(Seed(WriteTree("bad", files), "bad"),
              (std::vector<std::string>{"channels.item:5: Class of an item is 67 (a folder)",
                                        "service.txt:1: MinClientVersion is a version such as 1.0",
                                        "service.txt:2: Catalog is \"catalog application-id\""}));
}

// The channel lines and the design they make are checked, each fault reported at its line.
TEST_F(SeedTest, BadChannelLinesAreRefusedWithTheirLines)
{
    std::string thirteen;
    for (int i = 0; i < 13; ++i)
        thirteen += "Channel: News " + std::to_string(i) + ", top/10-news\n";
    const struct {
        std::string myItem;
        std::string myError;
    } cases[] = {
        {"Design: 39\nChannel: Gone, top/90-gone\n", "channels.item:4: Channel is \"title, path\" of an item of the tree"},
        {"Design: 39\nChannel: , top/10-news\n", "channels.item:4: Channel is \"title, path\" of an item of the tree"},
        {"Design: 39\nChannel: top/10-news\n", "channels.item:4: Channel is \"title, path\" of an item of the tree"},
        {"Channel: News, top/10-news\n", "channels.item:3: its channels make a design of its own: Design is its number, 36 or more"},
        {"Design: 33\nChannel: News, top/10-news\n",
         "channels.item:3: its channels make a design of its own: Design is its number, 36 or more"},
        {"Design: 36\nChannel: News, top/10-news\n",
         "channels.item:3: Design 36 is a designs/ file's; the channels' design takes a number of its own"},
        {"Design: 39\nChannel: " + std::string(65, 'n') + ", top/10-news\n",
         "channels.item:4: a channel's title has at most 64 characters"},
        {"Design: 39\n" + thirteen, "channels.item:16: a changer has at most 12 channels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.myItem);
        Files files = SmallTree();
        // Takes design number 36, so that an item asking for 36 collides with a file. The item's
        // other numbers stay clear of it.
        files["designs/36-weather.bdl"] = "Title: Orvane Weather\n\nlayout 1 { VWITEM { TITLE = @TITLE } }\n";
        files["channels.item"] = "Id: CHANNELCHANGERZOID\nTitle: Channels\n" + c.myItem;
        EXPECT_EQ(Seed(WriteTree("bad", files), "bad"), std::vector<std::string>{c.myError});
        // The name "bad" serves as the tree and as the root in every case, so it is cleared before
        // the next one.
        std::filesystem::remove_all(myHome / "bad");
    }
}

// designs/NN-name.bdl compiles into design NN, filed with the service's designs; a product's
// Template line makes that item the definition's fourth child, after its three lists.
TEST_F(SeedTest, ServiceDesignsAndProductTemplatesComeFromTheTree)
{
    Files files = SmallTree();
    // The text after the blank line is the design's source. @TITLE in it is left to the design;
    // the Title line gives the design item its own name.
    files["designs/36-weather.bdl"] = "Title: Orvane Weather\n\nlayout 1 { VWITEM { TITLE = @TITLE } }\n";
    // The product is for item type 6 and has 36 as its one legal design. The Template line refers
    // to the product by title and to the article by path.
    files["products.txt"] = "Product: Orvane Weather, 6, 36\nTemplate: Orvane Weather, top/10-news/20-rail.article\n";
    ASSERT_EQ(Seed(WriteTree("content", files), "root"), std::vector<std::string>{});
    {
        lsServiceStore store(lsServiceStore::StoreDirectory(myHome / "root"));
        const zOID design = zBookDesignID(int32_t(36)).GetzOID();
        zItemLocker locker(design);
        auto* item = locker.GetPtrAs<zBDItem>();
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetTitle().Std(), "Orvane Weather");
        // The service's design folder and the product's legal designs hold it, nothing local.
        std::vector<std::string> parents;
        for (uint16_t at = 0; at < item->GetParentCount(); ++at) {
            // A parent of the local kind would point to something that exists in one program's own
            // store, where a client of the service couldn't find it.
            EXPECT_NE(item->GetParents().Get(at).GetKind(), zOID::kLocalKind);
            zItemLocker folder(item->GetParents().Get(at));
            parents.push_back(folder.GetPtrAs<zFolder>() ? folder.GetPtrAs<zFolder>()->GetTitle().Std() : "?");
        }
        // The list is compared in order: the design folder comes first and the product's legal
        // designs second.
        EXPECT_EQ(parents, (std::vector<std::string>{"Book Designs", "Legal Book Designs"}));

        zOID weather;
        zOID type;
        // Products hang below the definition of their item type, so the search starts at the type
        // of articles and goes through its children by title. If none matches, weather stays a
        // default id and the ASSERT on the definition fails.
        FindItemTypeDefinition(zArticle::kClassID, type);
        zItemLocker typeLocker(type);
        for (const zOID& child : typeLocker.GetPtrAs<zFolder>()->GetChildIDs()) {
            zItemLocker each(child);
            if (each.GetPtrAs<zItem>()->GetTitle().Std() == "Orvane Weather")
                weather = child;
        }
        zItemLocker definition(weather);
        auto* weatherDefinition = definition.GetPtrAs<zItemProductDefinitionFolder>();
        ASSERT_NE(weatherDefinition, nullptr);
        EXPECT_EQ(weatherDefinition->GetChildCount(), 4u);
        EXPECT_EQ(weatherDefinition->GetFourthList(),
                  zOID(lsContentTree::HashNumber("top/10-news/20-rail.article"), lsContentTree::kHomeCatalog));
    }

    // Three files with one fault each: a design number below 36, a key the design compiler doesn't
    // know, and a template for a product that this products.txt doesn't define. The product line
    // itself is good and adds no error.
    Files bad = SmallTree();
    bad["designs/12-old.bdl"] = "Title: Old\n\nlayout 1 { VWITEM { } }\n";
    bad["designs/40-broken.bdl"] = "Title: Broken\n\nlayout 1 { VWITEM { FOO = 1 } }\n";
    bad["products.txt"] = "Product: Orvane Weather, 6\nTemplate: Orvane Sports, top/10-news/20-rail.article\n";
    const std::vector<std::string> errors = Seed(WriteTree("bad", bad), "bad");
    ASSERT_EQ(errors.size(), 3u) << ::testing::PrintToString(errors);
    EXPECT_EQ(errors[0], "designs/12-old.bdl: a service design is named NN-name.bdl, NN 36 or more");
    EXPECT_EQ(errors[1].rfind("designs/40-broken.bdl: does not compile: ", 0), 0u) << errors[1];
    EXPECT_NE(errors[1].find("Line 3; "), std::string::npos) << "the line in the file: " << errors[1];
    EXPECT_EQ(errors[2], "products.txt:2: Template is \"product, path\": a product of this file and an item of the tree");
}

// sections.txt maps a product (the section of the items that carry it) to a design: the client's
// own section table, reading the service's store, finds that design for the article's product.
TEST_F(SeedTest, ASectionLineGivesTheItemsOfItsProductTheSectionsDesign)
{
    Files files = SmallTree();
    files["designs/38-section.bdl"] = "Title: Section\n\nstyle Quote = 302 { FONTSIZE = 13 }\nlayout 1 { VWITEM { TITLE = @TITLE } }\n";
    files["products.txt"] = "Product: Features, 6\nProduct: Columns, 6\n";
    // The second line has no spaces after the colon and the comma, which must read the same as the
    // first.
    files["sections.txt"] = "Section: Features, 38\nSection:Columns,38\n";
    files["top/10-news/10-storms.article"] = "Title: Spring Storms\nProduct: Features\n\nRain all week.\n";
    ASSERT_EQ(Seed(WriteTree("content", files), "root"), std::vector<std::string>{});
    const lsFolderBook book = lsFolderBook::Load(myHome / "root");
    ASSERT_NE(book.Find(zSectionTable::kSourcezOID), nullptr) << "the client can list it";
    lsServiceStore store(lsServiceStore::StoreDirectory(myHome / "root"));
    zOID product;
    {
        zItemLocker article(zOID(lsContentTree::HashNumber("top/10-news/10-storms.article"), lsContentTree::kHomeCatalog));
        ASSERT_NE(article.GetPtrAs<zItem>(), nullptr);
        // The article names its product by title; the seeder has turned that into the id of the
        // product's definition. Copied out so that it can be used after the article's locker is
        // gone.
        product = article.GetPtrAs<zItem>()->GetProduct();
    }
    ASSERT_EQ(product.GetKind(), zOID::kServiceKind);
    {
        // One document holds every pair, linking to the ids a client sees, never temporary ones.
        zItemLocker folder(zSectionTable::kSourcezOID);
        ASSERT_NE(folder.GetPtrAs<zFolder>(), nullptr);
        ASSERT_EQ(folder.GetPtrAs<zFolder>()->GetChildCount(), 1u);
        zItemLocker document(folder.GetPtrAs<zFolder>()->GetChildIDs().front());
        zDocumentSecondary* body = document.GetPtrAs<zDocument>()->OpenSecondary();
        ASSERT_TRUE(body && body->LoadElements());
        std::vector<uint16_t> kinds;
        // Two sections give four links, a product and a design for each, numbered as elements 1 to
        // 4.
        for (uint16_t element = 1; element <= 4; ++element) {
            auto* link = dynamic_cast<const zLinkElement*>(body->FindElement(element));
            ASSERT_NE(link, nullptr) << element;
            kinds.push_back(link->GetTargetzOID()->GetKind());
        }
        // Goes with the OpenSecondary above. It comes after the loop because the links belong to
        // the opened body.
        document.GetPtrAs<zDocument>()->CloseSecondary();
        EXPECT_EQ(kinds, std::vector<uint16_t>(4, uint16_t(zOID::kServiceKind)));
    }
    // Built here, with the service's store open, as it reads its pairs from there. Destroy at the
    // end takes the shared table away again, so that it doesn't outlive this store into another
    // test.
    zSectionTable::Create();
    EXPECT_EQ(zSectionTable::Lookup(product), zBookDesignID(int32_t(38)).GetzOID());
    EXPECT_FALSE(zSectionTable::Get()->IsStale());
    // An id that is no product of the table gives a null id, not some default design.
    EXPECT_TRUE(zSectionTable::Lookup(kSuperFolderzOID).IsNull());
    zSectionTable::Destroy();
}

// Each case is one faulty sections.txt in a tree that is otherwise good: the product Features and
// design 38 exist, so the error can come from the section line alone.
TEST_F(SeedTest, ABadSectionLineIsReportedWithItsFileAndLine)
{
    struct Case {
        const char* mySections;
        const char* myError;
    };
    // The first five share one message because the line can't be taken apart: no number, no title,
    // a design 0, letters after the digits, and a number too large for 32 bits. The later ones
    // read well but name something unknown or already given. Unknown keys are reported in lower
    // case.
    const Case cases[] = {
        {"Section: Features\n", "sections.txt:1: Section is \"product title, design number\""},
        {"Section: , 38\n", "sections.txt:1: Section is \"product title, design number\""},
        {"Section: Features, 0\n", "sections.txt:1: Section is \"product title, design number\""},
        {"Section: Features, 38x\n", "sections.txt:1: Section is \"product title, design number\""},
        {"Section: Features, 99999999999\n", "sections.txt:1: Section is \"product title, design number\""},
        {"Section: Sports, 38\n", "sections.txt:1: Section names the product \"Sports\", which is not in products.txt"},
        {"Section: Features, 38\nSection: Features, 38\n", "sections.txt:2: the section \"Features\" is given twice"},
        {"Section: Features, 99\n", "sections.txt:1: Section names design 99, which is not seeded"},
        {"Sektion: Features, 38\n", "sections.txt:1: unknown key \"sektion\""},
    };
    int attempt = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mySections);
        Files files = SmallTree();
        files["designs/38-section.bdl"] = "Title: Section\n\nstyle Quote = 302 { FONTSIZE = 13 }\nlayout 1 { VWITEM { } }\n";
        files["products.txt"] = "Product: Features, 6\n";
        files["sections.txt"] = c.mySections;
        // A new name for each case, so that no store or file from an earlier case can hide what
        // this one leaves.
        const std::string root = "bad" + std::to_string(++attempt);
        EXPECT_EQ(Seed(WriteTree(root, files), root), std::vector<std::string>{c.myError});
        EXPECT_FALSE(std::filesystem::exists(lsServiceStore::StoreDirectory(myHome / root))) << "nothing is kept";
    }
}

// An article that names a product has no design of its own here, so the lookup of its default has
// to go through the product to the first of its legal designs.
TEST_F(SeedTest, AProductNamedByAnItemGivesItsFirstLegalDesignAsTheDefault)
{
    Files files = SmallTree();
    // Item type 6, then the legal designs in order of preference: 12 comes before 13 and is the
    // expected default. Both are built-in ones, so the seed is given their directory.
    files["products.txt"] = "Product: Orvane Weather, 6, 12, 13\n";
    files["top/10-news/10-storms.article"] = "Title: Spring Storms\nProduct: Orvane Weather\n";
    ASSERT_EQ(Seed(WriteTree("content", files), "root", false, BuiltInDesignsDirectory()), std::vector<std::string>{});
    {
        lsServiceStore store(lsServiceStore::StoreDirectory(myHome / "root"));
        const zOID storms(lsContentTree::HashNumber("top/10-news/10-storms.article"), lsContentTree::kHomeCatalog);
        {
            zItemLocker article(storms);
            ASSERT_TRUE(article);
            EXPECT_EQ(article.GetPtrAs<zItem>()->GetProduct().GetKind(), zOID::kServiceKind);
        }
        zBookDesignID design;
        // The result tells whether a design was found, and the id comes back through the second
        // argument. The article's locker has been released before this call.
        ASSERT_TRUE(GetDefaultDesignID(storms, design));
        EXPECT_EQ(design.GetzOID(), zBookDesignID(int32_t(12)).GetzOID());
    }

    // Three faults in two files. "six" is no item type; Orvane Sports is defined twice and the
    // second line is blamed; the article names a product that no line defines. The manifest of
    // errors follows the order of products.txt first and the article after it.
    files["products.txt"] = "Product: Orvane Weather, six\nProduct: Orvane Sports, 6\nProduct: Orvane Sports, 6\n";
    files["top/10-news/10-storms.article"] = "Title: Spring Storms\nProduct: Orvane Travel\n";
    EXPECT_EQ(Seed(WriteTree("bad", files), "bad"),
              (std::vector<std::string>{"products.txt:1: Product is \"title, item type, legal design, ...\"",
                                        "products.txt:3: the product \"Orvane Sports\" is given twice",
                                        "top/10-news/10-storms.article:2: Product \"Orvane Travel\" is not in products.txt"}));
    // A legal design that is not seeded (no designs given) would be a dangling child.
    files["products.txt"] = "Product: Orvane Weather, 6, 12\n";
    files["top/10-news/10-storms.article"] = "Title: Spring Storms\n";
    // The same kind of product line as in the good tree, but seeded without the designs directory,
    // so number 12 leads nowhere. The id in the middle of the message is skipped; its beginning
    // and its reason are checked.
    const std::vector<std::string> dangling = Seed(WriteTree("dangling", files), "dangling");
    ASSERT_EQ(dangling.size(), 1u);
    EXPECT_EQ(dangling[0].rfind("products.txt:1: names ", 0), 0u) << dangling[0];
    EXPECT_NE(dangling[0].find("which is not seeded"), std::string::npos) << dangling[0];
}

} // namespace

namespace {

// The text of the root element of theDocument's body, read back from the store.
std::string ContentOf(zElement* theElement)
{
    // The cast also covers a null element, which gives a null pointer and so ends in "<no
    // content>". Callers can pass the result of FindElement without checking it.
    auto* bob = dynamic_cast<zBOBElement*>(theElement);
    cStream* stream = bob ? bob->GetContentReader(nullptr, 0) : nullptr;
    std::string bytes = stream ? std::string(stream->GetLength(), '\0') : "<no content>";
    uint32_t count = uint32_t(bytes.size());
    // The stream is tested again because the placeholder text has a length too: without a stream,
    // count is not 0. An element with empty content is not read at all and gives "".
    if (stream && count > 0) {
        stream->Seek(0);
        stream->Read(bytes.data(), count);
    }
    return bytes;
}

// The characters of theDocument's body as its root shows them: a root text as it is; a text
// aggregate's text with each object character replaced by "[link text]" of the link element that
// the object's run names there (a picture by its size), a named style's run as {N:text} and a
// paragraph of a named style led by <N>.
std::string RootTextOf(const zOID& theDocument)
{
    // Faults come back as texts in angle brackets, such as "<no body>", so a failed comparison
    // says which step went wrong instead of ending the test inside a helper.
    zItemLocker locker(theDocument);
    auto* document = locker.GetPtrAs<zDocument>();
    if (!document)
        return "<no document>";
    // Matched by the CloseSecondary at the end, which runs whenever a body was opened, even if its
    // elements didn't load.
    zDocumentSecondary* body = document->OpenSecondary();
    std::string text = "<no body>";
    if (body && body->LoadElements()) {
        zElement* root = body->FindElement(body->GetRootElement());
        if (dynamic_cast<zTextElement*>(root)) {
            text = ContentOf(root);
        } else if (auto* aggregate = dynamic_cast<zTextAggregateElement*>(root)) {
            // A text aggregate is stored in two parts: the characters are in an element of their
            // own, and the aggregate's content holds the paragraphs and runs that style them.
            const std::string characters = ContentOf(body->FindElement(aggregate->GetTextElementId()));
            const std::string runs = ContentOf(aggregate);
            zParagraphStyling paragraphDefault;
            zTextStyling textDefault;
            zStylingSet set;
            zParagraphList paragraphs;
            // Reads straight from the bytes of runs, so that string must stay unchanged until
            // ReadLinearText is done.
            zDecompressor source(reinterpret_cast<const uint8_t*>(runs.data()), uint32_t(runs.size()), 0);
            ReadLinearText(source, paragraphs, set, false, &paragraphDefault, &textDefault);
            // Run by run: an object as its element shows, a named style's characters as {N:...},
            // a paragraph of a named style begins with <N>.
            text.clear();
            // Where the current paragraph starts in characters. A run's myStart counts from its
            // paragraph: with paragraphs of 8 and 5 characters, a run at 2 in the second one
            // begins at 10.
            size_t at = 0;
            for (const auto& paragraph : paragraphs) {
                auto& styled = static_cast<zStyledParagraph&>(*paragraph);
                if (const uint16_t style = styled.GetParagraphStyling()->GetStyleId(); style != 0)
                    text += "<" + std::to_string(style) + ">";
                for (size_t i = 0; i < styled.GetRunCount(); ++i) {
                    const zRun& run = *styled.GetRun(i);
                    // The start is held to the length of the text because substr throws if it lies
                    // beyond the end. Runs that reach past the characters then show as missing
                    // text in the comparison.
                    const std::string chars = characters.substr(std::min(characters.size(), at + run.myStart), run.myLength);
                    if (run.IsEmbedded()) {
                        // The run carries the number of an element, and that element decides what
                        // is shown. A number that leads to neither a picture nor a link becomes
                        // "<no link>".
                        zElement* object = body->FindElement(static_cast<zEmbeddedStyling*>(run.GetStyling())->GetObjectIndex());
                        if (auto* picture = dynamic_cast<zMetafileElement*>(object))
                            text += "<picture of " + std::to_string(ContentOf(picture).size()) + " bytes>";
                        else if (auto* link = dynamic_cast<zLinkElement*>(object))
                            text += "[" + std::string(link->GetLinkText()->View()) + "]";
                        else
                            text += "<no link>";
                    } else if (const uint16_t style = run.GetTextStyling()->GetStyleId(); style != 0) {
                        text += "{" + std::to_string(style) + ":" + chars + "}";
                    } else {
                        text += chars;
                    }
                }
                // Moves on by the paragraph's own length, its closing \r included, and not by what
                // was added to text, which has the extra marks.
                at += paragraph->myLength;
            }
            paragraphs.clear();
        } else {
            text = "<no root text>";
        }
    }
    if (body)
        document->CloseSecondary();
    return text;
}

TEST_F(SeedTest, AnArticlesBodyIsItsRootTextAndAFoldersSettingsGoToItsFlagsAndSecondary)
{
    Files files = SmallTree();
    // UploadFolder is given by the name of a folder directly below this one, so 30-uploads stands
    // for top/10-news/30-uploads.
    files["top/10-news/folder.txt"] = "Title: News\nFlags: topic, modifiable\nUploadFolder: 30-uploads\nDaysBeforeDiscard: 30\n";
    files["top/10-news/30-uploads/folder.txt"] = "Title: Uploads\nAccess: contribute\n";
    files["top/10-news/25-brief.article"] = "Title: Brief\n\n \n";
    // The body has leading spaces, a line break within a sentence and several blank lines in a
    // row. The expected text shows the rules: spaces at the start go, a single break becomes a
    // space, and any number of blank lines is one paragraph end.
    files["top/10-news/10-storms.article"] = "Title: Caf\xC3\xA9 Storms\nAuthor: Jos\xC3\xA9\nCopyright: \xC2\xA9 2026 Orvane\n\n  Rain\nat night, see [[top/10-news/20-rail.article|the rail]].\n\n\n"
                                             "Caf\xC3\xA9 closed.\n";
    ASSERT_EQ(Seed(WriteTree("content", files), "root"), std::vector<std::string>{});
    {
        lsServiceStore store(lsServiceStore::StoreDirectory(myHome / "root"));
        const zOID storms(lsContentTree::HashNumber("top/10-news/10-storms.article"), lsContentTree::kHomeCatalog);
        // Paragraphs on lines of their own, the link standing in the text, everything in Windows-1252.
        EXPECT_EQ(RootTextOf(storms), "Rain at night, see [the rail].\rCaf\xE9 closed.\r");
        {
            zItemLocker article(storms);
            ASSERT_TRUE(article.GetPtrAs<zArticle>());
            EXPECT_EQ(std::string(article.GetPtrAs<zArticle>()->GetTitle().View()), "Caf\xE9 Storms");
            EXPECT_EQ(std::string(article.GetPtrAs<zArticle>()->GetAuthor()->View()), "Jos\xE9");
            zItemLocker body(storms, kSecondaryIndex);
            ASSERT_TRUE(body.GetPtrAs<zArticleSecondary>());
            EXPECT_EQ(std::string(body.GetPtrAs<zArticleSecondary>()->GetCopyright()->View()), "\xA9 2026 Orvane");
        }
        // An article without body text has no body pod.
        const zOID brief(lsContentTree::HashNumber("top/10-news/25-brief.article"), lsContentTree::kHomeCatalog);
        // Checks that the article itself is stored, so that the missing body part below can't be
        // explained by a missing article.
        ASSERT_TRUE(brief.IsInStore(kPrimaryIndex));
        EXPECT_FALSE(brief.IsInStore(zBOBElement::kBodyPart));

        const zOID news(lsContentTree::HashNumber("top/10-news"), lsContentTree::kHomeCatalog);
        zItemLocker folder(news);
        auto* typed = folder.GetPtrAs<zFolder>();
        ASSERT_NE(typed, nullptr);
        EXPECT_TRUE(typed->IsTopicFolder());
        EXPECT_TRUE(typed->IsModifiable());
        EXPECT_TRUE(typed->ContainsUploadFolder());
        EXPECT_FALSE(typed->IsChildlistless());
        zItemLocker secondary(news, kSecondaryIndex);
        auto* properties = secondary.GetPtrAs<zItemSecondary>();
        ASSERT_NE(properties, nullptr);
        // The property is read as a pointer and may be null if the folder has none or it holds
        // another type, so it is tested before the comparison.
        const zOID* upload = properties->GetProperty(aidUploadFolder).GetPointer<const zOID>();
        ASSERT_NE(upload, nullptr);
        EXPECT_EQ(*upload, zOID(lsContentTree::HashNumber("top/10-news/30-uploads"), lsContentTree::kHomeCatalog));
        EXPECT_EQ(properties->GetProperty(aidDefaultDiscard).GetULong(), 30u);
    }

    // Three faults in one file, one on each line after the title. All are reported, each with its
    // own line.
    files["top/10-news/folder.txt"] = "Title: News\nFlags: topic, colourful\nUploadFolder: 40-nowhere\nDaysBeforeDiscard: soon\n";
    EXPECT_EQ(Seed(WriteTree("bad", files), "bad"),
              (std::vector<std::string>{"top/10-news/folder.txt:2: Flags are topic, upload, modifiable or childlistless",
                                        "top/10-news/folder.txt:3: UploadFolder names no folder of the tree",
                                        "top/10-news/folder.txt:4: DaysBeforeDiscard is a number up to 32767"}));
}

// Covers two kinds of files that become documents with designs of their own: highlights, whose
// links are also kept as a list, and infobases, which are stored as plain articles.
TEST_F(SeedTest, HighlightsLinkTheItemsTheirBodyNamesInOrderAndInfobasesAreArticlesOfTheirDesign)
{
    Files files = SmallTree();
    files["top/06-guide.infobase"] = "Title: Guide\nAuthor: Staff\n\nSection one.\n";
    files["top/07-own.infobase"] = "Title: Own\nDesign: 17\n";
    files["top/05-today.highlights"] = "Title: Today\n\nStorms: [[top/10-news/10-storms.article|Spring Storms]], and\n"
                                       "[[top/10-news/20-rail.article|Light Rail \xC3\xA0 la carte]] [[top/10-news|all news]].\n";
    // A link to what is no item (a member) refuses the seed.
    Files bad = files;
    // The member file makes the link's path one that exists in the tree. The refusal is then about
    // what it leads to and not about a missing file.
    bad["members/demo.member"] = "Name: demo\nPassword: secret\n";
    bad["top/05-today.highlights"] = "Title: Today\n\n[[members/demo.member|Demo]]\n";
    EXPECT_EQ(Seed(WriteTree("bad", bad), "bad"),
              std::vector<std::string>{"top/05-today.highlights: links to \"members/demo.member\", which is no item"});
    ASSERT_EQ(Seed(WriteTree("content", files), "root"), std::vector<std::string>{});
    lsServiceStore store(lsServiceStore::StoreDirectory(myHome / "root"));
    const zOID today(lsContentTree::HashNumber("top/05-today.highlights"), lsContentTree::kHomeCatalog);
    {
        zItemLocker locker(today);
        auto* highlights = locker.GetPtrAs<zHighlightsDocument>();
        ASSERT_NE(highlights, nullptr);
        EXPECT_EQ(highlights->GetClassID(), zHighlightsDocument::kClassID);
        EXPECT_EQ(highlights->GetDesignID(), zHighlightsDocument::kDesign);
        EXPECT_TRUE(highlights->IsDynamic());
        EXPECT_EQ(highlights->GetParentCount(), 1);
    }
    // The two lines of the body have become one paragraph, joined by a space, with the links in
    // place and the accented letter in Windows-1252.
    EXPECT_EQ(RootTextOf(today), "Storms: [Spring Storms], and [Light Rail \xE0 la carte] [all news].\r");
    // An infobase is an article with the infobase design, unless it names its own.
    for (const auto& [path, design] : {std::pair("top/06-guide.infobase", 16), std::pair("top/07-own.infobase", 17)}) {
        zItemLocker infobase(zOID(lsContentTree::HashNumber(path), lsContentTree::kHomeCatalog));
        ASSERT_TRUE(infobase.GetPtrAs<zArticle>()) << path;
        EXPECT_EQ(infobase.GetPtrAs<zArticle>()->GetDesignID(), design) << path;
    }
    zItemLocker secondary(today, kSecondaryIndex);
    auto* body = secondary.GetPtrAs<zHighlightsDocumentSecondary>();
    ASSERT_NE(body, nullptr);
    const struct {
        const char* myPath;
        const char* myText;
    } theLinks[] = {{"top/10-news/10-storms.article", "Spring Storms"},
                    {"top/10-news/20-rail.article", "Light Rail \xE0 la carte"},
                    {"top/10-news", "all news"}};
    // The list holds each link of the body once, in the order of the text. The last one leads to a
    // folder, which is allowed since a folder is an item.
    ASSERT_EQ(body->GetLinks().GetCount(), std::size(theLinks));
    for (size_t i = 0; i < std::size(theLinks); ++i) {
        SCOPED_TRACE(theLinks[i].myPath);
        const zLinkElement* link = body->GetLinks().Get(uint16_t(i));
        EXPECT_EQ(*link->GetTargetzOID(), zOID(lsContentTree::HashNumber(theLinks[i].myPath), lsContentTree::kHomeCatalog));
        EXPECT_EQ(std::string(link->GetLinkText()->View()), theLinks[i].myText);
    }
}

// A picture file is hexadecimal text. The test seeds one, shows it in another article, and then
// tries one wrong reference and three bad bodies.
TEST_F(SeedTest, APictureIsAnArticleOfTheLogoDesignWhoseRootIsAMetafileOfItsBytes)
{
    Files files = SmallTree();
    // Mixes upper and lower case, comments on a line of their own and after bytes, and uneven
    // spaces. What remains is 08 0A 00 0B 00 06, the six bytes 8, 10, 0, 11, 0 and 6 expected
    // below.
    files["top/10-news/30-logo.picture"] = "Title: Logo\n\n# a picture of 10 x 11\n08 0A 00   # the version and width\n 0b 00 06\n";
    ASSERT_EQ(Seed(WriteTree("content", files), "root"), std::vector<std::string>{});
    {
        lsServiceStore store(lsServiceStore::StoreDirectory(myHome / "root"));
        const zOID logo(lsContentTree::HashNumber("top/10-news/30-logo.picture"), lsContentTree::kHomeCatalog);
        zItemLocker locker(logo);
        auto* article = locker.GetPtrAs<zArticle>();
        ASSERT_NE(article, nullptr);
        EXPECT_EQ(article->GetDesignID(), 32);
        zDocumentSecondary* body = article->OpenSecondary();
        ASSERT_NE(body, nullptr);
        // The elements have to be loaded before the root can be looked up among them.
        ASSERT_TRUE(body->LoadElements());
        auto* picture = dynamic_cast<zMetafileElement*>(body->FindElement(body->GetRootElement()));
        ASSERT_NE(picture, nullptr);
        cStream* content = picture->GetContentReader(nullptr, 0);
        ASSERT_NE(content, nullptr);
        // Sized from the stream, so a picture with too many or too few bytes fails the comparison
        // below.
        std::vector<uint8_t> bytes(content->GetLength());
        uint32_t count = uint32_t(bytes.size());
        content->Read(bytes.data(), count);
        EXPECT_EQ(bytes, (std::vector<uint8_t>{8, 10, 0, 11, 0, 6}));
        article->CloseSecondary();
    }
    // Shown in an article's text, the picture stands where it is named, as a metafile element of
    // its bytes beside the links.
    files["top/10-news/40-weather.article"] = "Title: Weather\n\nThe logo [[picture:top/10-news/30-logo.picture]] and "
                                             "[[top/10-news/30-logo.picture|its page]].\n";
    ASSERT_EQ(Seed(WriteTree("text", files), "text"), std::vector<std::string>{});
    {
        lsServiceStore store(lsServiceStore::StoreDirectory(myHome / "text"));
        const zOID weather(lsContentTree::HashNumber("top/10-news/40-weather.article"), lsContentTree::kHomeCatalog);
        EXPECT_EQ(RootTextOf(weather), "The logo <picture of 6 bytes> and [its page].\r");
    }
    files.erase("top/10-news/40-weather.article");
    // A picture: link must lead to a picture file. An article is an item and could be linked to,
    // but it has no picture to show.
    files["top/10-news/50-wrong.article"] = "Title: Wrong\n\nSee [[picture:top/10-news/20-rail.article]].\n";
    EXPECT_EQ(Seed(WriteTree("wrong", files), "wrong"),
              std::vector<std::string>{"top/10-news/50-wrong.article: shows \"top/10-news/20-rail.article\", which is no picture"});
    files.erase("top/10-news/50-wrong.article");

    int attempt = 0;
    // An odd number of digits, digits that are not hexadecimal, and a body with nothing left once
    // its comment is removed. All three get the same message, and it has no line number.
    for (const char* bad : {"Title: Logo\n\n08 0A 0\n", "Title: Logo\n\n08 0A zz\n", "Title: Logo\n\n# nothing\n"}) {
        SCOPED_TRACE(bad);
        files["top/10-news/30-logo.picture"] = bad;
        const std::string root = "bad" + std::to_string(++attempt);
        EXPECT_EQ(Seed(WriteTree(root, files), root),
                  std::vector<std::string>{"top/10-news/30-logo.picture: a picture's body is its bytes in hexadecimal, two digits each"});
    }
}

// Seeds an article for each case and reads its styled text back through RootTextOf, whose marks
// stand in the expected strings: {N:text} for a run and <N> before a paragraph.
TEST_F(SeedTest, NamedStyleRunsAndSectionsAreStoredAsTheEditorsStylesMenuLeavesThem)
{
    Files files = SmallTree();
    struct Case {
        const char* myBody;
        const char* myStored;
    };
    // In the second case the section's paragraphs are led by <301>, and their characters carry 301
    // too, except for the run in 300 and the link. The paragraph end \r belongs to the styled
    // characters, so it stands inside the braces. After [[section:end]] the text has no marks
    // again.
    const Case cases[] = {
        // A run within a paragraph; the rest keeps the text's own styling.
        {"Hail [[style:300|three inches]] wide.\n", "Hail {300:three inches} wide.\r"},
        // A section's paragraphs take the style as paragraphs and as characters, a run in it its own,
        // and a link stays an object of the section's text.
        {"Before.\n\n[[section:301]]\nQuoted [[style:300|loud]] words,\nsee [[top/10-news/20-rail.article|the rail]].\n\n"
         "Second.\n[[section:end]]\nAfter \xC3\xA0.\n",
         "Before.\r<301>{301:Quoted }{300:loud}{301: words, see }[the rail]{301:.\r}<301>{301:Second.\r}After \xE0.\r"},
        // A run after a link in the same line lands on its own words.
        {"[[top/10-news/20-rail.article|Rail]] and [[style:544|storms]].\n", "[Rail] and {544:storms}.\r"},
        // A section that ends the body needs no paragraph after it.
        {"[[section:300]]\nOnly.\n[[section:end]]\n", "<300>{300:Only.\r}"},
    };
    // Counts on through both loops, so each case has a tree and a root of its own and none finds
    // the store of the one before.
    int attempt = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.myBody);
        files["top/10-news/40-styled.article"] = std::string("Title: Styled\n\n") + c.myBody;
        const std::string root = "styled" + std::to_string(++attempt);
        ASSERT_EQ(Seed(WriteTree(root, files), root), std::vector<std::string>{});
        lsServiceStore store(lsServiceStore::StoreDirectory(myHome / root));
        EXPECT_EQ(RootTextOf(zOID(lsContentTree::HashNumber("top/10-news/40-styled.article"), lsContentTree::kHomeCatalog)),
                  c.myStored);
    }

    const Case bad[] = {
        {"A [[style:299|low]] one.\n", "top/10-news/40-styled.article:3: a named style is [[style:N|text]], N from 300 to 544"},
        {"A [[style:300]] one.\n", "top/10-news/40-styled.article:3: a named style is [[style:N|text]], N from 300 to 544"},
        {"A [[style:3000000000000|x]].\n", "top/10-news/40-styled.article:3: a named style is [[style:N|text]], N from 300 to 544"},
        {"[[section:300]] and text\n",
         "top/10-news/40-styled.article:3: a section is [[section:N]] alone on its line, N from 300 to 544"},
        {"[[section:end]]\n", "top/10-news/40-styled.article:3: [[section:end]] ends no section"},
        {"[[section:300]]\nText.\n", "top/10-news/40-styled.article:3: the section has no [[section:end]]"},
        {"[[section:300]]\n[[section:301]]\n[[section:end]]\n",
         "top/10-news/40-styled.article:4: a section lies in the section of line 3; end that one first with [[section:end]]"},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.myBody);
        files["top/10-news/40-styled.article"] = std::string("Title: Styled\n\n") + c.myBody;
        const std::string root = "bad" + std::to_string(++attempt);
        EXPECT_EQ(Seed(WriteTree(root, files), root), std::vector<std::string>{c.myStored});
    }
}

// A member file may give its password as plain text or as a ready digest. Either way the member
// can log in, and the table written to the root holds no plain text.
TEST_F(SeedTest, AMemberGivesAPasswordOrAnArgon2idDigestAndOnlyADigestIsKept)
{
    const std::optional<std::string> digest = lsMemberTable::MakeDigest("secret-2");
    ASSERT_TRUE(digest);
    Files files = SmallTree();
    files["members/demo.member"] = "Name: demo\nPassword: secret-1\n";
    // Made at run time from MakeDigest, so the file's digest is one that the table itself accepts.
    files["members/host.member"] = "Name: host\nPasswordDigest: " + *digest + "\nEditor: yes\n";
    ASSERT_EQ(Seed(WriteTree("content", files), "root"), std::vector<std::string>{});
    const lsMemberTable members = lsMemberTable::Load(myHome / "root");
    EXPECT_EQ(members.Verify("demo", "secret-1"), lsMemberTable::Check::Good);
    EXPECT_EQ(members.Verify("host", "secret-2"), lsMemberTable::Check::Good);
    // The other member's password must not work, which shows that each digest stays with its own
    // name.
    EXPECT_EQ(members.Verify("host", "secret-1"), lsMemberTable::Check::WrongNameOrPassword);
    ASSERT_TRUE(members.Find("host"));
    EXPECT_TRUE(members.Find("host")->myIsEditor);
    // Searches the file as written and not the loaded table, since it is the text on disk that
    // must not contain the password.
    EXPECT_EQ(ReadAll(myHome / "root" / "members.txt").find("secret-1"), std::string::npos);

    files["members/demo.member"] = "Name: demo\nPassword: secret-1\nPasswordDigest: " + *digest + "\n";
    files["members/host.member"] = "Name: host\nPasswordDigest: $argon2id$v=19$m=65536,t=2,p=1$short\n";
    files["members/none.member"] = "Name: none\n";
    EXPECT_EQ(Seed(WriteTree("bad", files), "bad"),
              (std::vector<std::string>{"members/demo.member:3: gives either a Password or a PasswordDigest",
                                        "members/host.member:2: the member's name is not acceptable or PasswordDigest is no Argon2id digest",
                                        "members/none.member:1: gives either a Password or a PasswordDigest"}));
}

// Seeds the sample tree that comes with the program, with its path built into the test, and checks
// the parts that other features rely on. Changing the sample content may mean changing the
// expected values here.
TEST_F(SeedTest, TheSampleContentSeedsAndItsMembersLogIn)
{
    ASSERT_EQ(Seed(ORVANE_SAMPLE_CONTENT, "root", false, BuiltInDesignsDirectory()), std::vector<std::string>{});
    const auto ids = Manifest("root");
    EXPECT_EQ(ids.at("top"), "1005000000000001");
    EXPECT_EQ(ids.at("production"), "1005000000000017");   // PRODUCTIONAREAFOLDER, 4101:23
    EXPECT_EQ(ids.at("searches"), "1005000000000013");     // SERFFOLDER, 4101:19
    // Loaded from the root's files and not from the store, so this and the checks on folder access
    // and settings don't need the store to be open.
    const lsMemberTable members = lsMemberTable::Load(myHome / "root");
    EXPECT_EQ(members.Verify("demo", "orvane"), lsMemberTable::Check::Good);
    EXPECT_EQ(members.Verify("second", "orvane2"), lsMemberTable::Check::Good);
    EXPECT_EQ(members.Verify("host", "orvanehost"), lsMemberTable::Check::Good);
    const lsFolderBook book = lsFolderBook::Load(myHome / "root");
    const lsFolderBook::Folder* production = book.Find(zOID(23u, uint16_t(4101)));
    ASSERT_NE(production, nullptr);
    EXPECT_EQ(production->myAccess, lsFolderBook::Access::Editors);
    EXPECT_EQ(lsServiceConfig::Read(myHome / "root").myMotd, "Welcome to Orvane.");

    lsServiceStore store(lsServiceStore::StoreDirectory(myHome / "root"));
    zItemLocker changer(kChannelChangerzOID);
    ASSERT_TRUE(changer.GetPtrAs<zFolder>());
    const zSimplezOIDList& channels = changer.GetPtrAs<zFolder>()->GetChildList();
    // Checked before channels[0] is read, and with ASSERT, so a shorter list ends the test and is
    // not indexed.
    ASSERT_EQ(channels.GetCount(), 4u);
    EXPECT_EQ(channels[0], kSuperFolderzOID);
    zItemLocker top(kSuperFolderzOID);
    EXPECT_EQ(std::string(top.GetPtrAs<zFolder>()->GetTitle().View()), "Orvane Central");
    // The feature shows its named styles: a run, and a section of two paragraphs with a link.
    const zOID feature(lsContentTree::HashNumber("top/10-news/50-storm-chasers.article"), lsContentTree::kHomeCatalog);
    // Written in the notation of RootTextOf. The link in the section's first paragraph splits its
    // characters into two runs of style 301, one before it and one with just the full stop and the
    // paragraph end.
    EXPECT_EQ(RootTextOf(feature),
              "They drove four hundred miles in a day and saw {300:three tornadoes} before dark.\r"
              "<301>{301:What the chasers carry: a radio, two cameras, a paper map and the }[morning's storm report]{301:.\r}"
              "<301>{301:Never chase alone.\r}By midnight the front had passed, and {302:the plains were quiet again}.\r");
    zItemLocker design(zBookDesignID(37).GetzOID());
    ASSERT_TRUE(design.GetPtrAs<zBDItem>());
    for (const uint32_t style : {300u, 301u})
        EXPECT_NE(design.GetPtrAs<zBDItem>()->FindStyle(style), nullptr) << style;
    // Its style 302 is its section's: design 37 lacks it, the Orvane Features section's design has it.
    EXPECT_EQ(design.GetPtrAs<zBDItem>()->FindStyle(302u), nullptr);
    zOID product;
    {
        zItemLocker article(feature);
        product = article.GetPtrAs<zItem>()->GetProduct();
    }
    // The table is created, asked once and destroyed. The id was copied out, so the checks after
    // Destroy don't depend on the table.
    zSectionTable::Create();
    const zOID section = zSectionTable::Lookup(product);
    zSectionTable::Destroy();
    // The article's text uses style 302, which its own design lacks. It is the lookup through its
    // product that leads to design 38, where the style is found.
    EXPECT_EQ(section, zBookDesignID(38).GetzOID());
    zItemLocker sectionDesign(section);
    ASSERT_TRUE(sectionDesign.GetPtrAs<zBDItem>());
    EXPECT_NE(sectionDesign.GetPtrAs<zBDItem>()->FindStyle(302u), nullptr);
}

// A member's seeded mail is in its mailbox, delivered before the mailbox's log begins, with its
// attached files as pods of the message.
TEST_F(SeedTest, TheSampleMailIsInEachMembersMailboxWithItsAttachment)
{
    ASSERT_EQ(Seed(ORVANE_SAMPLE_CONTENT, "root", false, BuiltInDesignsDirectory()), std::vector<std::string>{});
    // Gives the access of each mailbox and the log that goes with it, neither of which is read
    // from the folder object in the store.
    const lsFolderBook book = lsFolderBook::Load(myHome / "root");
    lsServiceStore store(lsServiceStore::StoreDirectory(myHome / "root"));
    std::map<std::string, std::vector<std::string>> titles;
    for (const char* member : {"demo", "second", "host"}) {
        zItemLocker mailbox(lsMailService::MailboxOf(member));
        auto* folder = mailbox.GetPtrAs<zFolder>();
        // A member without seeded mail may have no mailbox. It then has no entry in titles, and
        // the comparison at the end decides who should have one: host is not in the expected map.
        if (!folder)
            continue;
        ASSERT_NE(book.Find(folder->GetzOID()), nullptr);
        EXPECT_EQ(book.Find(folder->GetzOID())->myAccess, lsFolderBook::Access::Editors);
        EXPECT_TRUE(book.Find(folder->GetzOID())->myLog.empty());
        for (const zOID& id : folder->GetChildIDs()) {
            zItemLocker locker(id);
            auto* message = locker.GetPtrAs<zMailMsg>();
            ASSERT_NE(message, nullptr);
            EXPECT_EQ(id.GetType(), zMailMsg::kMailCatalog);
            // Title and sender are joined into one string, so that the comparison covers both and
            // a failure prints them together.
            titles[member].push_back(message->GetTitle().Std() + " / " + message->GetFromAddress().GetAddress().Std());
            if (message->GetTitle().View() == "Re: User group meeting") {
                EXPECT_EQ(message->GetFromAddress().GetType(), 2);
                // Tests one bit of the mask of parts present under the message's id. For 0x0800
                // that is bit 11.
                EXPECT_NE(lsItemPods::PresentExtents(id) & 0x0800, 0) << "the agenda is a file pod of the message";
                EXPECT_TRUE(lsItemPods::AreHeldFlagsNormal(id));
            }
        }
    }
    // Compares the whole map, so a message too many, one in the wrong mailbox or a changed order
    // fails as well as a missing one.
    EXPECT_EQ(titles, (std::map<std::string, std::vector<std::string>>{
                          {"demo", {"Welcome to Orvane / host", "Re: User group meeting / reader@example.org"}},
                          {"second", {"Lunch on Friday? / demo"}},
                      }));
}

// Each case puts one mail file into a tree with a single member, demo, and expects one error.
// Where a line is at fault its number is given; where a line is missing there is none, as with
// "sender" against "no sender".
TEST_F(SeedTest, MailIsRefusedUnlessItIsAMembersFromAMemberOrGatewayWithItsFilesInTheTree)
{
    const struct {
        const char* myName;
        const char* myPath;
        const char* myText;
        const char* myError;
    } theCases[] = {
        {"no member", "mail/nobody/1.mail", "Title: A\nFrom: demo\n",
         "mail/nobody/1.mail: mail lies in mail/<member>/ of a member of members/"},
        {"too deep", "mail/demo/old/1.mail", "Title: A\nFrom: demo\n",
         "mail/demo/old/1.mail: mail lies in mail/<member>/ of a member of members/"},
        {"sender", "mail/demo/1.mail", "Title: A\nFrom: stranger\n", "mail/demo/1.mail:2: From is a member or a gateway address"},
        {"no sender", "mail/demo/1.mail", "Title: A\n", "mail/demo/1.mail: From is a member or a gateway address"},
        {"recipient", "mail/demo/1.mail", "Title: A\nFrom: demo\nCc: ghost\n",
         "mail/demo/1.mail:3: \"ghost\" is neither a member nor a gateway address"},
        {"leaves the tree", "mail/demo/1.mail", "Title: A\nFrom: demo\nAttach: files/../../secret.txt\n",
         "mail/demo/1.mail:3: Attach names no file under files/"},
        {"outside files", "mail/demo/1.mail", "Title: A\nFrom: demo\nAttach: members/demo.member\n",
         "mail/demo/1.mail:3: Attach names no file under files/"},
        {"missing file", "mail/demo/1.mail", "Title: A\nFrom: demo\nAttach: files/gone.txt\n",
         "mail/demo/1.mail:3: Attach names no file under files/"},
        {"no title", "mail/demo/1.mail", "From: demo\n", "mail/demo/1.mail: has no Title"},
    };
    for (const auto& theCase : theCases) {
        SCOPED_TRACE(theCase.myName);
        Files files = SmallTree();
        files["members/demo.member"] = "Password: secret-1\n";
        files[theCase.myPath] = theCase.myText;
        // The case's position in the array, found by subtracting addresses, gives directory names
        // from mail-0 upward. The loop variable must stay a reference for this: a copy would not
        // lie in the array.
        const std::string name = std::string("mail-") + std::to_string(&theCase - theCases);
        EXPECT_EQ(Seed(WriteTree(name, files), name), std::vector<std::string>{theCase.myError});
        EXPECT_FALSE(std::filesystem::exists(lsServiceStore::StoreDirectory(myHome / name)));
    }
}

// Each member is listed in the member directory under its member name, with the names and places
// of its file; a member whose file gives none is listed by its name alone.
TEST_F(SeedTest, EveryMemberHasAnEntryInTheMemberDirectory)
{
    Files files = SmallTree();
    files["members/demo.member"] = "Name: demo\nPassword: secret-1\nFirstName: Dana\nLastName: Morel\n"
                                   "Organization: Field Notes\nState: OR\nCountry: USA\n";
    // Has no Name line, so the member is called after its file: plain.member becomes "plain". The
    // directory must list it as well, with empty places.
    files["members/plain.member"] = "Password: secret-2\n";
    ASSERT_EQ(Seed(WriteTree("content", files), "root"), std::vector<std::string>{});
    lsServiceStore store(lsServiceStore::StoreDirectory(myHome / "root"));
    zItemLocker directory(kMemberDirectorySerfzOID);
    auto* folder = directory.GetPtrAs<zFolder>();
    ASSERT_NE(folder, nullptr);
    // One entry for each member file and nothing else.
    ASSERT_EQ(folder->GetChildList().GetCount(), 2u);
    std::map<std::string, std::vector<std::string>> entries;
    for (uint16_t at = 0; at < folder->GetChildList().GetCount(); ++at) {
        const zOID id = folder->GetChildList()[at];
        EXPECT_EQ(id.GetType(), zMemberDirEntry::kCatalog);
        EXPECT_EQ(id.GetKind(), zOID::kServiceKind);
        zItemLocker locker(id);
        auto* entry = locker.GetPtrAs<zMemberDirEntry>();
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->GetService(), 1);
        // Keyed by the entry's address, which is the member name, so the comparison doesn't depend
        // on the order of the folder's children.
        entries[entry->GetAddress().Std()] = {entry->GetTitle().Std(), entry->GetOrganization().Std(),
                                              entry->GetState().Std(), entry->GetCountry().Std()};
    }
    // The title is "last name, first name" where the file gives them, here "Morel, Dana", and
    // otherwise the member name itself.
    EXPECT_EQ(entries, (std::map<std::string, std::vector<std::string>>{
                           {"demo", {"Morel, Dana", "Field Notes", "OR", "USA"}},
                           {"plain", {"plain", "", "", ""}},
                       }));
    const lsFolderBook book = lsFolderBook::Load(myHome / "root");
    // The folder must also be in the folder book, with access to read. Being in the store alone
    // would not give it an access level.
    ASSERT_NE(book.Find(kMemberDirectorySerfzOID), nullptr);
    EXPECT_EQ(book.Find(kMemberDirectorySerfzOID)->myAccess, lsFolderBook::Access::Read);
}

} // namespace
