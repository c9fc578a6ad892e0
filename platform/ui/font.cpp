/*
 * Turns a family number or a face name, a size in points and style bits into a Qt font held by a
 * peer, and measures text by summing one advance per byte. Each constructor but the copying one
 * ends in MakePeer, which reads the fields set before it. Advance tables are shared between equal
 * fonts through a map, which InstallProgramFonts empties when it has added a font. A second map
 * remembers the font files loaded one by one, so that a removed file can be added again cheaply.
 */
#include "platform/ui/font.h"

#include "platform/core/codepage.h"
#include "platform/core/library_errors.h"
#include "platform/ui/application_peer.h"
#include "platform/ui/font_peer.h"

#include <QDir>
#include <QFontDatabase>

#include <algorithm>
#include <map>
#include <cctype>
#include <filesystem>

namespace {

struct Face {
    // Null when a face name is not in the table; MakePeer then asks Qt for the name as it was
    // given.
    const char* myFamily;
    bool myIsBold;
};

// The family table: one place, so metrics are the same everywhere.
Face FaceOfFamily(uint16_t theFamily)
{
    switch (theFamily) {
    case 12:
    case 1045:
        return {"DejaVu Sans Condensed", true};
    case 1046:
        return {"DejaVu Sans Mono", false};
    case 1048:
        return {"DejaVu Serif", false};
    default:
        return {"DejaVu Sans", false};
    }
}

std::string Lower(std::string_view theText)
{
    std::string theResult(theText);
    // The unsigned char parameter matters: std::tolower does not accept the negative values that
    // bytes above 127 can have as plain char.
    std::transform(theResult.begin(), theResult.end(), theResult.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return theResult;
}

Face FaceOfName(std::string_view theName)
{
    std::string theLower = Lower(theName);
    if (theLower == "arial" || theLower == "ov sans" || theLower == "helvetica" || theLower.empty())
        return {"DejaVu Sans", false};
    if (theLower == "ov sans bold condensed")
        return {"DejaVu Sans Condensed", true};
    if (theLower == "ov serif" || theLower == "times new roman")
        return {"DejaVu Serif", false};
    if (theLower == "ov monospaced" || theLower == "courier new" || theLower == "courier")
        return {"DejaVu Sans Mono", false};
    return {nullptr, false};
}

void CheckSize(uint32_t theSize)
{
    // Only the low 16 bits count, just as the constructors store them, so the value tested is the
    // value kept: 0x1000C is kept as 12 and passes, 0x10000 is kept as 0 and throws.
    uint16_t theKept = static_cast<uint16_t>(theSize & 0xFFFF);
    if (theKept == 0 || theKept > 1000)
        throw xResourceNotLoaded("font size " + std::to_string(theKept) + " is out of range (1 to 1000 points)");
}

}   // namespace

cFont::cFont()
{
    MakePeer();
}

cFont::cFont(uint16_t theFamily, uint32_t theSize, uint8_t theStyle)
    : myFamily(theFamily), mySize(static_cast<uint16_t>(theSize & 0xFFFF)), myStyle(theStyle)
{
    CheckSize(theSize);
    MakePeer();
}

cFont::cFont(uint32_t theContext, uint16_t theFamily, uint32_t theSize, uint8_t theStyle)
    : myContext(theContext), myFamily(theFamily), mySize(static_cast<uint16_t>(theSize & 0xFFFF)), myStyle(theStyle)
{
    CheckSize(theSize);
    MakePeer();
}

cFont::cFont(std::string_view theFaceName, uint32_t theSize, uint8_t theStyle)
    : myFaceName(theFaceName), mySize(static_cast<uint16_t>(theSize & 0xFFFF)), myStyle(theStyle)
{
    CheckSize(theSize);
    MakePeer();
}

// Copies the finished peer instead of calling MakePeer, so the family is not looked up again and
// each font owns a peer of its own.
cFont::cFont(const cFont& theOther)
    : cObject(theOther), myPeer(std::make_unique<cFontPeer>(*theOther.myPeer)), myFaceName(theOther.myFaceName),
      myContext(theOther.myContext), myFamily(theOther.myFamily), mySize(theOther.mySize), myStyle(theOther.myStyle)
{
}

cFont& cFont::operator=(const cFont& theOther)
{
    if (this != &theOther) {
        // The new peer is complete before the old one is released, so a throw while copying it
        // leaves the font as it was.
        myPeer = std::make_unique<cFontPeer>(*theOther.myPeer);
        myFaceName = theOther.myFaceName;
        myContext = theOther.myContext;
        myFamily = theOther.myFamily;
        mySize = theOther.mySize;
        myStyle = theOther.myStyle;
    }
    return *this;
}

cFont::~cFont() = default;

void cFont::MakePeer()
{
    // A QFont needs the Qt application object, and a font may be the first thing to ask for it.
    cApplicationPeer::EnsureQtApplication();
    // A face name, when there is one, wins over the family number.
    Face theFace = myFaceName.empty() ? FaceOfFamily(myFamily) : FaceOfName(myFaceName);
    QFont theFont(theFace.myFamily ? QString::fromLatin1(theFace.myFamily)
                                   : QString::fromStdString(Cp1252ToUtf8(myFaceName)));
    // Set in pixels and not in points, so the resolution of the screen does not change the size.
    // Qt demands a value above 0.
    theFont.setPixelSize(std::max(1, GetPixelSize()));
    // A face that is bold in the table stays bold whatever the style says.
    theFont.setBold(theFace.myIsBold || (myStyle & Bold));
    theFont.setItalic((myStyle & Italic) != 0);
    theFont.setUnderline((myStyle & Underline) != 0);
    theFont.setStrikeOut((myStyle & StrikeOut) != 0);
    theFont.setKerning(false);
    theFont.setHintingPreference(QFont::PreferFullHinting);
    // No shaping: with kerning off too, every character has one advance wherever it stands, so
    // widths can be summed from a table and text is drawn exactly where it was measured.
    theFont.setStyleStrategy(QFont::StyleStrategy(QFont::NoSubpixelAntialias | QFont::PreferNoShaping));
    myPeer = std::make_unique<cFontPeer>(theFont);
}

// Answers the family of the Qt font, not the name passed in: a font made as "arial" reports
// "DejaVu Sans".
std::string cFont::GetFaceName() const
{
    return Utf8ToCp1252(myPeer->GetFont().family().toStdString());
}

int32_t cFont::GetPixelSize() const
{
    // Points to pixels at 96 to the inch, where adding half of 72 rounds to the nearest: 10 points
    // give (960 + 36) / 72 = 13, and 12 points give 16.
    return (static_cast<int32_t>(mySize) * 96 + 36) / 72;
}

cFontMetrics cFont::GetMetrics() const
{
    const QFontMetrics& m = myPeer->GetMetrics();
    cFontMetrics theMetrics;
    theMetrics.myAscent = static_cast<int16_t>(m.ascent());
    theMetrics.myDescent = static_cast<int16_t>(m.descent());
    // What ascent and descent take beyond the nominal size, but not below 0: 15 and 4 at 16 pixels
    // give 3.
    theMetrics.myInternalLeading = static_cast<int16_t>(std::max(0, m.ascent() + m.descent() - GetPixelSize()));
    theMetrics.myExternalLeading = static_cast<int16_t>(std::max(0, m.leading()));
    return theMetrics;
}

int32_t cFont::GetLineHeight() const
{
    cFontMetrics m = GetMetrics();
    return m.myAscent + m.myDescent + m.myExternalLeading;
}

int32_t cFont::GetAverageCharWidth() const
{
    // The advance of "x" is used as the average; no mean over the characters is taken.
    return myPeer->GetMetrics().horizontalAdvance(QLatin1Char('x'));
}

int32_t cFont::GetTextWidth(std::string_view theText) const
{
    return myPeer->GetTextWidth(theText);
}

namespace {

// The advance tables by font: every device context selects a font of its own, and measuring 256
// characters again for each would cost more than the text it measures.
std::map<QString, std::array<int32_t, 256>>& TheWidthTables()
{
    static std::map<QString, std::array<int32_t, 256>> theTables;
    return theTables;
}

}   // namespace

void cFontPeer::MeasureCharacters() const
{
    std::map<QString, std::array<int32_t, 256>>& theTables = TheWidthTables();
    const QString theKey = myFont.key();
    if (auto theAt = theTables.find(theKey); theAt != theTables.end()) {
        // The peer takes a copy of the table, so it does not depend on the shared map afterwards.
        myWidths = theAt->second;
        myHasWidths = true;
        return;
    }
    for (int theByte = 0; theByte < 256; ++theByte) {
        const char theChar = char(theByte);
        // Each byte is converted from code page 1252 on its own, so a byte of a text is directly
        // the index of its advance.
        myWidths[size_t(theByte)] =
            myMetrics.horizontalAdvance(QString::fromStdString(Cp1252ToUtf8(std::string_view(&theChar, 1))));
    }
    myHasWidths = true;
    theTables.emplace(theKey, myWidths);
}

int32_t cFontPeer::GetTextWidth(std::string_view theText) const
{
    if (!myHasWidths)
        MeasureCharacters();
    int32_t theWidth = 0;
    // The cast to uint8_t keeps bytes from 128 up from becoming negative indexes.
    for (char theChar : theText)
        theWidth += myWidths[uint8_t(theChar)];
    return theWidth;
}

bool cFont::IsEqual(const cObject& theOther) const
{
    // Compares what was asked for and not the resulting face: "arial" and "helvetica" are unequal
    // although both give DejaVu Sans. An object that is no cFont is unequal too.
    const cFont* theFont = dynamic_cast<const cFont*>(&theOther);
    return theFont && theFont->myFaceName == myFaceName && theFont->myFamily == myFamily && theFont->mySize == mySize
           && theFont->myStyle == myStyle && theFont->myContext == myContext;
}

int InstallProgramFonts(const std::string& theDirectory)
{
    cApplicationPeer::EnsureQtApplication();
    QDir theDir(QString::fromStdString(theDirectory));
    if (!theDir.exists())
        return 0;
    int theCount = 0;
    // Qt answers -1 for a file it cannot load, so the count covers only the fonts that were taken
    // in.
    for (const QString& theName : theDir.entryList({"*.ttf", "*.otf", "*.TTF", "*.OTF"}, QDir::Files, QDir::Name))
        if (QFontDatabase::addApplicationFont(theDir.filePath(theName)) >= 0)
            ++theCount;
    // A family may now resolve to another face.
    if (theCount > 0)
        TheWidthTables().clear();
    return theCount;
}

namespace {

// A font file in the toolkit's database. A file taken out stays there, unused, while it is
// unchanged: the program adds the same files at every start, and the toolkit reads and parses a
// file it is given and drops every face it has loaded at each add and each removal.
struct AddedFont {
    // Qt's id of the loaded file, or -1 while none is loaded.
    int myId = -1;
    // False with a valid id means removed by the program but still loaded in Qt.
    bool myIsAdded = false;
    // The file's time and size at loading, by which IsSameFile tells whether it has changed since.
    std::filesystem::file_time_type myWritten;
    uintmax_t mySize = 0;
};

std::map<std::string, AddedFont>& AddedFonts()
{
    static std::map<std::string, AddedFont> theFonts;
    return theFonts;
}

bool IsSameFile(const AddedFont& theFont, std::filesystem::file_time_type theWritten, uintmax_t theSize)
{
    return theFont.myId >= 0 && theFont.myWritten == theWritten && theFont.mySize == theSize;
}

}   // namespace

int AddFontResource(const std::string& theFile)
{
    cApplicationPeer::EnsureQtApplication();
    // Makes an empty entry for a new file. The reference stays good until the entry is erased,
    // since a std::map does not move its elements.
    AddedFont& theFont = AddedFonts()[theFile];
    // Adds are not counted: a second add answers 0, and a single removal undoes the first.
    if (theFont.myIsAdded)
        return 0;
    std::error_code theError;
    const auto theWritten = std::filesystem::last_write_time(theFile, theError);
    const uintmax_t theSize = theError ? 0 : std::filesystem::file_size(theFile, theError);
    // The file was removed earlier and has not changed, so marking it is enough; Qt still has it
    // loaded.
    if (!theError && IsSameFile(theFont, theWritten, theSize)) {
        theFont.myIsAdded = true;
        return 1;
    }
    // The file has changed or cannot be read, so its old faces are dropped before it is loaded
    // afresh.
    if (theFont.myId >= 0)
        QFontDatabase::removeApplicationFont(theFont.myId);
    theFont = AddedFont();
    const int theId = QFontDatabase::addApplicationFont(QString::fromStdString(theFile));
    if (theId < 0) {
        // Takes back the entry made above. theFont refers to nothing after this, so the function
        // must leave at once.
        AddedFonts().erase(theFile);
        return 0;
    }
    theFont = {theId, true, theWritten, theSize};
    return 1;
}

int RemoveFontResource(const std::string& theFile)
{
    auto theEntry = AddedFonts().find(theFile);
    if (theEntry == AddedFonts().end() || !theEntry->second.myIsAdded)
        return 0;
    // Only the mark is taken off; the id stays, which lets AddFontResource bring the file back
    // without loading it again.
    theEntry->second.myIsAdded = false;
    return 1;
}
