/*
 * Turns the stored bytes of resources into string lists, window and menu templates, accelerator
 * tables, message boxes and images. Find and Load fetch the bytes from the program's store and
 * pass them to the kind's parser, which reads them through a cResourceReader; the order of the
 * reads is the byte layout, so it must not be changed on its own. Find and Load differ only when
 * the resource is missing: one answers nothing, the other throws. Malformed bytes throw from both.
 * The lookups by id then search the parsed object in order, and the first match wins.
 */
#include "platform/core/resource_templates.h"

#include "platform/core/resource_reader_p.h"
#include "platform/core/resource_store.h"

#include <algorithm>

namespace {

// Find and Load of every reader: the program's store, then the reader's Parse.
template <class Reader, class Parse>
std::optional<Reader> FindResource(uint16_t theType, uint16_t theNumber, Parse theParse)
{
    // Only absence gives nullopt; an exception from theParse goes through to the caller, so a
    // damaged resource is not mistaken for a missing one.
    if (const auto* entry = cResourceStore::Program().Find(theType, theNumber))
        return theParse(entry->GetBytes(), theNumber);
    return std::nullopt;
}

// Reader cannot be deduced from the arguments, so it stands first and callers name it, while Parse
// is deduced from the function passed.
template <class Reader, class Parse>
Reader LoadResource(uint16_t theType, uint16_t theNumber, Parse theParse)
{
    return theParse(cResourceStore::Program().Load(theType, theNumber), theNumber);
}

} // namespace

// ---- string lists

cStringListResource cStringListResource::Parse(std::span<const uint8_t> theBytes, uint16_t theNumber)
{
    cResourceReader reader(theBytes, cResourceStore::StringList, theNumber);
    uint16_t count = reader.ReadU16("the entry count");
    // The texts start after the 2-byte count and 4 bytes for each entry: 3 entries put them at
    // offset 14. Checking this before the loop means that the id and offset reads below cannot run
    // short, and that the reserve is for entries whose bytes are there.
    const uint32_t textsStart = 2 + 4u * count;
    if (textsStart > reader.GetSize())
        reader.Fail("its " + std::to_string(count) + " entries need " + std::to_string(textsStart) + " bytes, it has " +
                    std::to_string(reader.GetSize()));

    cStringListResource list;
    list.myEntries.reserve(count);
    for (uint16_t i = 0; i < count; ++i) {
        uint16_t id = reader.ReadU16("an entry id");
        uint16_t offset = reader.ReadU16("an entry offset");
        // Offsets count from the start of the resource, not from the start of the texts. With 3
        // entries in 40 bytes, 14 to 39 are accepted; a smaller one would point into the count or
        // the entry table.
        if (offset < textsStart || offset >= reader.GetSize())
            reader.Fail("the text of id " + std::to_string(id) + " at offset " + std::to_string(offset) +
                        " lies outside its texts (" + std::to_string(textsStart) + " to " +
                        std::to_string(reader.GetSize()) + ")");
        auto text = theBytes.subspan(offset);
        // The search runs to the end of the resource, not to the next entry's offset, so texts may
        // stand in any order and entries may share one. The NUL is not part of the text.
        auto nul = std::find(text.begin(), text.end(), uint8_t(0));
        if (nul == text.end())
            reader.Fail("the text of id " + std::to_string(id) + " has no terminating NUL");
        list.myEntries.push_back({id, std::string_view(reinterpret_cast<const char*>(text.data()),
                                                       static_cast<size_t>(nul - text.begin()))});
    }
    return list;
}

std::optional<cStringListResource> cStringListResource::Find(uint16_t theNumber)
{
    return FindResource<cStringListResource>(cResourceStore::StringList, theNumber, &Parse);
}

cStringListResource cStringListResource::Load(uint16_t theNumber)
{
    return LoadResource<cStringListResource>(cResourceStore::StringList, theNumber, &Parse);
}

std::optional<std::string_view> cStringListResource::FindText(uint16_t theId) const
{
    for (const Entry& entry : myEntries)
        if (entry.myId == theId)
            return entry.myText;
    // An entry with an empty text is found and gives an empty view, which differs from the nullopt
    // of an unknown id.
    return std::nullopt;
}

// ---- window templates

namespace {

// A control is 22 bytes of fixed fields followed by two texts, each with its own length, so the
// place of the next control is known only once this one has been read.
cWindowTemplate::Control ReadControl(cResourceReader& theReader, size_t theIndex)
{
    cWindowTemplate::Control control;
    control.myId = theReader.ReadU16("a control id");
    control.myParent = theReader.ReadU16("a control's parent");
    // A parent is named by its index in the control list, not by its id, and must come earlier:
    // control 2 may name 0 or 1, and control 0 can have no parent. This rules out cycles and lets
    // a reader of the list meet each parent before its children.
    if (control.myParent != cWindowTemplate::kNoParent && control.myParent >= theIndex)
        theReader.Fail("control " + std::to_string(theIndex) + " names control " + std::to_string(control.myParent) +
                       " as its parent, which does not come before it");
    control.myStyle = theReader.ReadU32("a control style");
    control.myX = theReader.ReadI16("a control position");
    control.myY = theReader.ReadI16("a control position");
    control.myWidth = theReader.ReadI16("a control size");
    control.myHeight = theReader.ReadI16("a control size");
    control.myHorzSizing = theReader.ReadU16("a control sizing mode");
    control.myVertSizing = theReader.ReadU16("a control sizing mode");
    control.myResourceId = theReader.ReadU16("a control resource id");
    control.myClassName = theReader.ReadText("a control class name");
    control.myText = theReader.ReadText("a control text");
    if (control.myClassName.empty())
        theReader.Fail("control " + std::to_string(theIndex) + " has no class name");
    return control;
}

} // namespace

cWindowTemplate cWindowTemplate::Parse(std::span<const uint8_t> theBytes, uint16_t theNumber)
{
    cResourceReader reader(theBytes, cResourceStore::WindowTemplate, theNumber);
    cWindowTemplate window;
    window.myStyle = reader.ReadU32("the window style");
    uint16_t unit = reader.ReadU16("the unit");
    // Checked before the cast, so that myUnit holds one of the two known units and no other value.
    if (unit != DialogUnits && unit != Pixels)
        reader.Fail("unknown unit " + std::to_string(unit));
    window.myUnit = static_cast<Unit>(unit);
    window.myX = reader.ReadI16("the window position");
    window.myY = reader.ReadI16("the window position");
    window.myWidth = reader.ReadI16("the window size");
    window.myHeight = reader.ReadI16("the window size");
    window.myFontPointSize = reader.ReadU16("the font size");
    window.myClassName = reader.ReadText("the class name");
    window.myCaption = reader.ReadText("the caption");
    window.myFontFace = reader.ReadText("the font face");
    uint16_t count = reader.ReadU16("the control count");
    // The count is not checked against the size beforehand, because controls vary in length; a
    // count that is too high ends in a failed read within ReadControl. One that is too low is
    // caught by ExpectEnd.
    for (size_t i = 0; i < count; ++i)
        window.myControls.push_back(ReadControl(reader, i));
    reader.ExpectEnd();
    return window;
}

std::optional<cWindowTemplate> cWindowTemplate::Find(uint16_t theNumber)
{
    return FindResource<cWindowTemplate>(cResourceStore::WindowTemplate, theNumber, &Parse);
}

cWindowTemplate cWindowTemplate::Load(uint16_t theNumber)
{
    return LoadResource<cWindowTemplate>(cResourceStore::WindowTemplate, theNumber, &Parse);
}

const cWindowTemplate::Control* cWindowTemplate::FindControl(uint16_t theId) const
{
    // Controls without an id carry kNoId, possibly many of them, so asking for it finds none
    // instead of the first such control.
    if (theId == kNoId)
        return nullptr;
    for (const Control& control : myControls)
        if (control.myId == theId)
            return &control;
    // A match is returned as a pointer into myControls, so it must not be used after the template
    // is gone.
    return nullptr;
}

// ---- menu templates

namespace {

// Reads one menu level: a count, then the items. A pop-up's own level follows directly after its
// text, before its next sibling, so the recursion has to happen at that point to keep the reader
// in step.
void ReadMenuItems(cResourceReader& theReader, std::vector<cMenuTemplate::Item>& theItems, int theDepth)
{
    // Limits the recursion whatever the bytes say. The top level is depth 1, so a pop-up on level
    // kMaxDepth fails even when it holds no items.
    if (theDepth > cMenuTemplate::kMaxDepth)
        theReader.Fail("pop-ups are nested deeper than " + std::to_string(cMenuTemplate::kMaxDepth) + " levels");
    uint16_t count = theReader.ReadU16("an item count");
    for (uint16_t i = 0; i < count; ++i) {
        cMenuTemplate::Item item;
        item.myFlags = theReader.ReadU16("an item's flags");
        item.myId = theReader.ReadU16("an item's command id");
        item.myText = theReader.ReadText("an item's text");
        if (item.IsPopup())
            ReadMenuItems(theReader, item.myItems, theDepth + 1);
        // Moved into the list only after its sub-items have been read, so the whole subtree goes
        // with it.
        theItems.push_back(std::move(item));
    }
}

// Searches depth first, in menu order. The ids of pop-ups and separators are not matched, but the
// items inside a pop-up are; for a plain command myItems is empty and the inner call answers null
// at once.
const cMenuTemplate::Item* FindMenuItem(const std::vector<cMenuTemplate::Item>& theItems, uint16_t theId)
{
    for (const auto& item : theItems) {
        if (!item.IsPopup() && !item.IsSeparator() && item.myId == theId)
            return &item;
        if (const auto* found = FindMenuItem(item.myItems, theId))
            return found;
    }
    return nullptr;
}

} // namespace

cMenuTemplate cMenuTemplate::Parse(std::span<const uint8_t> theBytes, uint16_t theNumber)
{
    cResourceReader reader(theBytes, cResourceStore::MenuTemplate, theNumber);
    cMenuTemplate menu;
    ReadMenuItems(reader, menu.myItems, 1);
    reader.ExpectEnd();
    return menu;
}

std::optional<cMenuTemplate> cMenuTemplate::Find(uint16_t theNumber)
{
    return FindResource<cMenuTemplate>(cResourceStore::MenuTemplate, theNumber, &Parse);
}

cMenuTemplate cMenuTemplate::Load(uint16_t theNumber)
{
    return LoadResource<cMenuTemplate>(cResourceStore::MenuTemplate, theNumber, &Parse);
}

const cMenuTemplate::Item* cMenuTemplate::FindItem(uint16_t theId) const
{
    return FindMenuItem(myItems, theId);
}

// ---- accelerator tables

cAcceleratorTable cAcceleratorTable::Parse(std::span<const uint8_t> theBytes, uint16_t theNumber)
{
    // Each entry takes 6 bytes, so with ExpectEnd a table of 2 entries must be exactly 14 bytes
    // long.
    cResourceReader reader(theBytes, cResourceStore::Accelerators, theNumber);
    cAcceleratorTable table;
    uint16_t count = reader.ReadU16("the entry count");
    for (uint16_t i = 0; i < count; ++i) {
        Accelerator accelerator;
        accelerator.myModifiers = reader.ReadU16("an entry's modifiers");
        accelerator.myKey = reader.ReadU16("an entry's key");
        accelerator.myCommand = reader.ReadU16("an entry's command id");
        table.myAccelerators.push_back(accelerator);
    }
    reader.ExpectEnd();
    return table;
}

std::optional<cAcceleratorTable> cAcceleratorTable::Find(uint16_t theNumber)
{
    return FindResource<cAcceleratorTable>(cResourceStore::Accelerators, theNumber, &Parse);
}

cAcceleratorTable cAcceleratorTable::Load(uint16_t theNumber)
{
    return LoadResource<cAcceleratorTable>(cResourceStore::Accelerators, theNumber, &Parse);
}

uint16_t cAcceleratorTable::FindCommand(uint16_t theKey, uint16_t theModifiers) const
{
    // The modifiers must be equal as a whole: an entry for a key with one modifier does not answer
    // when a second one is given as well.
    for (const Accelerator& accelerator : myAccelerators)
        if (accelerator.myKey == theKey && accelerator.myModifiers == theModifiers)
            return accelerator.myCommand;
    // 0 stands for no match, so an entry whose command is 0 looks the same to the caller as no
    // entry.
    return 0;
}

// ---- message-box templates

cMessageBoxTemplate cMessageBoxTemplate::Parse(std::span<const uint8_t> theBytes, uint16_t theNumber)
{
    cResourceReader reader(theBytes, cResourceStore::MessageBoxTemplate, theNumber);
    cMessageBoxTemplate box;
    box.myTitle = reader.ReadPadded(kTitleSize, "the title");
    box.myText = reader.ReadPadded(kTextSize, "the text");
    uint16_t count = reader.ReadU16("the button count");
    // The size must fit exactly, so missing and surplus bytes are both refused here, before any
    // button is read, with a message that names the button count.
    if (reader.GetRemaining() != count * kButtonSize)
        reader.Fail(std::to_string(count) + " buttons need " + std::to_string(count * kButtonSize) +
                    " bytes after the header, it has " + std::to_string(reader.GetRemaining()));
    for (uint16_t i = 0; i < count; ++i) {
        Button button;
        button.myPosition = reader.ReadU16("a button position");
        button.myResultId = reader.ReadU16("a button result id");
        // The label takes kLabelSize bytes whatever its text, which keeps the next button at a
        // fixed distance.
        button.myLabel = reader.ReadPadded(kLabelSize, "a button label");
        box.myButtons.push_back(std::move(button));
    }
    return box;
}

std::optional<cMessageBoxTemplate> cMessageBoxTemplate::Find(uint16_t theNumber)
{
    return FindResource<cMessageBoxTemplate>(cResourceStore::MessageBoxTemplate, theNumber, &Parse);
}

cMessageBoxTemplate cMessageBoxTemplate::Load(uint16_t theNumber)
{
    return LoadResource<cMessageBoxTemplate>(cResourceStore::MessageBoxTemplate, theNumber, &Parse);
}

// ---- bitmaps and cursors

namespace {

constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);
constexpr std::string_view kXpmSignature("/* XPM */");

// The size is compared first, since std::equal reads as many bytes as the prefix has. The cast
// matters for the PNG signature: where char is signed, its first byte 0x89 is -119 and would not
// equal the stored 137.
bool StartsWith(std::span<const uint8_t> theBytes, std::string_view thePrefix)
{
    return theBytes.size() >= thePrefix.size() &&
           std::equal(thePrefix.begin(), thePrefix.end(), theBytes.begin(),
                      [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; });
}

// Fills in the image and its format and keeps what theImage already holds, such as a cursor's hot
// spot. It takes all the bytes left, so fields in front of the image must be read before the call,
// and no ExpectEnd is needed after it.
cImageResource ReadImage(cResourceReader& theReader, cImageResource theImage)
{
    theImage.myImage = theReader.ReadRest();
    // The format comes from the first bytes alone; the rest of the image is not examined here. An
    // empty image matches neither signature and fails.
    if (StartsWith(theImage.myImage, kPngSignature))
        theImage.myFormat = cImageResource::Png;
    else if (StartsWith(theImage.myImage, kXpmSignature))
        theImage.myFormat = cImageResource::Xpm;
    else
        theReader.Fail("its image is neither PNG nor XPM");
    return theImage;
}

} // namespace

cImageResource cImageResource::ParseBitmap(std::span<const uint8_t> theBytes, uint16_t theNumber)
{
    cResourceReader reader(theBytes, cResourceStore::Bitmap, theNumber);
    return ReadImage(reader, {});
}

cImageResource cImageResource::ParseCursor(std::span<const uint8_t> theBytes, uint16_t theNumber)
{
    cResourceReader reader(theBytes, cResourceStore::Cursor, theNumber);
    cImageResource cursor;
    // The hot spot takes the first 4 bytes, x before y, and the image signature is expected at
    // offset 4.
    cursor.myHotSpotX = reader.ReadU16("the hot spot");
    cursor.myHotSpotY = reader.ReadU16("the hot spot");
    return ReadImage(reader, cursor);
}

cImageResource cImageResource::ParseIcon(std::span<const uint8_t> theBytes, uint16_t theNumber)
{
    // Read like a bitmap; the type passed here makes an error message say "icon".
    cResourceReader reader(theBytes, cResourceStore::Icon, theNumber);
    return ReadImage(reader, {});
}

std::optional<cImageResource> cImageResource::FindIcon(uint16_t theNumber)
{
    return FindResource<cImageResource>(cResourceStore::Icon, theNumber, &ParseIcon);
}

std::optional<cImageResource> cImageResource::FindBitmap(uint16_t theNumber)
{
    return FindResource<cImageResource>(cResourceStore::Bitmap, theNumber, &ParseBitmap);
}

// The type and the parser must belong together: ParseBitmap would look for the signature in the
// cursor's hot spot bytes and refuse the resource.
std::optional<cImageResource> cImageResource::FindCursor(uint16_t theNumber)
{
    return FindResource<cImageResource>(cResourceStore::Cursor, theNumber, &ParseCursor);
}

cImageResource cImageResource::LoadBitmap(uint16_t theNumber)
{
    return LoadResource<cImageResource>(cResourceStore::Bitmap, theNumber, &ParseBitmap);
}

cImageResource cImageResource::LoadCursor(uint16_t theNumber)
{
    return LoadResource<cImageResource>(cResourceStore::Cursor, theNumber, &ParseCursor);
}
