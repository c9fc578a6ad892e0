#pragma once
// The class library's font: a family (a number, or a face name), a point size kept as 16 bits and
// style bits kept as a byte, that can be selected into a device context and measured.
//
// Family numbers map to real faces through one table, fixed so that text metrics
// are the same on every machine:
//   0 (the default font), 1, 1044 "OV Sans" and any other number  -> DejaVu Sans
//   12, 1045 "OV Sans Bold Condensed"                              -> DejaVu Sans Condensed, bold
//   1046 "OV Monospaced"                                           -> DejaVu Sans Mono
//   1048 "OV Serif"                                                -> DejaVu Serif
//   1047 (the link pane's default)                                 -> DejaVu Sans
// Face names: "Arial" and "OV Sans" -> DejaVu Sans, "OV Serif" and "Times New Roman" ->
// DejaVu Serif, "OV Monospaced" and "Courier New" -> DejaVu Sans Mono; other names as given.
// Sizes are points at 96 dots per inch (12 points are 16 pixels).
// The program's own font files are installed with InstallProgramFonts at start-up (the toolkit's
// font database stands for font resources; nobody else needs telling).

#include "platform/core/object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class cFontPeer;

// Ascent (top of a line to the baseline), descent (baseline to the bottom), internal leading
// (accent space inside the ascent) and external leading (space the font suggests between lines),
// in pixels.
struct cFontMetrics {
    int16_t myAscent = 0;
    int16_t myDescent = 0;
    int16_t myInternalLeading = 0;
    int16_t myExternalLeading = 0;
};

class cFont : public cObject {
    OV_CLASS(cFont, cObject)

    enum StyleBits : uint8_t { Bold = 0x1, Italic = 0x2, Underline = 0x4, StrikeOut = 0x8 };
    static constexpr uint16_t kDefaultFamily = 0;
    static constexpr uint16_t kDefaultPointSize = 10;
    // The program's own families start here (the second form of the constructor).
    static constexpr uint16_t kProgramFamilyBase = 1000;

    // The default font: family 0, 10 points, plain.
    cFont();
    // Family number below 1000 (a larger one is taken as the program's own family too); the size
    // in points (its low 16 bits are kept). Throws xResourceNotLoaded for a size of 0 or above 1000.
    cFont(uint16_t theFamily, uint32_t theSize, uint8_t theStyle);
    // The program's own families (1000 and up) with the context value of the viewer that makes it.
    cFont(uint32_t theContext, uint16_t theFamily, uint32_t theSize, uint8_t theStyle);
    // By face name (Windows-1252).
    cFont(std::string_view theFaceName, uint32_t theSize, uint8_t theStyle = 0);
    cFont(const cFont& theOther);
    cFont& operator=(const cFont& theOther);
    ~cFont() override;

    uint16_t GetFamily() const { return myFamily; }
    uint16_t GetSize() const { return mySize; }
    uint8_t GetStyle() const { return myStyle; }
    uint32_t GetContext() const { return myContext; }
    bool IsBold() const { return (myStyle & Bold) != 0; }
    bool IsItalic() const { return (myStyle & Italic) != 0; }
    // The face actually used ("DejaVu Sans"), for dumps.
    std::string GetFaceName() const;
    // The font's height in pixels (the size converted at 96 dots per inch).
    int32_t GetPixelSize() const;
    // Measured with the toolkit (no device context needed; the same in every pane).
    cFontMetrics GetMetrics() const;
    int32_t GetLineHeight() const;          // ascent + descent + external leading
    int32_t GetAverageCharWidth() const;    // of "x" as Windows' tmAveCharWidth is
    int32_t GetTextWidth(std::string_view theText) const;   // Windows-1252

    bool IsEqual(const cObject& theOther) const override;

    const cFontPeer& GetPeer() const { return *myPeer; }

private:
    void MakePeer();

    std::unique_ptr<cFontPeer> myPeer;
    std::string myFaceName;   // empty: by family number
    uint32_t myContext = 0;
    uint16_t myFamily = kDefaultFamily;
    uint16_t mySize = kDefaultPointSize;
    uint8_t myStyle = 0;
};

// Adds every font file (.ttf, .otf) in theDirectory to the toolkit's font database for this run;
// answers how many were added. A missing directory adds none.
int InstallProgramFonts(const std::string& theDirectory);

// One font file into the toolkit's font database for this run, and out again: the number of
// font files added or removed (0 when the file is missing, not a font, or not added before).
// Adding a file twice adds it once. A file taken out stays known to the toolkit of this process
// while it is unchanged, so that adding it again costs nothing.
int AddFontResource(const std::string& theFile);
int RemoveFontResource(const std::string& theFile);
