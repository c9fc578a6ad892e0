/*
 * Turns a resource script into the binary forms of its resources. Compile wraps the text in a line
 * source, and Run takes one top-level statement at a time and hands it to the routine for its
 * kind. A block routine pulls further lines from the same source through ForEachLine, gathers and
 * checks what they say, writes little-endian bytes with cBytes and passes them to Add, which
 * refuses a type and number already used. Since all levels share one script position, a routine
 * must consume its block completely before it returns.
 */
#include "resources/tools/resource_compiler.h"

#include "resources/tools/line_reader.h"
#include "resources/tools/script_lines.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>

namespace {

// Resource types and stored-form constants; they must match platform/core/resource_store.h and
// resource_templates.h, which the generated code and the readers' tests check.
enum : uint16_t {
    kBitmap = 2, kAccelerators = 9, kCursor = 12, kIcon = 14, kStringList = 257, kWindowTemplate = 259,
    kMenuTemplate = 260, kMessageBoxTemplate = 13644,
};
constexpr uint32_t WS_POPUP = 0x80000000u, WS_CHILD = 0x40000000u, WS_VISIBLE = 0x10000000u,
                   WS_DISABLED = 0x08000000u, WS_CAPTION = 0x00C00000u, WS_SYSMENU = 0x00080000u,
                   DS_MODALFRAME = 0x00000080u, BS_DEFPUSHBUTTON = 0x00000001u;
constexpr uint16_t kMenuGrayed = 0x0001, kMenuDisabled = 0x0002, kMenuChecked = 0x0008, kMenuPopup = 0x0010,
                   kMenuSeparator = 0x0800;
constexpr uint16_t kShift = 0x04, kControl = 0x08, kAlt = 0x10;
// Marks both a control without an id and a control without a parent, which is why a control's
// index may not reach 0xFFFF.
constexpr uint16_t kNoId = 0xFFFF;
constexpr int kMaxMenuDepth = 8;

// Bits of class-specific styles overlap: SS_RIGHT and LBS_SORT are both 0x2, ES_READONLY and
// LBS_EXTENDEDSEL both 0x800. Nothing here ties a name to a control class, so the script must pick
// the name that suits the control. The lookup is case-sensitive.
const std::map<std::string, uint32_t> kStyleNames = {
    {"WS_POPUP", WS_POPUP}, {"WS_CHILD", WS_CHILD}, {"WS_VISIBLE", WS_VISIBLE}, {"WS_DISABLED", WS_DISABLED},
    {"WS_CAPTION", WS_CAPTION}, {"WS_BORDER", 0x00800000u}, {"WS_VSCROLL", 0x00200000u},
    {"WS_HSCROLL", 0x00100000u}, {"WS_SYSMENU", WS_SYSMENU}, {"WS_GROUP", 0x00020000u},
    {"WS_TABSTOP", 0x00010000u}, {"DS_MODALFRAME", DS_MODALFRAME}, {"BS_DEFPUSHBUTTON", BS_DEFPUSHBUTTON},
    {"ES_MULTILINE", 0x4u}, {"ES_PASSWORD", 0x20u}, {"ES_AUTOHSCROLL", 0x80u}, {"ES_READONLY", 0x800u},
    {"SS_CENTER", 0x1u}, {"SS_RIGHT", 0x2u}, {"LBS_SORT", 0x2u}, {"LBS_MULTIPLESEL", 0x8u},
    {"LBS_EXTENDEDSEL", 0x800u},
};

// Windows virtual-key codes of named keys, looked up after upper-casing, so that a script may
// write Del or DEL. Aliases share a code, which lets AddAccelerator see Del and Delete as the same
// key.
const std::map<std::string, uint16_t> kKeyNames = {
    {"BACKSPACE", 0x08}, {"TAB", 0x09}, {"ENTER", 0x0D}, {"RETURN", 0x0D}, {"ESC", 0x1B}, {"ESCAPE", 0x1B},
    {"SPACE", 0x20}, {"PGUP", 0x21}, {"PAGEUP", 0x21}, {"PGDN", 0x22}, {"PAGEDOWN", 0x22}, {"END", 0x23},
    {"HOME", 0x24}, {"LEFT", 0x25}, {"UP", 0x26}, {"RIGHT", 0x27}, {"DOWN", 0x28}, {"INS", 0x2D},
    {"INSERT", 0x2D}, {"DEL", 0x2E}, {"DELETE", 0x2E},
};

const char* KindName(uint16_t theType)
{
    switch (theType) {
    case kBitmap: return "bitmap";
    case kAccelerators: return "accelerator table";
    case kCursor: return "cursor";
    case kIcon: return "icon";
    case kStringList: return "string list";
    case kWindowTemplate: return "window template";
    case kMenuTemplate: return "menu template";
    default: return "message-box template";
    }
}

std::string Upper(std::string theText)
{
    for (char& c : theText)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return theText;
}

// ---- stored forms, little-endian

class cBytes {
public:
    // Low byte first whatever the machine's byte order: 0x1234 becomes 34 12, and U32 writes its
    // low half first.
    void U16(uint16_t theValue) { myBytes.push_back(theValue & 0xFF); myBytes.push_back(theValue >> 8); }
    void U32(uint32_t theValue) { U16(theValue & 0xFFFF); U16(theValue >> 16); }
    void Raw(std::string_view theBytes) { myBytes.insert(myBytes.end(), theBytes.begin(), theBytes.end()); }
    void Text(std::string_view theText) { U16(static_cast<uint16_t>(theText.size())); Raw(theText); }
    // theText must not be longer than theSize, or the subtraction wraps around to a huge count;
    // MessageBox makes sure of that by passing its texts through Fitting.
    void Padded(std::string_view theText, size_t theSize)
    {
        Raw(theText);
        myBytes.insert(myBytes.end(), theSize - theText.size(), 0);
    }
    void PutU16At(size_t theOffset, uint16_t theValue)
    {
        myBytes[theOffset] = theValue & 0xFF;
        myBytes[theOffset + 1] = theValue >> 8;
    }
    size_t GetSize() const { return myBytes.size(); }
    std::vector<uint8_t> Take() { return std::move(myBytes); }

private:
    std::vector<uint8_t> myBytes;
};

// ---- the compiler proper

class cCompiler {
public:
    explicit cCompiler(cScriptLines& theScript) : myScript(theScript) {}

    cResourceCompiler::Output Run()
    {
        while (!myScript.AtEnd()) {
            cLineReader line(myScript, myScript.Next());
            std::string kind = line.Word("a resource kind");
            uint16_t number = line.U16("a resource number");
            if (kind == "strings") StringList(line, number);
            else if (kind == "window") WindowTemplate(line, number);
            else if (kind == "menu") MenuTemplate(line, number);
            else if (kind == "accelerators") Accelerators(line, number);
            else if (kind == "msgbox") MessageBox(line, number);
            else if (kind == "bitmap") Image(line, kBitmap, number);
            else if (kind == "cursor") Image(line, kCursor, number);
            else if (kind == "icon") Image(line, kIcon, number);
            else line.Fail("unknown resource kind \"" + kind + "\"");
        }
        return std::move(myOutput);
    }

private:
    // The lines of a block up to its closing "}".
    template <class Each>
    void ForEachLine(cLineReader& theOpener, Each theEach)
    {
        if (!theOpener.OpensBlock())
            theOpener.Fail("expected \"{\" at the end of the line");
        // theEach may open a block of its own on the same script; that inner loop takes its lines
        // and its "}" first, so the "}" seen here belongs to this block.
        while (true) {
            // At the end of the script there is no line left to blame, so the message names the
            // line that opened the block.
            if (myScript.AtEnd())
                theOpener.Fail("this block has no closing \"}\"");
            const Line& next = myScript.Next();
            if (IsBlockEnd(next))
                return;
            cLineReader line(myScript, next);
            theEach(line);
        }
    }

    void Add(cLineReader& theLine, uint16_t theType, uint16_t theNumber, std::vector<uint8_t> theBytes)
    {
        // Type and number together form the key, so a menu and a window may share a number while
        // two menus may not. Accelerators made from a menu are entered here too and collide with
        // an accelerators statement of the same number.
        if (!mySeen.insert({theType, theNumber}).second)
            theLine.Fail(std::string(KindName(theType)) + " " + std::to_string(theNumber) + " appears twice");
        myOutput.myResources.push_back({theType, theNumber, std::move(theBytes)});
    }

    // strings N { [id] "text" ... }: an entry without an id takes the one after the previous entry's (from 0).
    void StringList(cLineReader& theOpener, uint16_t theNumber)
    {
        std::vector<std::pair<uint16_t, std::string>> entries;
        std::set<uint16_t> ids;
        // Held as a long so that the id after 65535 becomes 65536 and is refused instead of
        // wrapping to 0. After an entry with id 5, an entry without one gets 6.
        long nextId = 0;
        ForEachLine(theOpener, [&](cLineReader& line) {
            long id = line.NextIs(Token::Word) ? line.U16("a string id") : nextId;
            if (id > 0xFFFF)
                line.Fail("the string id after 65535 is out of range");
            std::string text = line.Text("the string's text");
            line.ExpectEnd();
            if (text.find('\0') != std::string::npos)
                line.Fail("a string list text cannot hold a NUL");
            if (!ids.insert(static_cast<uint16_t>(id)).second)
                line.Fail("string id " + std::to_string(id) + " appears twice in list " + std::to_string(theNumber));
            entries.emplace_back(static_cast<uint16_t>(id), std::move(text));
            nextId = id + 1;
        });
        cBytes bytes;
        bytes.U16(static_cast<uint16_t>(entries.size()));
        // The texts start after the count and one four-byte pair of id and offset per entry. For
        // the texts "ab" and "c" that is 2 + 4 * 2 = 10, so their offsets are 10 and 13, counting
        // the NUL after "ab".
        size_t offset = 2 + 4 * entries.size();
        for (const auto& [id, text] : entries) {
            // Offsets are stored in 16 bits. The test also catches an entry count too large for
            // its field, because 16384 entries already put the first text at 65538.
            if (offset > 0xFFFF)
                theOpener.Fail("string list " + std::to_string(theNumber) + " is longer than 65535 bytes");
            bytes.U16(id);
            bytes.U16(static_cast<uint16_t>(offset));
            offset += text.size() + 1;
        }
        for (const auto& entry : entries) {
            bytes.Raw(entry.second);
            bytes.Raw(std::string_view("\0", 1));
        }
        Add(theOpener, kStringList, theNumber, bytes.Take());
    }

    // Style words: a Windows style name, or a number.
    static std::optional<uint32_t> StyleBits(const std::string& theWord)
    {
        if (auto found = kStyleNames.find(theWord); found != kStyleNames.end())
            return found->second;
        auto isHexDigit = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
        // Only hexadecimal with one to eight digits passes, so the value fits in 32 bits and stoul
        // cannot throw; a decimal word such as 16 is refused.
        bool isHex = theWord.size() > 2 && theWord.size() <= 10 && theWord[0] == '0' &&
                     (theWord[1] == 'x' || theWord[1] == 'X') && std::all_of(theWord.begin() + 2, theWord.end(), isHexDigit);
        if (!isHex)
            return std::nullopt;
        return static_cast<uint32_t>(std::stoul(theWord, nullptr, 16));
    }

    // One control as read, before it is written out. myParent is the enclosing control's position
    // in the template's flat list, not its id, so that a control without an id can hold children
    // too.
    struct Control {
        uint16_t myId = kNoId, myParent = kNoId;
        uint32_t myStyle = WS_CHILD | WS_VISIBLE;
        int16_t myRect[4] = {0, 0, 0, 0};
        uint16_t mySizing[2] = {0, 0};
        uint16_t myResourceId = 0;
        std::string myClass, myText;
    };

    // control CLASS ID|- X Y WIDTH HEIGHT ["text"] [options] [{ children }]
    void ReadControl(cLineReader& theLine, uint16_t theParent, std::vector<Control>& theControls)
    {
        Control control;
        control.myParent = theParent;
        control.myClass = theLine.Word("a control class name");
        // A dash leaves kNoId in place; such controls may occur repeatedly, since the duplicate
        // check in WindowTemplate passes over them.
        if (theLine.NextIsWord("-"))
            theLine.Word("-");
        else
            control.myId = theLine.U16("a control id");
        for (auto& value : control.myRect)
            value = theLine.I16("a control position or size");
        if (theLine.NextIs(Token::Text))
            control.myText = theLine.Text("the control's text");
        // Options take effect in the order written: hidden clears the visible bit, but WS_VISIBLE
        // after it sets the bit again. Style words can only add bits.
        while (theLine.NextIs(Token::Word)) {
            std::string option = theLine.Word("an option");
            if (option == "default") control.myStyle |= BS_DEFPUSHBUTTON;
            else if (option == "hidden") control.myStyle &= ~WS_VISIBLE;
            else if (option == "disabled") control.myStyle |= WS_DISABLED;
            else if (option == "bitmap") control.myResourceId = theLine.U16("a bitmap number");
            else if (option == "sizing") {
                control.mySizing[0] = theLine.U16("the horizontal sizing mode");
                control.mySizing[1] = theLine.U16("the vertical sizing mode");
            } else if (auto bits = StyleBits(option)) control.myStyle |= *bits;
            else theLine.Fail("unknown control option \"" + option + "\"");
        }
        const size_t index = theControls.size();
        // Stops at 65535 controls, numbered 0 to 65534, so that no index equals kNoId and the
        // count still fits in 16 bits.
        if (index >= kNoId)
            theLine.Fail("too many controls");
        // Added before its children, so that a parent precedes them in the list and they can be
        // given its index. A panel at 0 with one button gives the button index 1 and parent 0; a
        // top-level control after it gets index 2 and parent 0xFFFF. Only the index is kept,
        // because adding children may move the vector's elements.
        theControls.push_back(control);
        if (theLine.NextIs(Token::Open))
            ForEachLine(theLine, [&](cLineReader& child) {
                if (child.Word("\"control\"") != "control")
                    child.Fail("only controls can be nested in a control");
                ReadControl(child, static_cast<uint16_t>(index), theControls);
            });
        else
            theLine.ExpectEnd();
    }

    void WindowTemplate(cLineReader& theOpener, uint16_t theNumber)
    {
        // These bits apply when there is no style line; a style line starts again from 0, so it
        // must name everything the window needs.
        uint32_t style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
        uint16_t unit = 0, fontSize = 0;
        int16_t rect[4] = {0, 0, 0, 0};
        std::string className, caption, fontFace;
        std::vector<Control> controls;
        std::set<uint16_t> ids;
        ForEachLine(theOpener, [&](cLineReader& line) {
            std::string what = line.Word("a window statement");
            if (what == "control") {
                size_t first = controls.size();
                ReadControl(line, kNoId, controls);
                // One control line can add a whole tree, so the check covers all controls from
                // first on; a duplicate among the children is reported with the outermost
                // control's line.
                for (size_t i = first; i < controls.size(); ++i)
                    if (controls[i].myId != kNoId && !ids.insert(controls[i].myId).second)
                        line.Fail("control id " + std::to_string(controls[i].myId) + " appears twice in window " +
                                  std::to_string(theNumber));
                return;
            }
            if (what == "caption") caption = line.Text("the caption");
            else if (what == "class") className = line.Word("a class name");
            else if (what == "rect") for (auto& value : rect) value = line.I16("a position or size");
            else if (what == "font") {
                fontSize = line.U16("a point size");
                fontFace = line.Text("a font face");
            } else if (what == "unit") {
                std::string name = line.Word("a unit");
                if (name != "dialog" && name != "pixels")
                    line.Fail("the unit is \"dialog\" or \"pixels\"");
                unit = name == "pixels" ? 1 : 0;
            } else if (what == "style") {
                style = 0;
                while (!line.AtEnd()) {
                    std::string word = line.Word("a style");
                    auto bits = StyleBits(word);
                    if (!bits)
                        line.Fail("unknown style \"" + word + "\"");
                    style |= *bits;
                }
            } else line.Fail("unknown window statement \"" + what + "\"");
            line.ExpectEnd();
        });
        cBytes bytes;
        // The order of these writes is the stored form, so a change here needs the same change in
        // the reader. With empty texts, the part up to and including the control count takes 4 + 2
        // + 8 + 2 + 6 + 2 = 24 bytes.
        bytes.U32(style);
        bytes.U16(unit);
        for (int16_t value : rect)
            bytes.U16(static_cast<uint16_t>(value));
        bytes.U16(fontSize);
        bytes.Text(className);
        bytes.Text(caption);
        bytes.Text(fontFace);
        bytes.U16(static_cast<uint16_t>(controls.size()));
        for (const Control& control : controls) {
            bytes.U16(control.myId);
            bytes.U16(control.myParent);
            bytes.U32(control.myStyle);
            for (int16_t value : control.myRect)
                bytes.U16(static_cast<uint16_t>(value));
            bytes.U16(control.mySizing[0]);
            bytes.U16(control.mySizing[1]);
            bytes.U16(control.myResourceId);
            bytes.Text(control.myClass);
            bytes.Text(control.myText);
        }
        Add(theOpener, kWindowTemplate, theNumber, bytes.Take());
    }

    // Modifiers and a key: "Ctrl+Shift+F5", "Del", "Ctrl+P".
    static bool ParseKey(const std::string& theSpec, uint16_t& theModifiers, uint16_t& theKey)
    {
        theModifiers = 0;
        std::string rest = theSpec;
        // A plus sign separates only when something follows it, so "Ctrl+" is left as the key name
        // CTRL+ and refused. Ctrl+Shift+F5 yields the modifiers 0x08 | 0x04 = 0x0C and leaves F5
        // as the key.
        for (size_t plus; (plus = rest.find('+')) != std::string::npos && plus + 1 < rest.size();) {
            std::string modifier = rest.substr(0, plus);
            modifier = Upper(modifier);
            if (modifier == "CTRL") theModifiers |= kControl;
            else if (modifier == "SHIFT") theModifiers |= kShift;
            else if (modifier == "ALT") theModifiers |= kAlt;
            else return false;
            rest = rest.substr(plus + 1);
        }
        std::string key = Upper(rest);
        // For letters and digits the Windows virtual-key code equals the upper-case ASCII code: p
        // gives 0x50. F alone is taken here as a letter.
        if (key.size() == 1 && std::isalnum(static_cast<unsigned char>(key[0]))) {
            theKey = static_cast<uint8_t>(key[0]);
            return true;
        }
        if (key.size() >= 2 && key[0] == 'F' && std::all_of(key.begin() + 1, key.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            int n = std::stoi(key.substr(1));
            if (n < 1 || n > 12)
                return false;
            // F1 to F12 have consecutive codes from 0x70, so F5 becomes 0x74.
            theKey = static_cast<uint16_t>(0x70 + n - 1);
            return true;
        }
        if (auto found = kKeyNames.find(key); found != kKeyNames.end()) {
            theKey = found->second;
            return true;
        }
        return false;
    }

    struct Accelerator {
        uint16_t myModifiers, myKey, myCommand;
    };

    void AddAccelerator(cLineReader& theLine, const std::string& theSpec, uint16_t theCommand,
                        std::vector<Accelerator>& theTable)
    {
        Accelerator accelerator{0, 0, theCommand};
        if (!ParseKey(theSpec, accelerator.myModifiers, accelerator.myKey))
            theLine.Fail("unknown key \"" + theSpec + "\"");
        // Compares parsed keys rather than spellings, so Ctrl+Shift+X and Shift+Ctrl+X clash.
        // Within a table a combination can stand for only one command.
        for (const auto& other : theTable)
            if (other.myKey == accelerator.myKey && other.myModifiers == accelerator.myModifiers)
                theLine.Fail("key " + theSpec + " is given twice");
        theTable.push_back(accelerator);
    }

    void WriteAccelerators(cLineReader& theLine, uint16_t theNumber, const std::vector<Accelerator>& theTable)
    {
        cBytes bytes;
        bytes.U16(static_cast<uint16_t>(theTable.size()));
        for (const auto& accelerator : theTable) {
            bytes.U16(accelerator.myModifiers);
            bytes.U16(accelerator.myKey);
            bytes.U16(accelerator.myCommand);
        }
        Add(theLine, kAccelerators, theNumber, bytes.Take());
    }

    // accelerators N { KEY COMMAND ... }
    void Accelerators(cLineReader& theOpener, uint16_t theNumber)
    {
        std::vector<Accelerator> table;
        ForEachLine(theOpener, [&](cLineReader& line) {
            std::string key = line.Word("a key");
            uint16_t command = line.U16("a command id");
            line.ExpectEnd();
            AddAccelerator(line, key, command, table);
        });
        WriteAccelerators(theOpener, theNumber, table);
    }

    // popup "text" { ... } | item "text" ID [key KEY] [grayed] [disabled] [checked] | separator
    void MenuItems(cLineReader& theOpener, cBytes& theBytes, int theDepth, std::vector<Accelerator>& theKeys)
    {
        if (theDepth > kMaxMenuDepth)
            theOpener.Fail("pop-ups are nested deeper than " + std::to_string(kMaxMenuDepth) + " levels");
        // The number of items is known only at the closing brace, when nested items may already
        // have been written behind it, so a zero holds the place until PutU16At fills it in. It
        // counts this level only; a nested pop-up starts with a count of its own.
        const size_t countAt = theBytes.GetSize();
        theBytes.U16(0);
        uint16_t count = 0;
        ForEachLine(theOpener, [&](cLineReader& line) {
            ++count;
            std::string what = line.Word("\"popup\", \"item\" or \"separator\"");
            if (what == "separator") {
                line.ExpectEnd();
                theBytes.U16(kMenuSeparator);
                theBytes.U16(0);
                theBytes.Text("");
                return;
            }
            if (what != "popup" && what != "item")
                line.Fail("unknown menu statement \"" + what + "\"");
            std::string text = line.Text("the item's text");
            // A pop-up is stored with id 0 and cannot take a key, since it has no command for the
            // key to send.
            uint16_t flags = what == "popup" ? kMenuPopup : 0;
            uint16_t id = what == "item" ? line.U16("a command id") : 0;
            while (line.NextIs(Token::Word)) {
                std::string option = line.Word("an option");
                if (option == "grayed") flags |= kMenuGrayed;
                else if (option == "disabled") flags |= kMenuDisabled;
                else if (option == "checked") flags |= kMenuChecked;
                else if (option == "key" && what == "item") {
                    std::string key = line.Word("a key");
                    AddAccelerator(line, key, id, theKeys);
                    // The key is shown after a tab: "Print" with the key Ctrl+P becomes
                    // "Print\tCtrl+P". A text that already holds a tab keeps its own wording.
                    if (text.find('\t') == std::string::npos)
                        text += "\t" + key;
                } else line.Fail("unknown item option \"" + option + "\"");
            }
            // Written only after the options, which can still change the flags and the text, and
            // before the nested items, which must follow their pop-up.
            theBytes.U16(flags);
            theBytes.U16(id);
            theBytes.Text(text);
            if (flags & kMenuPopup)
                MenuItems(line, theBytes, theDepth + 1, theKeys);
            else
                line.ExpectEnd();
        });
        theBytes.PutU16At(countAt, count);
    }

    // menu N { items }: the keys of its items become accelerator table N.
    void MenuTemplate(cLineReader& theOpener, uint16_t theNumber)
    {
        cBytes bytes;
        std::vector<Accelerator> keys;
        // One key list serves all levels of the menu, so a key used in two pop-ups is refused. A
        // menu without keys adds no table and leaves its number free for an accelerators
        // statement.
        MenuItems(theOpener, bytes, 1, keys);
        Add(theOpener, kMenuTemplate, theNumber, bytes.Take());
        if (!keys.empty())
            WriteAccelerators(theOpener, theNumber, keys);
    }

    // msgbox N { title "..." | text "..." | button "label" RESULT [position P] }
    void MessageBox(cLineReader& theOpener, uint16_t theNumber)
    {
        std::string title, text;
        struct Button { uint16_t myPosition, myResult; std::string myLabel; };
        std::vector<Button> buttons;
        ForEachLine(theOpener, [&](cLineReader& line) {
            std::string what = line.Word("\"title\", \"text\" or \"button\"");
            if (what == "title") title = Fitting(line, line.Text("the title"), 64, "title");
            else if (what == "text") text = Fitting(line, line.Text("the text"), 256, "text");
            else if (what == "button") {
                // The position starts as the button's index, and an explicit position changes that
                // button alone: three buttons with position 5 on the second get 0, 5 and 2.
                Button button{static_cast<uint16_t>(buttons.size()), 0, Fitting(line, line.Text("the label"), 32, "label")};
                button.myResult = line.U16("a result id");
                if (line.NextIsWord("position")) {
                    line.Word("position");
                    button.myPosition = line.U16("a position");
                }
                buttons.push_back(std::move(button));
            } else line.Fail("unknown message-box statement \"" + what + "\"");
            line.ExpectEnd();
        });
        cBytes bytes;
        // The fields have fixed widths: 64 + 256 + 2 = 322 bytes, and 36 more per button, so a box
        // with two buttons takes 394.
        bytes.Padded(title, 64);
        bytes.Padded(text, 256);
        bytes.U16(static_cast<uint16_t>(buttons.size()));
        for (const Button& button : buttons) {
            bytes.U16(button.myPosition);
            bytes.U16(button.myResult);
            bytes.Padded(button.myLabel, 32);
        }
        Add(theOpener, kMessageBoxTemplate, theNumber, bytes.Take());
    }

    // A padded field keeps a NUL after its text, so that a reader always finds the end.
    static std::string Fitting(cLineReader& theLine, std::string theText, size_t theField, const char* theWhat)
    {
        // Equality is refused too, because one byte must stay for the NUL: a title can have at
        // most 63 bytes.
        if (theText.size() >= theField)
            theLine.Fail(std::string("the ") + theWhat + " has " + std::to_string(theText.size()) +
                         " bytes; its field holds " + std::to_string(theField - 1) + " and the NUL");
        if (theText.find('\0') != std::string::npos)
            theLine.Fail(std::string("the ") + theWhat + " cannot hold a NUL");
        return theText;
    }

    // bitmap N "file" | icon N "file" | cursor N "file" HOTX HOTY; the file name is relative to
    // the script.
    void Image(cLineReader& theLine, uint16_t theType, uint16_t theNumber)
    {
        std::filesystem::path file = myScript.GetPath().parent_path() / theLine.Text("an image file name");
        cBytes bytes;
        // A cursor's hot spot precedes the image data as four bytes; bitmaps and icons start with
        // the image at once.
        if (theType == kCursor) {
            bytes.U16(theLine.U16("the hot spot's x"));
            bytes.U16(theLine.U16("the hot spot's y"));
        }
        theLine.ExpectEnd();
        std::ifstream in(file, std::ios::binary);
        if (!in)
            theLine.Fail("cannot read " + file.string());
        std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The content decides, not the file's extension; rfind with position 0 tests whether the
        // data begins with the mark. The image bytes are then stored unchanged.
        static const std::string kPng("\x89PNG\r\n\x1a\n", 8);
        if (image.rfind(kPng, 0) != 0 && image.rfind("/* XPM */", 0) != 0)
            theLine.Fail(file.filename().string() + " is neither a PNG nor an XPM file");
        bytes.Raw(image);
        myOutput.myInputs.push_back(file);
        Add(theLine, theType, theNumber, bytes.Take());
    }

    cScriptLines& myScript;
    cResourceCompiler::Output myOutput;
    std::set<std::pair<uint16_t, uint16_t>> mySeen;
};

} // namespace

cResourceCompiler::Output cResourceCompiler::Compile(std::string_view theText, const std::filesystem::path& theScript)
{
    // Must outlive the compiler, which keeps a reference to it. The path given here also supplies
    // the folder in which image names are looked up.
    cScriptLines script(theText, theScript);
    return cCompiler(script).Run();
}
