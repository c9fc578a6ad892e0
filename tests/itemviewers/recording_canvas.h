/*
 * Stands in for a drawing surface in picture tests and supplies the bytes that such a picture is
 * read from. Each drawing call is turned into text by the small formatting helpers and appended to
 * one list, so the order of the lines is the order of the calls. Bitmaps go into a second list as
 * well, and the clip rectangle is simply stored and handed back. The in-memory reader is
 * independent of the canvas: it serves a stream on request and counts how often it was asked.
 */
#pragma once
// A canvas that writes down what a picture draws, one line per operation, so that a test compares
// the drawing with a list of lines; logical and device coordinates are the same here. Bitmaps keep
// their bits and colour table for a closer look.

#include "itemviewers/element_reader.h"
#include "itemviewers/metafile_canvas.h"
#include "platform/core/memory_stream.h"

#include <cstdio>
#include <string>
#include <vector>

class RecordingCanvas : public zMetaFileCanvas {
public:
    // Owns copies of the bits and the colour table, so a test can look at them after the drawing
    // call has returned.
    struct Bitmap {
        int32_t myX, myY, myWidth, myHeight;
        std::vector<uint8_t> myBits;
        std::vector<uint8_t> myInfo;
        uint16_t myUsage;
    };

    void SelectPen(const cPen& thePen) override
    {
        // A null pen is written as width 0 with kColorNone, whatever width and colour the pen
        // object itself holds.
        Add("pen " + std::to_string(thePen.IsNull() ? 0 : thePen.GetWidth()) + " " + Color(thePen.IsNull() ? kColorNone : thePen.GetColor()));
    }
    void SelectBrush(const cBrush& theBrush) override { Add("brush " + Color(theBrush.GetColor())); }
    void SelectFont(const cFont& theFont) override
    {
        Add("font " + std::to_string(theFont.GetFamily()) + " " + std::to_string(theFont.GetSize()) + " "
            + std::to_string(theFont.GetStyle()));
    }
    void SetTextColor(COLORREF theColor) override { Add("text colour " + Color(theColor)); }
    void SetBkColor(COLORREF theColor) override { Add("background " + Color(theColor)); }
    // Neither this nor RestoreDefaults leaves a line, so expected lists need not mention them.
    void SetTransparentText() override {}
    void RestoreDefaults() override {}
    cRect GetClipRect() const override { return myClip; }
    void SetClipRect(const cRect& theRect) override { myClip = theRect; }
    // Leaves the points as they are and reports success, which makes device coordinates equal to
    // logical ones.
    bool LPtoDP(cPoint*, int) const override { return true; }
    void Line(const cPoint& a, const cPoint& b) override { Add("line " + Points({a, b})); }
    void SetPixel(const cPoint& p, COLORREF theColor) override { Add("pixel " + Points({p}) + " " + Color(theColor)); }
    void Rectangle(const cRect& r) override { Add("rectangle " + Rect(r)); }
    void RoundRect(const cRect& r, int32_t w, int32_t h) override
    {
        Add("round rectangle " + Rect(r) + " corners " + std::to_string(w) + "," + std::to_string(h));
    }
    void Ellipse(const cRect& r) override { Add("ellipse " + Rect(r)); }
    void TextOut(const cPoint& p, std::string_view theText) override { Add("text " + Points({p}) + " \"" + std::string(theText) + "\""); }
    void DeviceArc(const cRect& r, const cPoint& a, const cPoint& b, bool theIsPie) override
    {
        // Pies and arcs come through the same call, and the first word of the line is what tells
        // them apart.
        Add(std::string(theIsPie ? "pie " : "arc ") + Rect(r) + " from " + Points({a}) + " to " + Points({b}));
    }
    void DevicePolygon(std::span<const cPoint> thePoints) override
    {
        Add("polygon " + Points(std::vector<cPoint>(thePoints.begin(), thePoints.end())));
    }
    void DevicePolyline(std::span<const cPoint> thePoints) override
    {
        Add("polyline " + Points(std::vector<cPoint>(thePoints.begin(), thePoints.end())));
    }
    void StretchDIBits(int32_t x, int32_t y, int32_t w, int32_t h, std::span<const uint8_t> theBits,
                       std::span<const uint8_t> theInfo, uint16_t theUsage) override
    {
        // The line gives edges, not a size: a bitmap at 5,6 that is 10 wide and 20 high reads
        // "bitmap 5,6,15,26".
        Add("bitmap " + Rect(cRect(x, y, x + w, y + h)));
        myBitmaps.push_back({x, y, w, h, {theBits.begin(), theBits.end()}, {theInfo.begin(), theInfo.end()}, theUsage});
    }
    void Comment(std::span<const uint8_t> theRecord) override
    {
        std::string theText = "comment";
        for (uint8_t theByte : theRecord) {
            // Room for a blank, two hex digits and the closing zero: byte 0x0A becomes " 0A".
            char theHex[4];
            std::snprintf(theHex, sizeof theHex, " %02X", theByte);
            theText += theHex;
        }
        Add(theText);
    }

    // Only the drawing, without the pens, brushes and colours chosen for it.
    std::vector<std::string> Shapes() const
    {
        std::vector<std::string> theShapes;
        // rfind with position 0 can match at the start of the line alone, so this is a test for a
        // prefix. A new kind of setting line must be added here, or it will count as a shape.
        for (const std::string& theLine : myLines)
            if (theLine.rfind("pen ", 0) != 0 && theLine.rfind("brush ", 0) != 0 && theLine.rfind("text colour", 0) != 0
                && theLine.rfind("font ", 0) != 0 && theLine.rfind("background", 0) != 0)
                theShapes.push_back(theLine);
        return theShapes;
    }

    std::vector<std::string> myLines;
    std::vector<Bitmap> myBitmaps;
    // Large enough that small test pictures lie inside it; a test can set it before drawing to try
    // clipping.
    cRect myClip{0, 0, 1000, 1000};

private:
    void Add(std::string theLine) { myLines.push_back(std::move(theLine)); }
    static std::string Color(COLORREF theColor)
    {
        char theText[12];
        // Eight hex digits of the COLORREF, whose lowest byte is red: RGB(255, 0, 0) reads
        // 000000FF.
        std::snprintf(theText, sizeof theText, "%08X", theColor);
        return theText;
    }
    static std::string Rect(const cRect& r)
    {
        return std::to_string(r.GetLeft()) + "," + std::to_string(r.GetTop()) + "," + std::to_string(r.GetRight()) + ","
               + std::to_string(r.GetBottom());
    }
    static std::string Points(const std::vector<cPoint>& thePoints)
    {
        std::string theText;
        // Points are parted by one blank and coordinates by a comma: (1,2) and (3,4) give "1,2
        // 3,4".
        for (const cPoint& p : thePoints)
            theText += (theText.empty() ? "" : " ") + std::to_string(p.GetX()) + "," + std::to_string(p.GetY());
        return theText;
    }
};

// A reader over bytes held in memory.
class MemoryPicture {
public:
    explicit MemoryPicture(std::vector<uint8_t> theBytes)
    {
        uint32_t theCount = uint32_t(theBytes.size());
        // An empty vector may have a null data pointer, so nothing is written for it and the
        // stream stays empty.
        if (theCount)
            myStream.Write(theBytes.data(), theCount);
        // The reader gets its stream through this callback, which counts each request. It holds
        // this, so the object has to stay where it was built for as long as the reader is used.
        myReader = std::make_unique<zElementReader>([this]() -> cStream* {
            ++myFetches;
            return &myStream;
        });
    }
    zElementReader& Reader() { return *myReader; }
    int myFetches = 0;

private:
    // Declared before myReader, so it is destroyed after it and the reader does not outlive its
    // stream.
    cMemoryStream myStream;
    std::unique_ptr<zElementReader> myReader;
};
