/*
 * Builds a labelled check box from a book design and hands its state back as an attribute value.
 * ConstructPane makes a plain pane at the design's position and puts the control inside it;
 * GetValueForKey later reads the state from that control. The control filters its own mouse and
 * key messages by asking the viewer whether it is editable, and reports changes through the
 * viewer's SetChanged.
 */
#include "itemviewers/check_box_viewer.h"

#include "platform/ui/pane.h"
#include "platform/core/dyn_string.h"
#include "platform/ui/win_constants.h"
#include "platform/ui/window_message.h"
#include "viewers/viewer_factory.h"

namespace {

constexpr uint16_t kTITLE = 294, kFONTFAMILY = 267;
constexpr uint16_t kDefaultFamily = 1040;
constexpr uint32_t kDefaultSize = 11;

// The default size from the system's dialog base units, in the 16-bit arithmetic of old: a
// horizontal base unit of 8 gives 104 by 24.
void DefaultSize(int32_t& theWidth, int32_t& theHeight)
{
    // Width and height both come from this one base: 8 * 100 / 4 = 200, then 200 * 52 / 100 = 104
    // and 200 * 12 / 100 = 24. The cast keeps just the low 16 bits of the product.
    const uint16_t base = uint16_t((cView::GetDialogBaseUnits() * 100) / 4);
    theWidth = uint16_t(uint32_t(base) * 52 / 100);
    theHeight = uint16_t(uint32_t(base) * 12 / 100);
}

}   // namespace

zVWCheckBox::~zVWCheckBox()
{
    SetState(VW_PANE_CONSTRUCTED_STATE, false);
}

void zVWCheckBox::RegisterClass()
{
    static bool theIsRegistered = false;
    if (theIsRegistered)
        return;
    theIsRegistered = true;
    zInspectorRegistry::Register("zVWCheckBox", kViewerType, &CreateViewer<zVWCheckBox>, zViewClassNode::OneElement, 0,
                                 0);
}

void zVWCheckBox::ConstructPane()
{
    try {
        int32_t width = 0, height = 0;
        DefaultSize(width, height);
        Placement placement;
        GetGeometryParams(placement, height, width);
        std::unique_ptr<cDynString> label;
        if (!GetString(zBDKey(kTITLE), label) || !label)
            label = std::make_unique<cDynString>("untitled");
        // A design without STATE gives a checked box.
        uint16_t state = 1;
        GetUShortOrDefault(zBDKey(kSTATE), state, 1);
        SetPane(std::make_unique<cPane>(placement.myEnclosingPane, this, placement.ToGeometry(width, height)));
        myBox = new zPNCheckBox(GetOwnPane(), cRect(0, 0, width, height), label->View(), *this, state);
        SetState(VW_PANE_CONSTRUCTED_STATE, true);
        GetOwnPane()->SetFont(GetFont(0, kDefaultFamily, kDefaultSize, kFONTFAMILY));
        ApplyPaneColors();
    } catch (...) {
        // The box is a child of the pane, so the pointer is cleared before the pane goes;
        // GetValueForKey then falls back to the base class.
        myBox = nullptr;
        SetState(VW_PANE_CONSTRUCTED_STATE, false);
        SetPane(nullptr);
        throw;
    }
}

bool zVWCheckBox::GetValueForKey(zBDKey theKey, uint16_t theAttribute, zAttributeValue& theValue)
{
    if (theKey.GetID() != kSTATE || !myBox)
        return zVWView::GetValueForKey(theKey, theAttribute, theValue);
    const int state = myBox->GetCheck();
    if (state != 0 && state != 1)
        return false;
    theValue = uint32_t(state);
    return true;
}

zPNCheckBox::zPNCheckBox(cView* theParent, const cRect& theRect, std::string_view theLabel, zVWView& theViewer,
                         int theState)
    : cCheckBox(theParent, theRect, theLabel, 0, theState), myViewer(&theViewer)
{
    SetOwner(&theViewer);
}

int zPNCheckBox::FilterMessage(const cWindowMessage& theMessage)
{
    const bool isEditable = myViewer->IsEditable();
    // The range spans the down, up and double-click messages of the left, right and middle
    // buttons.
    if (theMessage.myId >= WM_LBUTTONDOWN && theMessage.myId <= WM_MBUTTONDBLCLK)
        return isEditable ? 0 : 1;
    // A read-only box keeps its state: the space key does not reach the control either.
    if (theMessage.myId == WM_KEYDOWN && theMessage.myWParam == VK_SPACE) {
        if (!isEditable)
            return 1;
        const int state = GetCheck();
        if (state == 0 || state == 1)
            SetCheck(state == 1 ? 0 : 1);
        myViewer->SetChanged(true);
        return 1;
    }
    return cCheckBox::FilterMessage(theMessage);
}

int zPNCheckBox::Notify(uint16_t theCode, Change theChange)
{
    myViewer->SetChanged(true);
    return cCheckBox::Notify(theCode, theChange);
}
