#pragma once
// Typed readers of the program's resources: string lists, window templates, menu templates,
// accelerator tables, message-box templates, bitmaps and cursors. Each reader checks the whole
// resource when it is made: a short or malformed resource throws xResourceNotLoaded naming the
// resource and the fault, and nothing is ever read beyond its bytes. Texts are Windows-1252 bytes.
//
// Every reader has three ways in:
//   Parse(bytes, number)  reads bytes the caller holds (the number only names it in messages);
//   Find(number)          from the program's resources, nullopt when there is none;
//   Load(number)          from the program's resources, xResourceNotFound when there is none.
// All values are little-endian.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// String list (type 257): a 16-bit count, then per entry a 16-bit id and the 16-bit offset of its
// text from the start of the list, then the NUL-terminated texts. An id names one text of the
// list; where the system speaks of a list's entries by index, the index is the id.
class cStringListResource {
public:
    // The texts of the framing library's notices, keyed by message code (13034 and up).
    static constexpr uint16_t kNoticeTexts = 13246;

    struct Entry {
        uint16_t myId;
        std::string_view myText;   // views into the resource's bytes
    };

    static cStringListResource Parse(std::span<const uint8_t> theBytes, uint16_t theNumber = 0);
    static std::optional<cStringListResource> Find(uint16_t theNumber);
    static cStringListResource Load(uint16_t theNumber);

    uint16_t GetCount() const { return static_cast<uint16_t>(myEntries.size()); }
    const std::vector<Entry>& GetEntries() const { return myEntries; }   // in stored order
    // The text of the first entry with theId, nullopt when the list has none.
    std::optional<std::string_view> FindText(uint16_t theId) const;
    bool HasId(uint16_t theId) const { return FindText(theId).has_value(); }

private:
    std::vector<Entry> myEntries;
};

// Window template (type 259): a dialog or window with its controls. Positions are in the
// template's unit; a control's position is relative to the control that encloses it, or to the
// window's client area. Style bits are Windows' values.
//
// Stored form: u32 style, u16 unit, i16 x, y, width, height, u16 font point size (0: the default
// font), text class name (empty: a dialog), text caption, text font face, u16 control count, then
// per control: u16 id, u16 parent (index of the enclosing control, 0xFFFF: the window), u32
// style, i16 x, y, width, height, u16 horizontal and u16 vertical sizing mode, u16 resource id
// (the bitmap of a picture or picture button, 0: none), text class name, text text. A text is a
// u16 length and that many bytes. A parent must come before its children.
class cWindowTemplate {
public:
    enum Unit : uint16_t { DialogUnits = 0, Pixels = 1 };
    static constexpr uint16_t kNoId = 0xFFFF;        // a control that nothing refers to
    static constexpr uint16_t kNoParent = 0xFFFF;

    enum Style : uint32_t {
        WS_POPUP = 0x80000000u,
        WS_CHILD = 0x40000000u,
        WS_VISIBLE = 0x10000000u,
        WS_DISABLED = 0x08000000u,
        WS_CAPTION = 0x00C00000u,
        WS_BORDER = 0x00800000u,
        WS_VSCROLL = 0x00200000u,
        WS_HSCROLL = 0x00100000u,
        WS_SYSMENU = 0x00080000u,
        WS_GROUP = 0x00020000u,
        WS_TABSTOP = 0x00010000u,
        DS_MODALFRAME = 0x00000080u,
        BS_DEFPUSHBUTTON = 0x00000001u,
        ES_MULTILINE = 0x00000004u,
        ES_PASSWORD = 0x00000020u,
        ES_AUTOHSCROLL = 0x00000080u,
        ES_READONLY = 0x00000800u,
        SS_CENTER = 0x00000001u,
        SS_RIGHT = 0x00000002u,
        LBS_SORT = 0x00000002u,
    };

    struct Control {
        uint16_t myId = kNoId;
        uint16_t myParent = kNoParent;
        uint32_t myStyle = 0;
        int16_t myX = 0, myY = 0, myWidth = 0, myHeight = 0;
        uint16_t myHorzSizing = 0, myVertSizing = 0;   // the pane sizing modes; 0: fixed
        uint16_t myResourceId = 0;
        std::string myClassName;                       // "cPushButton", "zKesPanel", ...
        std::string myText;

        bool HasStyle(uint32_t theBits) const { return (myStyle & theBits) == theBits; }
    };

    static cWindowTemplate Parse(std::span<const uint8_t> theBytes, uint16_t theNumber = 0);
    static std::optional<cWindowTemplate> Find(uint16_t theNumber);
    static cWindowTemplate Load(uint16_t theNumber);

    // The first control with theId, null when there is none (or theId is kNoId).
    const Control* FindControl(uint16_t theId) const;

    uint32_t myStyle = 0;
    Unit myUnit = DialogUnits;
    int16_t myX = 0, myY = 0, myWidth = 0, myHeight = 0;
    uint16_t myFontPointSize = 0;
    std::string myClassName;   // the window's own class (a toolbar template names its root class)
    std::string myCaption;
    std::string myFontFace;
    std::vector<Control> myControls;   // in template order (tab order)
};

// Menu template (type 260): a menu bar, or the items of one pop-up, as a tree. Texts carry their
// & mnemonics and, after a tab, the text of the item's accelerator ("&Print...\tCtrl+P").
//
// Stored form: u16 item count, then per item: u16 flags, u16 command id, text (u16 length and
// bytes); a pop-up item is followed by its own u16 item count and items. At most kMaxDepth levels.
class cMenuTemplate {
public:
    enum Flags : uint16_t {
        Grayed = 0x0001,
        Disabled = 0x0002,
        Checked = 0x0008,
        Popup = 0x0010,
        Separator = 0x0800,
    };
    static constexpr int kMaxDepth = 8;

    struct Item {
        uint16_t myFlags = 0;
        uint16_t myId = 0;          // 0 for pop-ups and separators
        std::string myText;
        std::vector<Item> myItems;  // a pop-up's items

        bool IsPopup() const { return (myFlags & Popup) != 0; }
        bool IsSeparator() const { return (myFlags & Separator) != 0; }
        bool IsGrayed() const { return (myFlags & Grayed) != 0; }
        bool IsChecked() const { return (myFlags & Checked) != 0; }
    };

    static cMenuTemplate Parse(std::span<const uint8_t> theBytes, uint16_t theNumber = 0);
    static std::optional<cMenuTemplate> Find(uint16_t theNumber);
    static cMenuTemplate Load(uint16_t theNumber);

    // The first command item with theId anywhere in the tree, null when there is none.
    const Item* FindItem(uint16_t theId) const;

    std::vector<Item> myItems;
};

// Accelerator table (type 9): keys that give commands. A menu template's accelerators are the
// table with the menu's number. Keys are Windows virtual-key codes: letters and digits are their
// upper-case character codes, the others below.
//
// Stored form: u16 count, then per entry u16 modifiers, u16 key, u16 command id.
class cAcceleratorTable {
public:
    enum Modifier : uint16_t { Shift = 0x04, Control = 0x08, Alt = 0x10 };
    enum Key : uint16_t {
        Back = 0x08, Tab = 0x09, Return = 0x0D, Escape = 0x1B, Space = 0x20,
        PageUp = 0x21, PageDown = 0x22, End = 0x23, Home = 0x24,
        Left = 0x25, Up = 0x26, Right = 0x27, Down = 0x28,
        Insert = 0x2D, Delete = 0x2E, F1 = 0x70, F12 = 0x7B,
    };

    struct Accelerator {
        uint16_t myModifiers = 0;
        uint16_t myKey = 0;
        uint16_t myCommand = 0;
    };

    static cAcceleratorTable Parse(std::span<const uint8_t> theBytes, uint16_t theNumber = 0);
    static std::optional<cAcceleratorTable> Find(uint16_t theNumber);
    static cAcceleratorTable Load(uint16_t theNumber);

    // The command for a key with exactly these modifiers, 0 when there is none.
    uint16_t FindCommand(uint16_t theKey, uint16_t theModifiers) const;

    std::vector<Accelerator> myAccelerators;
};

// Message-box template (type 13644), byte-exact: a 64-byte title and a 256-byte text, both
// NUL-padded (placeholders %%1 and %%2), a u16 button count, then per button 36 bytes: u16
// position (from 0, left to right), u16 result id, 32-byte NUL-padded label.
class cMessageBoxTemplate {
public:
    static constexpr uint32_t kTitleSize = 64;
    static constexpr uint32_t kTextSize = 256;
    static constexpr uint32_t kLabelSize = 32;
    static constexpr uint32_t kHeaderSize = kTitleSize + kTextSize + 2;   // 322
    static constexpr uint32_t kButtonSize = 4 + kLabelSize;               // 36

    struct Button {
        uint16_t myPosition = 0;
        uint16_t myResultId = 0;
        std::string myLabel;
    };

    static cMessageBoxTemplate Parse(std::span<const uint8_t> theBytes, uint16_t theNumber = 0);
    static std::optional<cMessageBoxTemplate> Find(uint16_t theNumber);
    static cMessageBoxTemplate Load(uint16_t theNumber);

    std::string myTitle;   // up to the first NUL of its field
    std::string myText;
    std::vector<Button> myButtons;   // in stored order
};

// Bitmap (type 2), icon (type 14) and cursor (type 12) resources: a PNG or XPM image that ui
// decodes. A bitmap or an icon is the image file's bytes; a cursor is a u16 hot-spot x and y, then
// the image file's bytes.
class cImageResource {
public:
    enum Format : uint16_t { Png = 1, Xpm = 2 };

    static cImageResource ParseBitmap(std::span<const uint8_t> theBytes, uint16_t theNumber = 0);
    static cImageResource ParseCursor(std::span<const uint8_t> theBytes, uint16_t theNumber = 0);
    static std::optional<cImageResource> FindBitmap(uint16_t theNumber);
    static std::optional<cImageResource> FindCursor(uint16_t theNumber);
    static cImageResource LoadBitmap(uint16_t theNumber);
    static cImageResource LoadCursor(uint16_t theNumber);
    static cImageResource ParseIcon(std::span<const uint8_t> theBytes, uint16_t theNumber = 0);
    static std::optional<cImageResource> FindIcon(uint16_t theNumber);

    Format myFormat = Png;
    uint16_t myHotSpotX = 0, myHotSpotY = 0;   // cursors only
    std::span<const uint8_t> myImage;          // the image file, in the resource's bytes
};
