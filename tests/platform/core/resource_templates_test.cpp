/*
 * Checks the parsers that turn resource bytes into string lists, windows, menus, accelerators,
 * message boxes and images. Each sample is written field by field with cBytes, parsed, and
 * compared with the values that went in. The samples of the structured formats are then cut at
 * every length, and single fields are spoiled, to see that the parser throws xResourceNotLoaded
 * with a message naming the resource and the fault. The field order in the sample builders is the
 * format itself, so a change there has to match the parser.
 */
#include "platform/core/resource_templates.h"

#include "platform/core/library_errors.h"
#include "platform/core/resource_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using testing::HasSubstr;

// Builds a resource's bytes field by field, little-endian, as the test describes them.
class cBytes {
public:
    // The low byte goes first: 13746 is 0x35B2 and is stored as B2 35. The shift leaves at most
    // 0xFF, so the high byte fits without a mask.
    cBytes& U16(uint16_t v) { myBytes.push_back(v & 0xFF); myBytes.push_back(v >> 8); return *this; }
    // The low half goes first, which together with U16 puts all four bytes in little-endian order.
    cBytes& U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
    cBytes& Raw(std::string_view s) { myBytes.insert(myBytes.end(), s.begin(), s.end()); return *this; }
    cBytes& Sz(std::string_view s) { Raw(s); myBytes.push_back(0); return *this; }
    // The length stands in front and no NUL follows, unlike Sz. It has 16 bits, so a text must
    // stay below 65536 bytes for the prefix to be true.
    cBytes& Text(std::string_view s) { return U16(static_cast<uint16_t>(s.size())).Raw(s); }
    // The field comes out exactly n bytes wide. Raw has already added s.size() bytes, so the new
    // size is the old one plus n: "Yes" in 32 gives 3 letters and 29 zeros, and a longer text
    // would be cut at n.
    cBytes& Padded(std::string_view s, size_t n) { Raw(s); myBytes.resize(myBytes.size() + n - s.size(), 0); return *this; }
    // The casts keep the two's complement bits, so -1 is stored as FF FF and has to be read back
    // as a signed value.
    cBytes& Rect(int16_t x, int16_t y, int16_t w, int16_t h)
    {
        return U16(uint16_t(x)).U16(uint16_t(y)).U16(uint16_t(w)).U16(uint16_t(h));
    }
    std::vector<uint8_t> Get() const { return myBytes; }

private:
    std::vector<uint8_t> myBytes;
};

// Works on its own copy, so the caller's bytes keep their length.
std::vector<uint8_t> Cut(std::vector<uint8_t> theBytes, size_t theSize)
{
    theBytes.resize(theSize);
    return theBytes;
}

// Every proper prefix of a sound resource is refused with xResourceNotLoaded, never read past.
void ExpectEveryPrefixRefused(const std::vector<uint8_t>& theBytes,
                              const std::function<void(std::span<const uint8_t>)>& theParse)
{
    // Starts with no bytes at all and stops one short of the full size, because the whole resource
    // is sound and would not throw.
    for (size_t size = 0; size < theBytes.size(); ++size) {
        SCOPED_TRACE("cut to " + std::to_string(size) + " of " + std::to_string(theBytes.size()) + " bytes");
        // A copy of exactly that size, so that AddressSanitizer sees a read past its end.
        std::vector<uint8_t> prefix(theBytes.begin(), theBytes.begin() + static_cast<long>(size));
        EXPECT_THROW(theParse(prefix), xResourceNotLoaded);
    }
}

// Answers the text of the exception so that a test can search it. If the read succeeds, the fixed
// answer makes the search fail with a readable result; exceptions of another type pass through to
// the test.
std::string MessageOf(const std::function<void()>& theRead)
{
    try {
        theRead();
    } catch (const xResourceNotLoaded& e) {
        return e.what();
    }
    return "no exception";
}

// ---- string lists

std::vector<uint8_t> SampleList()
{
    // ids 3 "COM1", 0 "" and 12 "Non Hayes "; texts after the 14-byte table.
    return cBytes().U16(3).U16(3).U16(14).U16(0).U16(19).U16(12).U16(20).Sz("COM1").Sz("").Sz("Non Hayes ").Get();
}

TEST(StringListResource, ReadsEntriesInOrderAndFindsTextsById)
{
    auto bytes = SampleList();
    auto list = cStringListResource::Parse(bytes, 13746);
    ASSERT_EQ(list.GetCount(), 3);
    // The ids were stored as 3, 0, 12, so this also shows that entries keep their stored order and
    // are not sorted by id.
    EXPECT_EQ(list.GetEntries()[0].myId, 3);
    EXPECT_EQ(list.GetEntries()[0].myText, "COM1");
    EXPECT_EQ(list.GetEntries()[2].myText, "Non Hayes ");
    EXPECT_EQ(list.FindText(12), "Non Hayes ");
    // An empty text and a missing id must stay distinct: the first gives an empty string, the
    // second nullopt.
    EXPECT_EQ(list.FindText(0), "");          // present and empty
    EXPECT_TRUE(list.HasId(0));
    EXPECT_EQ(list.FindText(1), std::nullopt);
}

TEST(StringListResource, KeepsWindows1252BytesAsTheyAre)
{
    // 0xE9 and 0x80 are single characters in Windows-1252 but do not form valid UTF-8 here, so a
    // conversion or check on the way would change or refuse the text.
    auto bytes = cBytes().U16(1).U16(0).U16(6).Sz("Caf\xe9\x80").Get();
    EXPECT_EQ(cStringListResource::Parse(bytes).FindText(0), "Caf\xe9\x80");
}

TEST(StringListResource, RefusesTruncatedAndMalformedLists)
{
    // The sample has 31 bytes: 14 of count and entries, then texts of 5, 1 and 11 with their NULs.
    // Even the cut to 30 must fail, as the last text has then lost its NUL.
    ExpectEveryPrefixRefused(SampleList(), [](auto bytes) { cStringListResource::Parse(bytes); });

    struct Case { const char* name; std::vector<uint8_t> bytes; const char* fault; };
    // With one entry the table ends at 2 + 4 = 6, the first offset a text may have. Offset 2 would
    // read the entry itself as text, and 60 lies beyond the 8 bytes there are. The count of 5000
    // would need 20000 bytes of entries, so it must be checked before the entries are read.
    const Case cases[] = {
        {"count larger than the table", cBytes().U16(5000).U16(0).U16(6).Sz("a").Get(), "5000 entries need"},
        {"offset into the entry table", cBytes().U16(1).U16(0).U16(2).Sz("a").Get(), "lies outside"},
        {"offset past the end", cBytes().U16(1).U16(0).U16(60).Sz("a").Get(), "lies outside"},
        {"last text without NUL", cBytes().U16(1).U16(0).U16(6).Raw("ab").Get(), "no terminating NUL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string message = MessageOf([&] { cStringListResource::Parse(c.bytes, 42); });
        EXPECT_THAT(message, HasSubstr("string list 42 is malformed"));
        EXPECT_THAT(message, HasSubstr(c.fault));
    }
}

TEST(StringListResource, FindAndLoadUseTheProgramsStore)
{
    // Static, because the table holds only a pointer to these bytes and the shared store refers to
    // them while the table is installed.
    static const uint8_t kList[] = {1, 0, 9, 0, 6, 0, 'x', 0};
    static const cResourceStore::Entry kTable[] = {{cResourceStore::StringList, 13999, kList, sizeof kList}};
    cResourceStore::Program().Install(kTable);
    EXPECT_EQ(cStringListResource::Load(13999).FindText(9), "x");
    EXPECT_TRUE(cStringListResource::Find(13999).has_value());
    EXPECT_FALSE(cStringListResource::Find(13998).has_value());
    EXPECT_THROW(cStringListResource::Load(13998), xResourceNotFound);
    // The store is shared by the whole process, so the table has to go before the next test. The
    // checks above are EXPECT and not ASSERT, so a failed one does not leave the function before
    // this line.
    cResourceStore::Program().Uninstall(kTable);
}

// ---- window templates

cBytes WindowHeader(uint16_t theControls)
{
    // Writes style, unit, position and size, font size, then class name, caption and font face,
    // and last the number of controls. That number is only a claim: the caller has to append as
    // many controls, or leaves them out to make a short template.
    return cBytes()
        .U32(cWindowTemplate::WS_POPUP | cWindowTemplate::WS_CAPTION)
        .U16(cWindowTemplate::DialogUnits)
        .Rect(10, 20, 200, -1)
        .U16(8)
        .Text("")
        .Text("Change Password")
        .Text("OV Sans")
        .U16(theControls);
}

// Appends one control record to theBytes, which already holds the header. The parent is the index
// of an earlier control in the template, not its id, and kNoParent stands for none.
cBytes& Control(cBytes& theBytes, uint16_t theId, uint16_t theParent, std::string_view theClass,
                std::string_view theText, uint16_t theBitmap = 0)
{
    return theBytes.U16(theId)
        .U16(theParent)
        .U32(cWindowTemplate::WS_CHILD | cWindowTemplate::WS_VISIBLE | cWindowTemplate::BS_DEFPUSHBUTTON)
        .Rect(-4, 5, 50, 14)
        .U16(1)
        .U16(16)
        .U16(theBitmap)
        .Text(theClass)
        .Text(theText);
}

// The second control names parent 0, the radio group in front of it. The third has neither id nor
// parent nor text, but a bitmap number, so the optional fields are covered too.
std::vector<uint8_t> SampleWindow()
{
    cBytes bytes = WindowHeader(3);
    Control(bytes, 10217, cWindowTemplate::kNoParent, "cRadioGroup", "Speaker");
    Control(bytes, 10218, 0, "cRadioButton", "Of&f");
    Control(bytes, cWindowTemplate::kNoId, cWindowTemplate::kNoParent, "zDropButton", "", 12964);
    return bytes.Get();
}

TEST(WindowTemplate, ReadsTheWindowAndItsControls)
{
    auto bytes = SampleWindow();
    auto window = cWindowTemplate::Parse(bytes, 12814);
    EXPECT_EQ(window.myStyle, cWindowTemplate::WS_POPUP | cWindowTemplate::WS_CAPTION);
    EXPECT_EQ(window.myUnit, cWindowTemplate::DialogUnits);
    EXPECT_EQ(window.myX, 10);
    // Stored as FF FF; read as unsigned it would come out as 65535.
    EXPECT_EQ(window.myHeight, -1);
    EXPECT_EQ(window.myFontPointSize, 8);
    EXPECT_EQ(window.myFontFace, "OV Sans");
    EXPECT_EQ(window.myCaption, "Change Password");
    EXPECT_TRUE(window.myClassName.empty());
    ASSERT_EQ(window.myControls.size(), 3u);

    const auto& button = window.myControls[1];
    EXPECT_EQ(button.myId, 10218);
    EXPECT_EQ(button.myParent, 0);
    EXPECT_EQ(button.myClassName, "cRadioButton");
    EXPECT_EQ(button.myText, "Of&f");
    EXPECT_EQ(button.myX, -4);
    EXPECT_EQ(button.myHeight, 14);
    EXPECT_EQ(button.myHorzSizing, 1);
    EXPECT_EQ(button.myVertSizing, 16);
    // Both bits are asked for in one mask, and both were set when the control was written.
    EXPECT_TRUE(button.HasStyle(cWindowTemplate::WS_VISIBLE | cWindowTemplate::BS_DEFPUSHBUTTON));
    EXPECT_FALSE(button.HasStyle(cWindowTemplate::WS_DISABLED));
    EXPECT_EQ(window.myControls[2].myResourceId, 12964);

    // Comparing addresses shows that the result points into the window's own list, so it is good
    // only as long as that list stays in place.
    EXPECT_EQ(window.FindControl(10218), &window.myControls[1]);
    EXPECT_EQ(window.FindControl(cWindowTemplate::kNoId), nullptr);   // controls without id are not found
    EXPECT_EQ(window.FindControl(1), nullptr);
}

TEST(WindowTemplate, RefusesTruncatedAndMalformedTemplates)
{
    ExpectEveryPrefixRefused(SampleWindow(), [](auto bytes) { cWindowTemplate::Parse(bytes); });

    cBytes forwardParent = WindowHeader(1);
    Control(forwardParent, 1, 0, "cPane", "");             // its own index: not before it
    cBytes noClass = WindowHeader(1);
    Control(noClass, 1, cWindowTemplate::kNoParent, "", "");
    auto badUnit = SampleWindow();
    // Byte 4 is the low byte of the unit, right after the 4 bytes of style, so the unit becomes 7
    // while the rest stays sound.
    badUnit[4] = 7;
    auto trailing = SampleWindow();
    trailing.push_back(0);

    struct Case { const char* name; std::vector<uint8_t> bytes; const char* fault; };
    // Each case breaks one rule in an otherwise sound template, so the fault named in the message
    // can only come from that rule. The last one announces two controls and ends right after the
    // count, which makes the id of the first control the field that is missing.
    const Case cases[] = {
        {"parent not before the control", forwardParent.Get(), "does not come before it"},
        {"control without class", noClass.Get(), "has no class name"},
        {"unknown unit", badUnit, "unknown unit 7"},
        {"bytes after the last control", trailing, "1 bytes follow its last field"},
        {"more controls than bytes", WindowHeader(2).Get(), "it is short: a control id"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string message = MessageOf([&] { cWindowTemplate::Parse(c.bytes, 9626); });
        EXPECT_THAT(message, HasSubstr("window template 9626 is malformed"));
        EXPECT_THAT(message, HasSubstr(c.fault));
    }
}

// ---- menu templates

std::vector<uint8_t> SampleMenu()
{
    // An item is flags, id and text. A pop-up is followed at once by the count and items of its
    // own menu, so the tree is stored depth first: "E&xit" comes after everything inside "&File",
    // though it is the second item of the top menu.
    return cBytes()
        .U16(2)
        .U16(cMenuTemplate::Popup).U16(0).Text("&File")
            .U16(3)
            .U16(0).U16(263).Text("&Print...\tCtrl+P")
            .U16(cMenuTemplate::Separator).U16(0).Text("")
            .U16(cMenuTemplate::Popup).U16(0).Text("Ne&w")
                .U16(1)
                .U16(cMenuTemplate::Checked | cMenuTemplate::Grayed).U16(8472).Text("Mail Message")
        .U16(0).U16(496).Text("E&xit")
        .Get();
}

TEST(MenuTemplate, ReadsTheTreeWithFlagsTextsAndIds)
{
    auto bytes = SampleMenu();
    auto menu = cMenuTemplate::Parse(bytes, 100);
    ASSERT_EQ(menu.myItems.size(), 2u);
    const auto& file = menu.myItems[0];
    EXPECT_TRUE(file.IsPopup());
    EXPECT_EQ(file.myText, "&File");
    ASSERT_EQ(file.myItems.size(), 3u);
    EXPECT_EQ(file.myItems[0].myText, "&Print...\tCtrl+P");
    EXPECT_EQ(file.myItems[0].myId, 263);
    EXPECT_TRUE(file.myItems[1].IsSeparator());
    // Two levels down: third item of "&File", then the first item of "Ne&w".
    const auto& mail = file.myItems[2].myItems.at(0);
    EXPECT_TRUE(mail.IsChecked());
    EXPECT_TRUE(mail.IsGrayed());
    EXPECT_FALSE(mail.IsPopup());
    EXPECT_EQ(menu.myItems[1].myId, 496);

    // The search has to descend through both pop-ups, and it answers the item in the tree itself,
    // not a copy.
    EXPECT_EQ(menu.FindItem(8472), &mail);
    EXPECT_EQ(menu.FindItem(0), nullptr);    // pop-ups and separators carry no command
    EXPECT_EQ(menu.FindItem(1), nullptr);
}

TEST(MenuTemplate, RefusesTruncatedMenusAndNestingBeyondItsDepth)
{
    ExpectEveryPrefixRefused(SampleMenu(), [](auto bytes) { cMenuTemplate::Parse(bytes); });

    // Writes theLevels - 1 pop-ups, each the single item of its menu, and closes with an empty
    // menu. The top menu counts as the first level, so kMaxDepth levels hold kMaxDepth - 1 pop-ups
    // and must pass, while one more must fail. Without the limit, a small resource could drive a
    // recursive parser arbitrarily deep.
    auto nested = [](int theLevels) {
        cBytes bytes;
        for (int i = 1; i < theLevels; ++i)
            bytes.U16(1).U16(cMenuTemplate::Popup).U16(0).Text("p");
        bytes.U16(0);
        return bytes.Get();
    };
    EXPECT_NO_THROW(cMenuTemplate::Parse(nested(cMenuTemplate::kMaxDepth)));
    EXPECT_THAT(MessageOf([&] { cMenuTemplate::Parse(nested(cMenuTemplate::kMaxDepth + 1), 5); }),
                HasSubstr("menu template 5 is malformed: pop-ups are nested deeper than 8 levels"));
}

// ---- accelerator tables

TEST(AcceleratorTable, FindsTheCommandForAKeyWithExactlyItsModifiers)
{
    // After the count each entry has modifiers, key and command, 2 bytes each, so the two entries
    // take 2 + 2 * 6 = 14 bytes.
    auto bytes = cBytes()
                     .U16(2)
                     .U16(cAcceleratorTable::Control).U16('P').U16(263)
                     .U16(0).U16(cAcceleratorTable::Delete).U16(516)
                     .Get();
    auto table = cAcceleratorTable::Parse(bytes, 100);
    ASSERT_EQ(table.myAccelerators.size(), 2u);
    EXPECT_EQ(table.FindCommand('P', cAcceleratorTable::Control), 263);
    // An extra modifier must not match Ctrl+P. The answer 0 means that no command belongs to the
    // key.
    EXPECT_EQ(table.FindCommand('P', cAcceleratorTable::Control | cAcceleratorTable::Shift), 0);
    EXPECT_EQ(table.FindCommand(cAcceleratorTable::Delete, 0), 516);
    EXPECT_EQ(table.FindCommand('Q', cAcceleratorTable::Control), 0);

    ExpectEveryPrefixRefused(bytes, [](auto b) { cAcceleratorTable::Parse(b); });
    // One byte too many is refused as well: the table has to end exactly with its last entry.
    bytes.push_back(0);
    EXPECT_THROW(cAcceleratorTable::Parse(bytes), xResourceNotLoaded);
}

// ---- message-box templates

std::vector<uint8_t> SampleBox()
{
    // Fields have fixed widths: title 64, text 256 and count 2 make a header of 322 bytes, and
    // each button takes 2 + 2 + 32 = 36 for position, result id and label.
    return cBytes()
        .Padded("Keep Updated", 64)
        .Padded("Since you are %%1, do you want to keep it updated?", 256)
        .U16(2)
        .U16(0).U16(13654).Padded("Yes", 32)
        .U16(1).U16(3).Padded("Cancel", 32)
        .Get();
}

TEST(MessageBoxTemplate, ReadsTheFixedLayout)
{
    auto bytes = SampleBox();
    // Ties the sample to the parser's constants: 322 + 2 * 36 = 394 bytes.
    ASSERT_EQ(bytes.size(), cMessageBoxTemplate::kHeaderSize + 2 * cMessageBoxTemplate::kButtonSize);
    auto box = cMessageBoxTemplate::Parse(bytes, 8825);
    EXPECT_EQ(box.myTitle, "Keep Updated");
    EXPECT_EQ(box.myText, "Since you are %%1, do you want to keep it updated?");
    ASSERT_EQ(box.myButtons.size(), 2u);
    EXPECT_EQ(box.myButtons[0].myPosition, 0);
    EXPECT_EQ(box.myButtons[0].myResultId, 13654);
    EXPECT_EQ(box.myButtons[0].myLabel, "Yes");
    EXPECT_EQ(box.myButtons[1].myPosition, 1);
    EXPECT_EQ(box.myButtons[1].myLabel, "Cancel");
}

TEST(MessageBoxTemplate, FieldsWithoutNulEndAtTheirWidth)
{
    // Title and label fill their fields to the last byte, so no NUL ends them. The reader has to
    // stop at 64 and 32 bytes; one that looked for a NUL would run from the title into the text,
    // or past the end after the label.
    auto bytes = cBytes().Raw(std::string(64, 'T')).Padded("", 256).U16(1).U16(0).U16(2).Raw(std::string(32, 'L')).Get();
    auto box = cMessageBoxTemplate::Parse(bytes);
    EXPECT_EQ(box.myTitle, std::string(64, 'T'));
    EXPECT_EQ(box.myButtons.at(0).myLabel, std::string(32, 'L'));
}

TEST(MessageBoxTemplate, RefusesTruncatedTemplatesAndAButtonCountThatDoesNotFit)
{
    ExpectEveryPrefixRefused(SampleBox(), [](auto bytes) { cMessageBoxTemplate::Parse(bytes); });
    auto bytes = SampleBox();
    // The count follows title and text at 64 + 256 = 320, and this is its low byte. Three buttons
    // need 3 * 36 = 108 bytes, but only 72 follow.
    bytes[320] = 3;   // three buttons claimed, two stored
    EXPECT_THAT(MessageOf([&] { cMessageBoxTemplate::Parse(bytes, 13645); }),
                HasSubstr("message-box template 13645 is malformed: 3 buttons need 108 bytes after the header, it has 72"));
    bytes = SampleBox();
    bytes.push_back(0);
    EXPECT_THROW(cMessageBoxTemplate::Parse(bytes), xResourceNotLoaded);
}

// ---- bitmaps and cursors

TEST(ImageResource, TellsPngFromXpmAndReadsACursorsHotSpot)
{
    const std::string png("\x89PNG\r\n\x1a\n....", 12);
    // The bytes built for this call are gone when the statement ends, so only format and size are
    // checked below, not the image's content.
    auto bitmap = cImageResource::ParseBitmap(cBytes().Raw(png).Get());
    EXPECT_EQ(bitmap.myFormat, cImageResource::Png);
    EXPECT_EQ(bitmap.myImage.size(), png.size());

    // A cursor is its hot spot, x then y in 2 bytes each, followed by an image as in a bitmap.
    auto cursorBytes = cBytes().U16(7).U16(3).Raw("/* XPM */\nstatic").Get();
    auto cursor = cImageResource::ParseCursor(cursorBytes, 259);
    EXPECT_EQ(cursor.myFormat, cImageResource::Xpm);
    EXPECT_EQ(cursor.myHotSpotX, 7);
    EXPECT_EQ(cursor.myHotSpotY, 3);
    // The image is a view into the caller's bytes, just past the 4 of the hot spot, so those bytes
    // must outlive the cursor.
    EXPECT_EQ(cursor.myImage.data(), cursorBytes.data() + 4);
}

TEST(ImageResource, RefusesShortOrUnknownImages)
{
    struct Case { const char* name; std::vector<uint8_t> bytes; bool isCursor; };
    // The format is told from the first bytes, so an empty image, a partial signature and a
    // foreign one must all be refused. A cursor can also end inside its hot spot or right after
    // it, with no image left.
    const Case cases[] = {
        {"empty bitmap", {}, false},
        {"bitmap cut inside the PNG signature", Cut(cBytes().Raw("\x89PNG\r\n\x1a\n").Get(), 5), false},
        {"bitmap of another format", cBytes().Raw("BM6\0\0\0").Get(), false},
        {"cursor without hot spot", cBytes().U16(1).Get(), true},
        {"cursor with hot spot only", cBytes().U16(1).U16(1).Get(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.isCursor)
            EXPECT_THROW(cImageResource::ParseCursor(c.bytes), xResourceNotLoaded);
        else
            EXPECT_THROW(cImageResource::ParseBitmap(c.bytes), xResourceNotLoaded);
    }
}

} // namespace
