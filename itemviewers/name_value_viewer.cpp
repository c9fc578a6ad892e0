/*
 * Builds, measures and places a two-part viewer: a name text and a value whose reading, measuring
 * and pane come from the subclass. ConstructPane and Refresh take the same path: read both texts,
 * let PlaceViewer run ComputeLayout and set the bounds, then hand the offsets and sizes to the
 * child panes. ComputeLayout depends on what was just read, so the reads must come first.
 * Measuring also needs the viewer's own pane, which ConstructPane therefore creates before
 * anything else.
 */
#include "itemviewers/name_value_viewer.h"

#include "bookdesign/consistency.h"
#include "platform/core/dyn_string.h"
#include "platform/frame/error_message.h"
#include "platform/ui/pane.h"
#include "viewers/inspector_registry.h"
#include "viewers/name_pane.h"
#include "viewers/view_border.h"
#include "viewers/collection.h"

#include <algorithm>

namespace {

constexpr const char* kSource = "vwnmvl.cpp";
constexpr uint16_t kSPACING = 279, kDISTICONTONAME = 265, kTITLEFONTFAMILY = 319;
constexpr uint16_t kNAMEWIDTHINPIX = 359, kNAMEHEIGHTINPIX = 358, kVALWIDTHINPIX = 361, kVALHEIGHTINPIX = 360;
// Used when neither kSPACING nor kDISTICONTONAME gives a distance.
constexpr int16_t kDefaultSpacing = 6;
constexpr uint16_t kModeTogether = 1, kModeAlone = 16;

// The pixel key that stands in for a key in units of "M".
uint16_t PixelKeyOf(uint16_t theKey)
{
    switch (theKey) {
    case zVWNameVal::kNAMEWIDTH: return kNAMEWIDTHINPIX;
    case zVWNameVal::kNAMEHEIGHT: return kNAMEHEIGHTINPIX;
    case zVWNameVal::kVALWIDTH: return kVALWIDTHINPIX;
    case zVWNameVal::kVALHEIGHT: return kVALHEIGHTINPIX;
    // 0 means the key has no pixel counterpart; MeasureExtent tests for it before looking anything
    // up.
    default: return 0;
    }
}

// Takes 64 bits so that callers can multiply first and narrow afterwards: 70000 becomes 32767, and
// a negative extent becomes 0.
int32_t Clamp(int64_t theExtent)
{
    return int32_t(std::clamp<int64_t>(theExtent, 0, zVWNameVal::kMaxExtent));
}

}   // namespace

zVWNameVal::~zVWNameVal()
{
    SetState(VW_PANE_CONSTRUCTED_STATE, false);
}

void zVWNameVal::RegisterClass()
{
    static bool theIsRegistered = false;
    if (theIsRegistered)
        return;
    theIsRegistered = true;
    // No creator function is passed: the class has pure virtual methods and cannot be instantiated
    // itself.
    zInspectorRegistry::Register("zVWNameVal", kViewerType, nullptr, zViewClassNode::OneElement, 442, 0);
}

uint16_t zVWNameVal::GetNamePosition()
{
    uint16_t position = NTOR_DONTCARE;
    GetInheritedEnumOrDefault(zBDKey(kNAMEPOS), position, NTOR_DONTCARE);
    return position;
}

void zVWNameVal::MeasureExtent(const cDynString* theText, int32_t& theWidth, int32_t& theHeight, uint16_t theFontKey,
                               uint16_t theWidthKey, uint16_t theHeightKey)
{
    // A missing text takes no room, and returning here also keeps its zeros away from the checks
    // below that demand positive extents.
    theWidth = theHeight = 0;
    if (!theText)
        return;
    cPane& pane = *GetPane();
    int32_t mHeight = 0, mWidth = 0;
    bool hasMeasuredM = false;
    auto measureM = [&] {
        // "M" is measured at most once per call, and only if a unit key or an empty text needs it.
        // MeasureText gives the height before the width.
        if (!hasMeasuredM)
            MeasureText(cDynString("M"), pane, mHeight, mWidth, theFontKey);
        hasMeasuredM = true;
    };
    // In units of "M", else in pixels; 32-bit arithmetic, so that a large count cannot wrap.
    auto read = [&](uint16_t theKey, bool theIsWidth, int32_t& theOut) {
        uint32_t units = 0;
        // The key in units wins over the pixel key. With an "M" 12 wide, a width of 10 units gives
        // 120.
        if (GetULong(zBDKey(theKey), units)) {
            measureM();
            theOut = Clamp(int64_t(units) * (theIsWidth ? mWidth : mHeight));
            return true;
        }
        uint32_t pixels = 0;
        if (const uint16_t pixelKey = PixelKeyOf(theKey); pixelKey && GetULong(zBDKey(pixelKey), pixels)) {
            theOut = Clamp(pixels);
            return true;
        }
        return false;
    };
    // Width and height are settled independently, so a design may fix one and leave the other to
    // the text's own measure.
    const bool hasWidth = read(theWidthKey, true, theWidth);
    const bool hasHeight = read(theHeightKey, false, theHeight);
    if (!hasWidth || !hasHeight) {
        int32_t textHeight = 0, textWidth = 0;
        MeasureText(*theText, pane, textHeight, textWidth, theFontKey);
        if (!hasWidth) {
            measureM();
            // A text that measures no width, such as an empty one, still gets the room of nine
            // "M": 108 when "M" is 12 wide. The height falls back to one "M".
            theWidth = Clamp(textWidth > 0 ? textWidth : int64_t(9) * mWidth);
        }
        if (!hasHeight) {
            measureM();
            theHeight = Clamp(textHeight > 0 ? textHeight : mHeight);
        }
    }
    BD_CHECK(theWidth > 0, kSource);
    BD_CHECK(theHeight > 0, kSource);
    uint16_t snaps = 0;
    // Applies only while the viewer is being built; otherwise the height stays as measured. A
    // height of 20 becomes 2000, and one of 400 is held at 32767 by Clamp.
    if (IsState(VW_BEING_BUILT_STATE) && GetEnum(zBDKey(kSNAPTOHEIGHT), snaps) && snaps)
        theHeight = Clamp(int64_t(theHeight) * 100);
}

void zVWNameVal::MeasureName(int32_t& theWidth, int32_t& theHeight)
{
    MeasureExtent(myNameText.get(), theWidth, theHeight, kTITLEFONTFAMILY, kNAMEWIDTH, kNAMEHEIGHT);
}

void zVWNameVal::ComputeLayout(Layout& theLayout)
{
    theLayout = Layout();
    // NAMEPOS is consulted only when there are both a name and a value to arrange; with one of
    // them missing, the other stands alone at offset 0.
    uint16_t position = myNameText && HasValue() ? GetNamePosition() : uint16_t(NTOR_NOTEXT);
    int32_t nw = 0, nh = 0, vw = 0, vh = 0;
    MeasureName(nw, nh);
    MeasureValue(vw, vh);
    theLayout.myNameWidth = nw;
    theLayout.myNameHeight = nh;
    theLayout.myValueWidth = vw;
    theLayout.myValueHeight = vh;
    const cRect bounds = GetBounds();
    if (position == NTOR_NOTEXT) {
        theLayout.myMode1 = theLayout.myMode2 = kModeAlone;
        theLayout.myRect = bounds;
        if (myNameText)
            theLayout.myRect = cRect(bounds.GetLeft(), bounds.GetTop(), bounds.GetLeft() + nw, bounds.GetTop() + nh);
        else if (HasValue())
            theLayout.myRect = cRect(bounds.GetLeft(), bounds.GetTop(), bounds.GetLeft() + vw, bounds.GetTop() + vh);
        return;
    }
    int16_t spacing = 0;
    if (!GetInheritedDistance(zBDKey(kSPACING), spacing) && !GetInheritedDistance(zBDKey(kDISTICONTONAME), spacing))
        spacing = kDefaultSpacing;
    int32_t width = 0, height = 0;
    // A second pass happens only for NTOR_DONTCARE, which is first tried with the name on top.
    // With a name 20 high, a value 100 high and an enclosure of 80, the stacked height of 120 does
    // not fit, so the second pass puts the name on the left.
    for (int pass = 0; pass < 2; ++pass) {
        // Side by side, the lower pane moves down so that both end on the same line.
        const int32_t dn = vh > nh ? vh - nh : 0;
        // At least one of dn and dv is 0. With nh 20 and vh 50, dn is 30: the name spans 30 to 50
        // beside a value spanning 0 to 50.
        const int32_t dv = vh <= nh ? nh - vh : 0;
        Layout& l = theLayout;
        // Each case sets only the offsets it moves, so every pass starts again from zero.
        l.myNameX = l.myNameY = l.myValueX = l.myValueY = 0;
        switch (position) {
        case NTOR_BOTTOM:
            l.myNameY = vh;
            width = std::max(nw, vw), height = nh + vh;
            break;
        case NTOR_TOP:
        case NTOR_DONTCARE:
            l.myValueY = nh;
            width = std::max(nw, vw), height = nh + vh;
            break;
        case NTOR_LEFT:
            l.myNameY = dn, l.myValueX = nw + spacing, l.myValueY = dv;
            width = nw + spacing + vw, height = std::max(nh, vh);
            break;
        case NTOR_RIGHT:
            l.myNameX = vw + spacing, l.myNameY = dn, l.myValueY = dv;
            width = nw + spacing + vw, height = std::max(nh, vh);
            break;
        // NTOR_TEXTONLY ends here as well, like any value the enum does not name.
        default:
            // Not placed: no room at all.
            width = height = 0;
            l.myNameWidth = l.myNameHeight = l.myValueWidth = l.myValueHeight = 0;
            break;
        }
        if (position != NTOR_DONTCARE || !GetEnclosure())
            break;
        const cRect enclosure = GetEnclosure()->GetBounds();
        const int32_t room = enclosure.GetHeight();
        // An enclosure without height sets no limit, and a stack exactly as high as the enclosure
        // stays stacked.
        if (!(room > 0 && room < height))
            break;
        position = NTOR_LEFT;
    }
    theLayout.myMode1 = theLayout.myMode2 = kModeTogether;
    theLayout.myRect = cRect(bounds.GetLeft(), bounds.GetTop(), bounds.GetLeft() + width, bounds.GetTop() + height);
}

void zVWNameVal::ReadNameText()
{
    // TITLE takes precedence and NAME is only the fallback. Clearing first keeps a refresh from
    // showing the previous text when neither is found.
    myNameText.reset();
    if (!GetString(zBDKey(kTITLE), myNameText) || !myNameText)
        GetString(zBDKey(kNAME), myNameText);
}

zVWNameVal::Layout zVWNameVal::PlaceViewer()
{
    Layout layout;
    ComputeLayout(layout);
    cRect rect = layout.myRect;
    // Only the viewer's bounds grow by the border: a 100 by 40 layout with a border of 2 on each
    // side becomes 104 by 44. The returned offsets and sizes leave it out.
    if (auto* border = dynamic_cast<zViewBorder*>(GetBorderPane()))
        rect = cRect(rect.GetLeft(), rect.GetTop(),
                     rect.GetRight() + border->GetLeftWidth() + border->GetRightWidth(),
                     rect.GetBottom() + border->GetTopWidth() + border->GetBottomWidth());
    SetBounds(rect);
    return layout;
}

void zVWNameVal::ConstructPane()
{
    try {
        Placement placement;
        int32_t height = 0, width = 0;
        GetGeometryParams(placement, height, width);
        // Must precede PlaceViewer, because MeasureExtent dereferences the pane.
        SetPane(std::make_unique<cPane>(placement.myEnclosingPane, this, placement.ToGeometry(width, height)));
        SetState(VW_PANE_CONSTRUCTED_STATE, true);
        ApplyPaneColors();
        ReadNameText();
        ReadValue();
        const Layout layout = PlaceViewer();
        if (myNameText) {
            myNamePane = new zNamePane(GetOwnPane(),
                                       cRect(layout.myNameX, layout.myNameY, layout.myNameX + layout.myNameWidth,
                                             layout.myNameY + layout.myNameHeight),
                                       0, *this);
            myNamePane->SetText(myNameText->View());
        }
        // The value pane is skipped only when a name stands alone; with neither name nor value it
        // is still created.
        if (!HasValue() && myNameText)
            return;
        CreateValuePane(layout.myValueWidth, layout.myValueHeight, layout.myValueX, layout.myValueY, layout.myMode1,
                        layout.myMode2);
    } catch (...) {
        SetState(VW_BUILD_FAILED_STATE, true);
        // The name pane is a child that goes with the viewer's pane, so the pointer is dropped
        // before SetPane(nullptr) and cannot dangle.
        myNamePane = nullptr;
        myNameText.reset();
        SetPane(nullptr);
        throw;
    }
}

void zVWNameVal::Update()
{
    zVWView::Update();
    // Both hooks do nothing unless a subclass overrides them, and they run after the base class
    // has updated.
    UpdateHook1();
    UpdateHook2();
}

void zVWNameVal::Refresh()
{
    ReadNameText();
    ReadValue();
    const Layout layout = PlaceViewer();
    // The name pane is refilled and moved here, never created: that happens in ConstructPane.
    if (myNameText && myNamePane) {
        myNamePane->SetText(myNameText->View());
        myNamePane->SetRect(cRect(layout.myNameX, layout.myNameY, layout.myNameX + layout.myNameWidth,
                                    layout.myNameY + layout.myNameHeight));
    }
    if (!HasValue() && myNameText)
        return;
    FillValuePane();
    // Asked for after FillValuePane, so the rectangle goes to the pane that is current by then;
    // there may be none.
    if (cView* value = GetValuePane())
        value->SetRect(cRect(layout.myValueX, layout.myValueY, layout.myValueX + layout.myValueWidth,
                               layout.myValueY + layout.myValueHeight));
}

bool zVWNameVal::GetValueForKey(zBDKey theKey, uint16_t theAttribute, zAttributeValue& theValue)
{
    // Only the key's ID counts here, whatever theAttribute is; other keys go on to the base class.
    if (theKey.GetID() == kNAME || theKey.GetID() == kTITLE) {
        cErrorMessage notice(kUnsupportedNotice);
        return false;
    }
    return zVWView::GetValueForKey(theKey, theAttribute, theValue);
}
