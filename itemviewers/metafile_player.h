#pragma once
// zMetaFilePlayer: replays one picture of the program's own format, ZMF, onto a canvas.
//
// The stream: byte 0 the version (8 or more), then the picture's width and height (16 bits each,
// least significant byte first), then records, each an opcode byte and its operands, until opcode
// 6, or an opcode 0 read at the end of the content. Operands are bytes, little-endian words, and
// two compact forms: an unsigned coordinate (a byte 0-254, or 0xFF and 16 bits most significant
// byte first) and a signed delta (a signed byte, or 0x80 and 16 bits most significant byte
// first). Opcodes the format does not know are skipped without operands.
//
// The content comes from the service, the store or the clipboard, so nothing in it is trusted: a
// bitmap is bounded in size, its rows are repacked to the device-independent stride and every run
// is clipped to its row; a record that cannot be drawn safely ends the replay as damaged, with
// the reason, and what was drawn before it stays.

#include "platform/core/point.h"
#include "platform/core/rect.h"
#include "platform/ui/brush.h"
#include "platform/ui/colors.h"
#include "platform/ui/font.h"
#include "platform/ui/pen.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class zColorTable;
class zInvisibleButtonPointer;
class zMetaFileCanvas;
class zReader;

class zMetaFilePlayer {
public:
    static constexpr uint8_t kMinimumVersion = 8;
    // A bitmap may have at most this many pixels (2048 x 2048), and no side above 32767.
    static constexpr uint32_t kMaxBitmapPixels = 2048u * 2048u;
    static constexpr uint32_t kMaxBitmapSide = 32767;

    enum class Outcome { Played, OldVersion, Damaged };

    struct Header {
        uint8_t myVersion = 0;
        uint16_t myWidth = 0;    // 0 when the version is below 8
        uint16_t myHeight = 0;
    };
    // Rewinds theReader and reads the header.
    static Header ReadHeader(zReader& theReader);

    // theButtons, when given, gets a button for each invisible button record.
    zMetaFilePlayer(zReader& theReader, const zColorTable& theTable, zMetaFileCanvas& theCanvas,
                    std::vector<zInvisibleButtonPointer>* theButtons = nullptr);

    // Replays the whole stream from its start; a version below 8 draws nothing.
    Outcome Play();
    uint8_t GetVersion() const { return myVersion; }
    // Why the replay stopped as damaged; empty otherwise.
    const std::string& GetProblem() const { return myProblem; }

private:
    // The four values lines, buttons and shapes share: x1, y1, x2, y2.
    using Bounds = std::array<int32_t, 4>;

    uint8_t ReadByte();
    int32_t ReadUnsigned();
    int32_t ReadSigned();
    int32_t ReadWord();
    void ReadBounds();
    // False once the replay is to stop.
    bool PlayRecord(uint8_t theOpcode);
    bool IsShapeOpcode(uint8_t theOpcode) const;

    void SetForeground(uint8_t theIndex);
    void ChangeFont();
    void DrawLine();
    void DrawText();
    bool DrawBitmap(bool theIsFourBit);
    bool ReadPackedRow(uint8_t* theRow, uint32_t theCapacity);
    void DrawButton();
    void DrawRoundedFill();
    void DrawShape(uint8_t theOpcode);
    void DrawArc(bool theIsOutline);
    void DrawPolygon(bool theIsSame, bool theIsOutline);
    // The pen and brush of an outline-only or a fill-only shape.
    void PrepareShape(bool theIsOutline);
    void Select(const cPen& thePen);
    void Select(const cBrush& theBrush);
    bool Damaged(std::string theProblem);

    cRect BoundsRect(bool theIsFill) const;

    zReader& myReader;
    const zColorTable& myTable;
    zMetaFileCanvas& myCanvas;
    std::vector<zInvisibleButtonPointer>* myButtons;

    uint8_t myVersion = 0;
    uint8_t myOpcode = 0;
    std::string myProblem;

    // The drawing objects' values; an object goes into the canvas only when it differs from the
    // one there.
    COLORREF myPenColor;
    uint8_t myPenWidth = 1;
    COLORREF myFillColor;
    uint16_t myFontNumber = 0;
    uint16_t myFontSize = 10;
    uint8_t myFontStyle = 0;
    std::optional<cPen> mySelectedPen;
    std::optional<cBrush> mySelectedBrush;
    std::optional<cFont> mySelectedFont;

    Bounds myBounds{};
    int32_t myCornerWidth = 0;
    int32_t myCornerHeight = 0;
    // The last polygon's points, in device coordinates; false when one did not fit.
    std::vector<cPoint> myPoints;
    bool myPointsFit = true;
};
