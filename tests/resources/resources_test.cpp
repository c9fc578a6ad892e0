/*
 * Checks that the resource tables of the program and of the test fixtures can be read, and that
 * the fixture resources come out with the exact values expected. An install function puts tables
 * into the one store that the whole process shares; the entries then go through the parser for
 * their type, which reports trouble by throwing, or are loaded by number and compared field by
 * field. Because the store is shared, the tests empty it before they install anything. Numbers
 * have to be unique only within a type, so a menu and its accelerator table can carry the same
 * one.
 */
#include "resources/program_resources.h"

#include "platform/core/dyn_string.h"
#include "platform/core/resource_store.h"
#include "platform/core/resource_templates.h"
#include "tests/fixtures/resources/fixture_resources.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using Table = std::span<const cResourceStore::Entry>;

// The tables that an install function puts into an empty store.
std::vector<Table> TablesOf(void (*theInstall)())
{
    // The vector is copied before the store is emptied, but its spans still point at the installed
    // entries. Callers read them after UninstallAll, so an install function must hand over entries
    // that stay alive without the store.
    auto& store = cResourceStore::Program();
    store.UninstallAll();
    theInstall();
    auto tables = store.GetTables();
    store.UninstallAll();
    return tables;
}

// Reads a resource with the reader of its type; answers what is wrong, or "" when it reads.
std::string ReadWithItsReader(const cResourceStore::Entry& theEntry)
{
    // The parsers signal bad data by throwing, and the catch below turns that into the returned
    // text. One broken resource thus fails its own check and the loop goes on to the next.
    auto bytes = theEntry.GetBytes();
    try {
        switch (theEntry.myType) {
        case cResourceStore::StringList: {
            // insert answers false in its second member when the id is already there, so the first
            // repeated id ends the check.
            std::set<uint16_t> ids;
            auto list = cStringListResource::Parse(bytes, theEntry.myNumber);
            for (const auto& entry : list.GetEntries())
                if (!ids.insert(entry.myId).second)
                    return "string id " + std::to_string(entry.myId) + " appears twice";
            return "";
        }
        case cResourceStore::WindowTemplate: {
            std::set<uint16_t> ids;
            auto window = cWindowTemplate::Parse(bytes, theEntry.myNumber);
            // Controls without an id all carry kNoId, so they are left out of the check; otherwise
            // the second one would count as a duplicate.
            for (const auto& control : window.myControls)
                if (control.myId != cWindowTemplate::kNoId && !ids.insert(control.myId).second)
                    return "control id " + std::to_string(control.myId) + " appears twice";
            return "";
        }
        // For these types the parsed result is dropped: getting through the parser without an
        // exception is the whole test.
        case cResourceStore::MenuTemplate: cMenuTemplate::Parse(bytes, theEntry.myNumber); return "";
        case cResourceStore::Accelerators: cAcceleratorTable::Parse(bytes, theEntry.myNumber); return "";
        case cResourceStore::Bitmap: cImageResource::ParseBitmap(bytes, theEntry.myNumber); return "";
        case cResourceStore::Cursor: cImageResource::ParseCursor(bytes, theEntry.myNumber); return "";
        case cResourceStore::Icon: cImageResource::ParseIcon(bytes, theEntry.myNumber); return "";
        case cResourceStore::MessageBoxTemplate: {
            auto box = cMessageBoxTemplate::Parse(bytes, theEntry.myNumber);
            // Parsing alone would not show bytes left over after the last button. The size has to
            // be exactly the header plus one fixed-size record for each button.
            if (bytes.size() != cMessageBoxTemplate::kHeaderSize + box.myButtons.size() * cMessageBoxTemplate::kButtonSize)
                return "not the fixed 13644 layout";
            return "";
        }
        // A type without a case above counts as an error, so a new resource type needs its reader
        // added here before its tables can pass.
        default: return "a type that no reader reads";
        }
    } catch (const std::exception& e) {
        return e.what();
    }
}

void ExpectEveryResourceReadsAndIsUnique(const std::vector<Table>& theTables)
{
    // Keyed by type and number together, across all tables, so a clash between two tables is found
    // as well as one inside a single table.
    std::map<std::pair<uint16_t, uint16_t>, int> seen;
    for (Table table : theTables) {
        for (const auto& entry : table) {
            std::string name = cResourceStore::Describe(entry.myType, entry.myNumber);
            SCOPED_TRACE(name);
            EXPECT_EQ(ReadWithItsReader(entry), "");
            int& count = seen[{entry.myType, entry.myNumber}];
            // A new key starts at 0, so its first sight counts 1 and passes; a second definition
            // makes it 2 and fails.
            EXPECT_EQ(++count, 1) << name << " is defined by two scripts";
        }
    }
}

TEST(ProgramResources, EveryResourceReadsWithItsReaderAndNumbersAreUniqueWithinTheirType)
{
    auto tables = TablesOf(&InstallProgramResources);
    // With no tables the loops would have nothing to check and the test would pass without reading
    // a resource.
    ASSERT_FALSE(tables.empty());
    ExpectEveryResourceReadsAndIsUnique(tables);
}

TEST(ProgramResources, InstallingTwiceChangesNothing)
{
    auto& store = cResourceStore::Program();
    store.UninstallAll();
    InstallProgramResources();
    // Counts tables, not entries: a second install that added the same tables again would raise
    // this number.
    size_t count = store.GetTables().size();
    InstallProgramResources();
    EXPECT_EQ(store.GetTables().size(), count);
    store.UninstallAll();
}

TEST(ProgramResources, HoldATextForEveryLibraryErrorCode)
{
    cResourceStore::Program().UninstallAll();
    InstallProgramResources();
    // The codes the run loop maps library errors to, and the notice for "no match".
    const uint16_t codes[] = {13034, 13035, 13036, 13037, 13038, 13039, 13040, 13041, 13042, 13043, 13044, 13045,
                              13046, 13047, 13048, 13050, 13052, 13053, 13054, 13055, 13056, 13057, 13058, 13059,
                              13060, 13061, 13062, 13063, 13064, 13065, 13066, 13067, 13068, 13069, 13070, 13071,
                              13073, 13074, 13075, 13076, 13077, 13078, 13080, 13084, 13085, 13086, 13087, 13092,
                              13093, 13094, 13095, 13096, 13097, 13098, 13099, 13100, 13101, 13257, 13258, 13259};
    auto notices = cStringListResource::Load(cStringListResource::kNoticeTexts);
    for (uint16_t code : codes) {
        SCOPED_TRACE(code);
        auto text = notices.FindText(code);
        // Stops at the first code without a text, since the next line dereferences it. That skips
        // the clean-up at the end, which does no harm to later tests because they empty the store
        // before installing.
        ASSERT_TRUE(text.has_value());
        EXPECT_FALSE(text->empty());
    }
    cResourceStore::Program().UninstallAll();
}

// Gives each test a store that holds the fixture tables and nothing else. TearDown runs even when
// an ASSERT leaves the test early, so nothing stays behind for the next one.
class FixtureResources : public testing::Test {
protected:
    void SetUp() override
    {
        cResourceStore::Program().UninstallAll();
        InstallFixtureResources();
    }
    void TearDown() override { cResourceStore::Program().UninstallAll(); }
};

TEST_F(FixtureResources, EveryResourceReadsWithItsReader)
{
    ExpectEveryResourceReadsAndIsUnique(cResourceStore::Program().GetTables());
}

TEST_F(FixtureResources, StringListsNumberEntriesOnAndConvertToWindows1252)
{
    auto list = cStringListResource::Load(7000);
    // Must hold before the loop, which indexes the entries without a bounds check.
    ASSERT_EQ(list.GetCount(), 6);
    // Ids run on from the last one given: 1 follows 0, 11 follows 10 and 65 follows 64. The
    // accented letter is the single byte E9 of Windows-1252; in UTF-8 it would take two bytes and
    // the comparison would fail.
    const std::pair<uint16_t, const char*> expected[] = {
        {0, "zero"}, {1, "one"}, {10, "ten"}, {11, "eleven"},
        {64, "Caf\xe9 \"quoted\" and joined"}, {65, "caf\xe9"},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(list.GetEntries()[i].myId, expected[i].first);
        EXPECT_EQ(list.GetEntries()[i].myText, expected[i].second);
    }
    EXPECT_EQ(cDynString::FromResource(7000, 11), "eleven");
}

TEST_F(FixtureResources, WindowTemplatesCarryControlsNestingAndOptions)
{
    auto dialog = cWindowTemplate::Load(7001);
    EXPECT_EQ(dialog.myCaption, "Sample Dialog");
    // Compares the whole style word, so an extra bit fails here as well as a missing one; the
    // HasStyle checks below ask only about the bits they name.
    EXPECT_EQ(dialog.myStyle, cWindowTemplate::WS_POPUP | cWindowTemplate::WS_CAPTION | cWindowTemplate::WS_SYSMENU |
                                  cWindowTemplate::DS_MODALFRAME);
    EXPECT_EQ(dialog.myWidth, 200);
    EXPECT_EQ(dialog.myFontPointSize, 8);
    EXPECT_EQ(dialog.myFontFace, "OV Sans");
    ASSERT_EQ(dialog.myControls.size(), 7u);
    // A control with kNoId cannot be told from others by its id, so it is reached by position.
    EXPECT_EQ(dialog.myControls[0].myId, cWindowTemplate::kNoId);
    EXPECT_TRUE(dialog.FindControl(7010)->HasStyle(cWindowTemplate::ES_PASSWORD | cWindowTemplate::WS_TABSTOP));
    EXPECT_EQ(dialog.FindControl(7012)->myParent, 2);
    EXPECT_EQ(dialog.FindControl(7013)->myText, "Lo&w");
    EXPECT_TRUE(dialog.FindControl(2)->HasStyle(cWindowTemplate::BS_DEFPUSHBUTTON | cWindowTemplate::WS_VISIBLE));
    const auto* cancel = dialog.FindControl(3);
    EXPECT_FALSE(cancel->HasStyle(cWindowTemplate::WS_VISIBLE));
    EXPECT_TRUE(cancel->HasStyle(cWindowTemplate::WS_DISABLED));

    auto toolbar = cWindowTemplate::Load(7002);
    EXPECT_EQ(toolbar.myClassName, "zKesToolbar");
    EXPECT_EQ(toolbar.myUnit, cWindowTemplate::Pixels);
    EXPECT_EQ(toolbar.myStyle, cWindowTemplate::WS_CHILD | cWindowTemplate::WS_VISIBLE);
    const auto& button = toolbar.myControls.at(0);
    // The same number as the bitmap that the image test loads.
    EXPECT_EQ(button.myResourceId, 7020);
    EXPECT_EQ(button.myHorzSizing, 1);
    EXPECT_EQ(button.myVertSizing, 16);
}

TEST_F(FixtureResources, MenuKeysShowInTheirTextAndMakeTheMenusAcceleratorTable)
{
    auto menu = cMenuTemplate::Load(7003);
    // The key is part of the item's text, set off by a tab, and the & marks the mnemonic letter.
    // The accelerator table loaded below must agree with it: Ctrl+P leads to command 263.
    EXPECT_EQ(menu.FindItem(263)->myText, "&Print...\tCtrl+P");
    EXPECT_EQ(menu.FindItem(496)->myText, "E&xit");
    EXPECT_TRUE(menu.FindItem(8500)->IsChecked());
    EXPECT_TRUE(menu.FindItem(8486)->IsGrayed());
    EXPECT_EQ(menu.FindItem(8472)->myText, "Mail Message\tF5");
    EXPECT_TRUE(menu.myItems.at(0).myItems.at(1).IsSeparator());

    // Loaded under the menu's own number, which works because the type is part of the lookup. The
    // four entries are the four commands looked up below; 8486 is among them although its menu
    // item is grayed.
    auto keys = cAcceleratorTable::Load(7003);
    EXPECT_EQ(keys.myAccelerators.size(), 4u);
    EXPECT_EQ(keys.FindCommand('P', cAcceleratorTable::Control), 263);
    EXPECT_EQ(keys.FindCommand(cAcceleratorTable::Delete, 0), 516);
    EXPECT_EQ(keys.FindCommand('R', cAcceleratorTable::Control | cAcceleratorTable::Shift), 8486);
    // Function keys are counted from F1, so F1 + 4 is F5, the key shown in the text of item 8472.
    EXPECT_EQ(keys.FindCommand(cAcceleratorTable::F1 + 4, 0), 8472);

    auto table = cAcceleratorTable::Load(7004);
    EXPECT_EQ(table.FindCommand(cAcceleratorTable::F1 + 3, cAcceleratorTable::Alt), 496);
    EXPECT_EQ(table.FindCommand(cAcceleratorTable::Insert, cAcceleratorTable::Shift), 515);
}

TEST_F(FixtureResources, MessageBoxTemplatesAreByteExact)
{
    // Three buttons make 322 + 3 * 36 = 430 bytes. The buffer starts as zeros, so the unused rest
    // of each text field has to be zero in the resource too.
    std::vector<uint8_t> expected(322 + 3 * 36, 0);
    auto put = [&](size_t at, std::string_view text) { std::copy(text.begin(), text.end(), expected.begin() + at); };
    // Writes the low byte first whatever the host's byte order: 13654 is 0x3556 and is stored as
    // 56 35.
    auto putU16 = [&](size_t at, uint16_t value) { expected[at] = value & 0xFF; expected[at + 1] = value >> 8; };
    put(0, "Upload Changes");
    put(64, "Your changes to '%%1' will take effect immediately.\n\nDo you want to upload them?");
    putU16(320, 3);
    const struct { uint16_t position, result; const char* label; } buttons[] = {
        {0, 13654, "Yes"}, {1, 13652, "No"}, {5, 3, "Cancel"}};
    // The index places the record, while the position is only data in it. For "Cancel", i is 2:
    // position 5 goes to offset 394, result 3 to 396 and the label to 398.
    for (size_t i = 0; i < 3; ++i) {
        putU16(322 + 36 * i, buttons[i].position);
        putU16(324 + 36 * i, buttons[i].result);
        put(326 + 36 * i, buttons[i].label);
    }
    auto bytes = cResourceStore::Program().Load(cResourceStore::MessageBoxTemplate, 7005);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), expected);
}

TEST_F(FixtureResources, ImagesKeepTheirFilesAndCursorsTheirHotSpot)
{
    auto bitmap = cImageResource::LoadBitmap(7020);
    EXPECT_EQ(bitmap.myFormat, cImageResource::Xpm);
    // The image data begins with the XPM file's own opening comment, so the file text is kept as
    // it is. The length of 9 is given because the data need not end in a null.
    EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(bitmap.myImage.data()), 9), "/* XPM */");
    auto cursor = cImageResource::LoadCursor(7021);
    EXPECT_EQ(cursor.myHotSpotX, 1);
    EXPECT_EQ(cursor.myHotSpotY, 2);
    // 7020 exists, but as a bitmap. Find answers with an empty optional when the number belongs to
    // another type, and the icon lookup below does the same.
    EXPECT_FALSE(cImageResource::FindCursor(7020).has_value());
    auto icon = cImageResource::FindIcon(7022);
    ASSERT_TRUE(icon.has_value());
    EXPECT_EQ(icon->myFormat, cImageResource::Xpm);
    EXPECT_FALSE(cImageResource::FindIcon(7020).has_value());
}

} // namespace
