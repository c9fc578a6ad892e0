// The viewer's placement in its enclosure's pane, its border pane, bounds, fonts, text
// measurement and fitting, and pane colours, all from the design's properties.

#include "bookdesign/bd_prop_type.h"
#include "bookdesign/consistency.h"
#include "itemviewers/color_table.h"
#include "platform/core/dyn_string.h"
#include "platform/core/string.h"
#include "platform/ui/device_context.h"
#include "platform/ui/font.h"
#include "platform/ui/pane.h"
#include "viewers/collection.h"
#include "viewers/view.h"
#include "viewers/view_border.h"
#include "viewers/view_init.h"

#include <algorithm>

namespace {

// Turns a viewer's design properties into the place, border, font and colours of its pane.
// GetGeometryParams resolves position and extent, either from one rectangle or axis by axis
// through ReadAxis; AddBorder may then put a border pane between the viewer and its enclosure, and
// ToGeometry packs the result for the pane layer. GetFont builds a font at first use and keeps it
// in the viewer, so MeasureText and FitText measure with the same one. Check only reports a failed
// condition, so code that depends on the condition has to test it as well.
constexpr const char* kSource = "vwviewer.cpp";

// The pane a subviewer of theEnclosure stands in: a galley may hold its subviewers in a panorama
// inside its own pane.
cPane* EnclosingPaneOf(const zVWCollection& theEnclosure)
{
    return theEnclosure.GetSubviewerPane();
}

// A failed check goes to the assertion handler with the expression as the message.
bool Check(bool theCondition, const char* theMessage) { return CheckConsistency(theCondition, theMessage, kSource, __LINE__); }

// Property key numbers, wrapped in zBDKey at each look-up. They must match the numbers stored in
// the design: a wrong one raises no error, the property just counts as absent.
constexpr uint16_t kBORDERCOLOR = 262, kBORDERWIDTH = 263, kBEDSIZEHORZ = 269, kBEDSIZEVERT = 270, kUNITSPEC = 271,
                   kFONTSIZE = 272, kFONTSTYLE = 273, kHEIGHT = 276, kRECTANGLE = 291, kWIDTH = 295, kXPOS = 299,
                   kYPOS = 300, kXDISTANCEFROMRIGHT = 301, kYDISTANCEFROMBOTTOM = 302, kXRATIO = 303, kYRATIO = 304,
                   kBACKGROUNDCOLOR = 312, kTITLEFONTSIZE = 320, kTITLEFONTSTYLE = 321,
                   kBORDERTOPWIDTH = 347, kBORDERLEFTWIDTH = 348, kBORDERRIGHTWIDTH = 349,
                   kBORDERBOTTOMWIDTH = 350, kBDINHERITFONT = 373;
// A default family of this number reads the font from the viewer's own element only.
constexpr uint16_t kOwnFontFamily = 1047;
constexpr uint8_t kDefaultBorderColor = 8;

struct AxisKeys {
    uint16_t mySizing, myPos, myExtent, myFromEnd, myRatio;
};
// The initialisers go by position and are all uint16_t, so two swapped keys would still compile.
constexpr AxisKeys kHorizontal{kBEDSIZEHORZ, kXPOS, kWIDTH, kXDISTANCEFROMRIGHT, kXRATIO};
constexpr AxisKeys kVertical{kBEDSIZEVERT, kYPOS, kHEIGHT, kYDISTANCEFROMBOTTOM, kYRATIO};

// One axis of the placement: the sizing mode, the position and the extent, and whether each of
// the position and the extent was found in the design.
struct Axis {
    // Bits of cPaneGeometry; they decide how myPos and myExtent are to be read.
    uint16_t mySizing = 0;
    // Distance from the start of the enclosure, or from its end when only that key was given.
    int32_t myPos = 0;
    // A plain extent, a distance from the end or a ratio, depending on which key supplied it.
    int32_t myExtent = 0;
    // Tells a position of 0 given by the design from no position at all, which matters in a
    // galley.
    bool myPosFound = false;
    bool myExtentFound = false;
};

// Reads the viewer's own element or style, never an enclosure's. With no extent in the design,
// myExtent keeps theDefaultExtent and myExtentFound stays false, so the caller can still choose
// another extent.
Axis ReadAxis(zVWView& theViewer, const AxisKeys& theKeys, int32_t theDefaultExtent)
{
    Axis theAxis;
    theAxis.myExtent = theDefaultExtent;
    int16_t theDistance = 0;
    // Distances are 16 bits wide, hence the detour through theDistance; theOut is untouched when
    // the key is absent.
    auto read = [&](uint16_t theKey, int32_t& theOut) {
        if (!theViewer.GetDistance(zBDKey(theKey), theDistance))
            return false;
        theOut = theDistance;
        return true;
    };
    uint16_t theMode = 0;
    if (theViewer.GetEnum(zBDKey(theKeys.mySizing), theMode)) {
        // The design gives the mode; the position and extent keys that go with it fill in.
        theAxis.mySizing = theMode;
        theAxis.myPosFound = read(theKeys.myPos, theAxis.myPos);
        theAxis.myExtentFound = read(theKeys.myExtent, theAxis.myExtent);
        // The far-end distance stands in for a missing position only if the mode has a bit besides
        // 0x2: mode 0x12 leaves 0x10 and tries it, modes 0x2 and 0 do not.
        if ((theMode & ~0x2u) != 0 && !theAxis.myPosFound)
            theAxis.myPosFound = read(theKeys.myFromEnd, theAxis.myPos);
        // The same test for the extent with bit 0x20: mode 0x22 falls back to the ratio, mode 0x20
        // does not.
        if ((theMode & ~0x20u) != 0 && !theAxis.myExtentFound)
            theAxis.myExtentFound = read(theKeys.myRatio, theAxis.myExtent);
        return theAxis;
    }
    // Without a mode, the keys present build it. A position of 10 with a far-end distance of 20
    // gives FromStart and FromEnd, myPos 10 and myExtent 20, so here the extent is a margin and
    // not a width.
    if (read(theKeys.myPos, theAxis.myPos)) {
        theAxis.myPosFound = true;
        theAxis.mySizing |= cPaneGeometry::FromStart;
        if (read(theKeys.myFromEnd, theAxis.myExtent)) {
            theAxis.mySizing |= cPaneGeometry::FromEnd;
            theAxis.myExtentFound = true;
        }
    } else if (read(theKeys.myFromEnd, theAxis.myPos)) {
        theAxis.myPosFound = true;
        theAxis.mySizing |= cPaneGeometry::FromEnd;
    }
    // The ratio wins over a plain extent when both are given; the plain extent sets no sizing bit.
    if (!theAxis.myExtentFound) {
        if (read(theKeys.myRatio, theAxis.myExtent)) {
            theAxis.mySizing |= cPaneGeometry::Ratio;
            theAxis.myExtentFound = true;
        } else {
            theAxis.myExtentFound = read(theKeys.myExtent, theAxis.myExtent);
        }
    }
    return theAxis;
}

// The border pane the design asks for, made in the enclosing pane, with the placement moved
// inside it.
void AddBorder(zVWView& theViewer, zVWView::Placement& thePlacement, int32_t& theHeight, int32_t& theWidth)
{
    // Set before the widths are read, so a viewer whose design asks for no border is not examined
    // again while the state lasts.
    theViewer.SetState(zVWView::VW_BORDER_ADDED_STATE, true);
    int32_t theUniform = 0, theLeft = 0, theRight = 0, theTop = 0, theBottom = 0;
    theViewer.GetLongOrDefault(zBDKey(kBORDERWIDTH), theUniform, 0);
    theViewer.GetLongOrDefault(zBDKey(kBORDERLEFTWIDTH), theLeft, 0);
    theViewer.GetLongOrDefault(zBDKey(kBORDERRIGHTWIDTH), theRight, 0);
    theViewer.GetLongOrDefault(zBDKey(kBORDERTOPWIDTH), theTop, 0);
    theViewer.GetLongOrDefault(zBDKey(kBORDERBOTTOMWIDTH), theBottom, 0);
    if (theUniform == 0 && theLeft == 0 && theRight == 0 && theTop == 0 && theBottom == 0)
        return;
    uint8_t theColor = kDefaultBorderColor;
    theViewer.GetInheritedColorOrDefault(zBDKey(kBORDERCOLOR), theColor, kDefaultBorderColor);
    // The border takes over the viewer's original place, so it must be built before thePlacement
    // is overwritten below.
    auto theBorder = std::make_unique<zViewBorder>(thePlacement.myEnclosingPane, &theViewer, theWidth, theHeight,
                                                   thePlacement.myX, thePlacement.myY, thePlacement.myHorzSizing,
                                                   thePlacement.myVertSizing, thePlacement.myUnit, theColor);
    if (theUniform > 0) {
        // Capped because the frame width is 16 bits: 40000 becomes 32767 instead of wrapping to a
        // negative number.
        const auto theFrame = static_cast<int16_t>(std::min<int32_t>(theUniform, INT16_MAX));
        theBorder->SetFrameWidth(theFrame, theFrame);
        // A uniform width overrides the side widths; they are cleared so that the inner rectangle
        // is not reduced by them below.
        theLeft = theTop = theRight = theBottom = 0;
    } else {
        theBorder->SetSideWidths(theLeft, theTop, theRight, theBottom);
    }
    const cRect theInner = theBorder->GetInnerRect();
    thePlacement.myEnclosingPane = theBorder.get();
    thePlacement.myHorzSizing = thePlacement.myVertSizing = cPaneGeometry::InBorder;
    // With an inner rectangle from 0 to 200, a left width of 3 and a right width of 5, the viewer
    // starts at 3 and is 192 wide.
    thePlacement.myX = theInner.GetLeft() + theLeft;
    thePlacement.myY = theInner.GetTop() + theTop;
    theWidth = theInner.GetWidth() - (theLeft + theRight);
    theHeight = theInner.GetHeight() - (theTop + theBottom);
    theViewer.SetBorderPane(std::move(theBorder));
}

}   // namespace

// Takes the width before the height, the reverse of GetGeometryParams. The enclosing pane and the
// owner are not part of the result; the caller passes them on separately.
cPaneGeometry zVWView::Placement::ToGeometry(int32_t theWidth, int32_t theHeight) const
{
    cPaneGeometry geometry;
    geometry.myX = myX;
    geometry.myY = myY;
    geometry.myWidth = theWidth;
    geometry.myHeight = theHeight;
    geometry.myUnit = myUnit;
    geometry.myHorzSizing = myHorzSizing;
    geometry.myVertSizing = myVertSizing;
    return geometry;
}

// theHeight and theWidth go in as default extents, 0 meaning none, and come out resolved. Note
// that the height comes first.
void zVWView::GetGeometryParams(Placement& thePlacement, int32_t& theHeight, int32_t& theWidth)
{
    thePlacement = Placement();
    // The unit is inherited from the enclosures, while the rectangle and the axis keys are read
    // from the viewer itself only.
    GetInheritedDistanceOrDefault(zBDKey(kUNITSPEC), thePlacement.myUnit, -1);
    thePlacement.myOwner = this;
    // Cleared first, so that an earlier call's answer does not survive a design that now gives
    // both positions.
    SetGalleyPlaced(false);

    std::unique_ptr<cRect> theRect;
    // A rectangle settles all four values at once: the axis keys are not read, the sizing modes
    // keep their initial values and the viewer is not galley-placed.
    if (GetRect(zBDKey(kRECTANGLE), theRect) && theRect) {
        thePlacement.myX = theRect->GetLeft();
        thePlacement.myY = theRect->GetTop();
        theWidth = theRect->GetRight() - theRect->GetLeft();
        theHeight = theRect->GetBottom() - theRect->GetTop();
        if (myEnclosure)
            thePlacement.myEnclosingPane = EnclosingPaneOf(*myEnclosure);
    } else {
        const Axis theHorz = ReadAxis(*this, kHorizontal, theWidth);
        const Axis theVert = ReadAxis(*this, kVertical, theHeight);
        thePlacement.myHorzSizing = theHorz.mySizing;
        thePlacement.myVertSizing = theVert.mySizing;
        thePlacement.myX = theHorz.myPos;
        thePlacement.myY = theVert.myPos;
        // One missing position is enough to leave the placing to the galley.
        if ((!theHorz.myPosFound || !theVert.myPosFound) && myEnclosure && myEnclosure->IsGalley())
            SetGalleyPlaced(true);
        if (myEnclosure) {
            thePlacement.myEnclosingPane = EnclosingPaneOf(*myEnclosure);
            const cRect theFrame = thePlacement.myEnclosingPane ? thePlacement.myEnclosingPane->GetFrameRect() : cRect();
            // A viewer with no extent of its own and no default fills the rest of the enclosure.
            theWidth = theHorz.myExtentFound ? theHorz.myExtent : (theWidth == 0 ? theFrame.GetWidth() - theHorz.myPos : theWidth);
            theHeight = theVert.myExtentFound ? theVert.myExtent : (theHeight == 0 ? theFrame.GetHeight() - theVert.myPos : theHeight);
        } else {
            theWidth = theHorz.myExtent;
            theHeight = theVert.myExtent;
        }
    }
    Check(!(myEnclosure && !thePlacement.myEnclosingPane), "enclosure IS A BAD POINTER!");
    // Tests the pane again because Check does not stop the function. While the border state is set
    // no second border is made, and the placement stays in the enclosure's pane.
    if (thePlacement.myEnclosingPane && !IsState(VW_BORDER_ADDED_STATE) && !IsState(VW_DORMANT_STATE))
        AddBorder(*this, thePlacement, theHeight, theWidth);
}

// In the enclosing pane's coordinates when the pane has a window and differs from that enclosing
// pane; otherwise its frame rectangle as it stands. A viewer without a pane answers a default
// rectangle.
cRect zVWView::GetBounds() const
{
    cPane* thePane = GetOuterPane() ? GetOuterPane() : FindPane();
    if (!thePane)
        return cRect();
    if (myEnclosure && thePane->HasWindow()) {
        if (cPane* theEnclosing = EnclosingPaneOf(*myEnclosure))
            if (theEnclosing != thePane)
                return cRect(cPane::ConvertPoint(*thePane, *theEnclosing, thePane->GetClientRect().GetTopLeft()),
                             cPane::ConvertPoint(*thePane, *theEnclosing, thePane->GetClientRect().GetBottomRight()));
    }
    return thePane->GetFrameRect();
}

// Moves the outer pane only; unlike GetBounds it does not fall back to FindPane, so without an
// outer pane nothing happens.
void zVWView::SetBounds(const cRect& theRect)
{
    if (cPane* thePane = GetOuterPane())
        thePane->SetBounds(theRect, 1);
}

// A null thePane means the viewer's own pane. The background is left alone when no viewer up the
// enclosure chain names a colour, or when the colour table does not exist because the framework is
// not started.
void zVWView::ApplyPaneColors(cPane* thePane)
{
    Check(IsState(VW_PANE_CONSTRUCTED_STATE), "IsState(VW_PANE_CONSTRUCTED_STATE)");
    if (!thePane)
        thePane = FindPane();
    if (!Check(thePane != nullptr, "pane IS A BAD POINTER!"))
        return;
    uint8_t theColor = 0;
    zColorTable* theTable = zViewInit::GetColorTable();
    if (theTable && GetInheritedColor(zBDKey(kBACKGROUNDCOLOR), theColor))
        thePane->SetBackground(theTable->GetColor(theColor));
    // The design's foreground colour is left to the panes that draw text: it would apply here only
    // to a pane nothing in the program names.
}

// The first call fixes the font: while it is cached, later calls get it whatever defaults they
// pass. The reference stays valid only as long as the cached font does.
const cFont& zVWView::GetFont(uint8_t theDefaultStyle, uint16_t theDefaultFamily, uint32_t theDefaultSize,
                              uint16_t theFontKey)
{
    // Every key other than the title's shares myFont, so two such keys cannot give different fonts
    // in one viewer.
    const bool isTitle = theFontKey == kTITLEFONTFAMILY;
    std::unique_ptr<cFont>& theCache = isTitle ? myTitleFont : myFont;
    if (theCache)
        return *theCache;
    // The default family only sets the starting answer; an inherit key found in the design, here
    // or in an enclosure, overrides it.
    uint16_t theInherit = theDefaultFamily == kOwnFontFamily ? 0 : 1;
    GetInheritedEnum(zBDKey(kBDINHERITFONT), theInherit);
    const bool inherit = theInherit != 0;
    auto readEnum = [&](uint16_t theKey, uint16_t& theValue) {
        return inherit ? GetInheritedEnum(zBDKey(theKey), theValue) : GetEnum(zBDKey(theKey), theValue);
    };
    auto readSize = [&](uint16_t theKey, uint32_t& theValue) {
        return inherit ? GetInheritedULong(zBDKey(theKey), theValue) : GetULong(zBDKey(theKey), theValue);
    };
    uint16_t theFamily = theDefaultFamily;
    readEnum(theFontKey, theFamily);
    uint32_t theSize = theDefaultSize;
    // A title tries its own size key, then the plain one. Failed reads leave theSize alone, so the
    // default survives both; the style below works the same way.
    if (!(isTitle && readSize(kTITLEFONTSIZE, theSize)))
        readSize(kFONTSIZE, theSize);
    uint16_t theStyle = theDefaultStyle;
    if (!(isTitle && readEnum(kTITLEFONTSTYLE, theStyle)))
        readEnum(kFONTSTYLE, theStyle);
    // The class library refuses a size of 0 or past 1000: the default takes its place.
    if ((theSize & 0xFFFF) == 0 || (theSize & 0xFFFF) > 1000)
        theSize = theDefaultSize;
    const uint8_t theStyleBits = FontStyleBits(theStyle);
    // Library families get the low 16 bits of the size, program families the whole number: 0x1000C
    // passes the range test as 12, then arrives as 12 or as 0x1000C.
    if (theFamily < cFont::kProgramFamilyBase)
        theCache = std::make_unique<cFont>(theFamily, theSize & 0xFFFF, theStyleBits);
    else
        theCache = std::make_unique<cFont>(uint32_t(GetViewerType()), theFamily, theSize, theStyleBits);
    Check(ISKINDOF(cFont, theCache.get()), "ISKINDOF(cFont, theFont)");
    return *theCache;
}

// The defaults 0, 0 and 12 count only if this call is the one that builds the font. Empty text
// must measure 0 wide, but still has a line height.
void zVWView::MeasureText(const cString& theText, const cPane& thePane, int32_t& theHeight, int32_t& theWidth,
                          uint16_t theFontKey)
{
    (void)thePane;
    const cFont& theFont = GetFont(0, 0, 12, theFontKey);
    theWidth = theFont.GetTextWidth(theText.GetText());
    theHeight = theFont.GetLineHeight();
    Check(theHeight > 0, "textHeight > 0");
    Check(theText.GetLength() > 0 ? theWidth > 0 : theWidth == 0,
              "(len > 0) ? (textExtent > 0) : (textExtent == 0)");
}

// Shortens theText in place and then appends theSuffix, whose width is set aside first so that the
// text gives way and not the suffix. Text exactly as wide as the space left is not cut.
void zVWView::FitText(cString& theText, const cRect& theRect, const cString* theSuffix)
{
    const cFont& theFont = GetFont(0, 0, 12);
    int32_t theAvailable = theRect.GetWidth();
    if (theSuffix)
        theAvailable -= theFont.GetTextWidth(theSuffix->GetText());
    // A copy, because the measuring needs the full text until theText is replaced.
    const std::string theWhole(theText.GetText());
    if (theFont.GetTextWidth(theWhole) > theAvailable) {
        theAvailable -= theFont.GetTextWidth("...");
        uint32_t theBreak = theText.GetLength();
        int32_t theExtent = 0;
        do {
            theBreak = theText.FindPreviousBreak(theBreak);
            theExtent = theFont.GetTextWidth(std::string_view(theWhole).substr(0, theBreak));
        } while (theBreak > 0 && theExtent > theAvailable);
        uint32_t theCut = theBreak;
        // A word break is used only if it fills over two thirds of the space. With 71 left, 71 / 3
        // * 2 is 46 in whole numbers: a break at 60 is taken, one at 40 is dropped for a cut by
        // characters.
        if (!(theBreak > 0 && theExtent <= theAvailable && theExtent > theAvailable / 3 * 2)) {
            // The characters that fit; none when not even "..." does.
            theCut = 0;
            while (theCut < theWhole.size() &&
                   theFont.GetTextWidth(std::string_view(theWhole).substr(0, theCut + 1)) <= theAvailable)
                ++theCut;
        }
        theText = theWhole.substr(0, theCut) + "...";
    }
    if (theSuffix)
        theText += *theSuffix;
}
