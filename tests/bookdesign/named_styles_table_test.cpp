/*
 * Checks how named text styles are gathered from book designs and offered as menu commands.
 * Designs are written to the store and put in the source folder, and the table reads the NAMEVAL
 * elements in them: the title is the name, the value is the style number and the reference style
 * is the viewer type it applies to. Later changes to a design reach the table once the posted
 * commands have run. The last test goes through the application's own start and the Styles menu.
 */
#include "bookdesign/named_styles_table.h"

#include "bookdesign/bd_item.h"
#include "bookdesign/section_table.h"
#include "items/folder.h"
#include "items/post_do_command.h"
#include "tests/bookdesign/design_builder.h"
#include "tests/bookdesign/design_store_fixture.h"
#include "tests/shell/shell_fixture.h"
#include "text/named_style_commands.h"

#include <gtest/gtest.h>

namespace {

constexpr uint16_t kNAMEVAL = 382, kGALLEY = 379, kTITLE = 294, kVALUE = 492, kREFSTYLE = 815;
// Viewer types that the reference style of a definition points to; the menu functions take them as
// targets.
constexpr uint16_t kStyledText = 430, kPlainText = 432;


// A design of named styles under the table's source folder, written.
zOID StoreStyleDesign(int32_t theDesign, std::initializer_list<ElementSpec> theElements)
{
    auto design = std::make_unique<zBDItem>(zBookDesignID(theDesign).GetzOID());
    design->AppendLayout(Layout(1, 1, theElements));
    const zOID id = design->GetzOID();
    auto* item = static_cast<zItem*>(zStorable::AddToStore(std::move(design)));
    item->PostCreate();
    zHashTable::GetTable()->WriteBack(id, kPrimaryIndex);
    // The folder is made with the first design only, so a test can store several designs one after
    // another.
    if (!zNamedStylesTable::kSourcezOID.IsInStore())
        zFolder::CreateWithzOID(zItem::Secondary::Without, zNamedStylesTable::kSourcezOID);
    zItemLocker folder(zNamedStylesTable::kSourcezOID);
    folder.GetPtrAs<zFolder>()->AddChild(id, zOID());
    return id;
}

void RunPostedCommands()
{
    // Takes the head anew each time, so commands posted by a running command are run as well. The
    // loop ends when no head is left.
    while (zPostDoCommand* command = zPostDoCommand::GetHead()) {
        command->Run();
        delete command;
    }
}

class NamedStylesTest : public DesignStoreTest {
protected:
    void SetUp() override
    {
        DesignStoreTest::SetUp();
        // The table needs the open store, so it is made after the base set-up and destroyed before
        // the base tear-down.
        zNamedStylesTable::Create();
    }
    void TearDown() override
    {
        zNamedStylesTable::Destroy();
        // Commands still waiting are run while the store is open, so none are carried into the
        // next test.
        RunPostedCommands();
        DesignStoreTest::TearDown();
    }
};

} // namespace

TEST(NamedStyleCommands, MapStyleNumbersToCommandsAndBack)
{
    // Number and command differ by 4575: 300 + 4575 = 4875, 544 + 4575 = 5119 and, backwards, 5000
    // - 4575 = 425. Numbers outside 300 to 544 give 0.
    EXPECT_EQ(NamedStyleCommandFromID(300), 4875);
    EXPECT_EQ(NamedStyleCommandFromID(544), 5119);
    EXPECT_EQ(NamedStyleCommandFromID(299), 0);
    EXPECT_EQ(NamedStyleCommandFromID(545), 0);
    EXPECT_EQ(NamedStyleIDFromCommand(5000), 425);
    EXPECT_FALSE(IsNamedStyleCommand(4874));
    EXPECT_TRUE(IsNamedStyleCommand(4875));
    EXPECT_TRUE(IsNamedStyleCommand(5119));
    EXPECT_FALSE(IsNamedStyleCommand(5120));
}

TEST_F(NamedStylesTest, NamevalElementsDefineTheStyles)
{
    // Only Heading is a full definition. Low has a number below 300, the third refers to 377,
    // which is no viewer type, the fourth lacks a number, and the last is not a NAMEVAL element.
    StoreStyleDesign(20, {
        {kNAMEVAL, 1, {{kTITLE, std::string("Heading")}, {kVALUE, std::string("300")}, {kREFSTYLE, uint32_t(kStyledText)}}},
        {kNAMEVAL, 1, {{kTITLE, std::string("Low")}, {kVALUE, std::string("250")}, {kREFSTYLE, uint32_t(kStyledText)}}},
        {kNAMEVAL, 1, {{kTITLE, std::string("No viewer")}, {kVALUE, std::string("301")}, {kREFSTYLE, 377u}}},
        {kNAMEVAL, 1, {{kTITLE, std::string("No number")}, {kREFSTYLE, uint32_t(kStyledText)}}},
        {kGALLEY, 1, {{kTITLE, std::string("Galley")}, {kVALUE, std::string("302")}, {kREFSTYLE, uint32_t(kStyledText)}}},
    });
    StoreStyleDesign(21, {{kNAMEVAL, 0, {{kTITLE, std::string("Last")}, {kVALUE, std::string("544")}, {kREFSTYLE, uint32_t(kPlainText)}}}});
    EXPECT_EQ(zNamedStylesTable::Lookup("Heading"), 300);
    EXPECT_EQ(zNamedStylesTable::Lookup("Last"), 544);
    for (const char* title : {"Low", "No viewer", "No number", "Galley", "Unknown"})
        EXPECT_EQ(zNamedStylesTable::Lookup(title), 0) << title;
    // Just the number out of range is reported; the other unusable elements are passed over
    // without this notice.
    EXPECT_EQ(CountNotices(13150), 1u) << "the style numbered 250";
}

TEST_F(NamedStylesTest, AChangedDesignIsReadAgain)
{
    const zOID id = StoreStyleDesign(20, {{kNAMEVAL, 0, {{kTITLE, std::string("Body")}, {kVALUE, std::string("310")}, {kREFSTYLE, uint32_t(kStyledText)}}}});
    // This lookup makes sure that the table knows the old number before the design changes.
    ASSERT_EQ(zNamedStylesTable::Lookup("Body"), 310);
    {
        // The inner block releases the locker before the design is written back.
        zItemLocker locker(id);
        auto* design = locker.GetPtrAs<zBDItem>();
        design->Clear();
        design->AppendLayout(Layout(1, 1, {{kNAMEVAL, 0, {{kTITLE, std::string("Body")}, {kVALUE, std::string("311")}, {kREFSTYLE, uint32_t(kStyledText)}}}}));
        design->SetStateFlags(zStorable::kMarkChanged, true);
    }
    zHashTable::GetTable()->WriteBack(id, kPrimaryIndex);
    // Commands posted up to here have to run before the second lookup.
    RunPostedCommands();
    EXPECT_EQ(zNamedStylesTable::Lookup("Body"), 311);
}

// Built on ShellTest, so the tables have to come from the application's start and not from a
// fixture.
class BookDesignStartUpTest : public ShellTest {};

TEST_F(BookDesignStartUpTest, TheApplicationMakesTheTablesAndTheStylesMenuTakesTheStylesOnce)
{
    Start();
    ASSERT_NE(zSectionTable::Get(), nullptr);
    ASSERT_NE(zNamedStylesTable::Get(), nullptr);
    StoreStyleDesign(20, {
        {kNAMEVAL, 0, {{kTITLE, std::string("Heading")}, {kVALUE, std::string("300")}, {kREFSTYLE, uint32_t(kStyledText)}}},
        {kNAMEVAL, 0, {{kTITLE, std::string("Code")}, {kVALUE, std::string("301")}, {kREFSTYLE, uint32_t(kPlainText)}}},
    });
    cMenu* text = MenuBar().FindSubMenu("Text");
    ASSERT_NE(text, nullptr);
    text->AppendPopup(cMenu::FromTemplate({}, cMenu::Kind::Popup, "&Styles"));
    cMenu* styles = FindStylesMenu();
    ASSERT_NE(styles, nullptr);
    // The handler is null because the test looks only at the menu's entries and never runs a
    // command.
    const auto handler = static_cast<zCommandHandlerValue::MethodHandler>(nullptr);
    NamedStyleMenuAdd(kStyledText, handler);
    // Adding the same target again must not repeat its entry, so one command remains.
    NamedStyleMenuAdd(kStyledText, handler);
    EXPECT_EQ(styles->GetCommandIds(), std::vector<uint16_t>{4875});
    EXPECT_EQ(styles->GetItemText(4875), "Heading");
    NamedStyleMenuAdd(zNamedStylesTable::kAllTargets, handler);
    // Three items carry only two commands, 4875 and 4876, so one item has no command of its own.
    EXPECT_EQ(styles->GetItemCount(), 3u);
    NamedStyleMenuRemove(kStyledText);
    // Removing a single target leaves the commands that were added for all targets; they go only
    // with kAllTargets.
    EXPECT_EQ(styles->GetCommandIds(), (std::vector<uint16_t>{4875, 4876}));
    NamedStyleMenuRemove(zNamedStylesTable::kAllTargets);
    EXPECT_TRUE(styles->GetCommandIds().empty());
}
