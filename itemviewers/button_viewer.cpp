/*
 * Puts a push button control inside a pane of the same size and routes its command through the
 * viewer tree. ConstructPane reads action and title, creates the control and may widen both for a
 * long label. Enter is turned into the control's command, and HandleCommand then looks for another
 * viewer that takes it before falling back to the base class.
 */
#include "itemviewers/button_viewer.h"

#include "platform/ui/pane.h"
#include "platform/core/dyn_string.h"
#include "platform/ui/win_constants.h"
#include "viewers/collection.h"
#include "viewers/viewer_factory.h"
#include "viewers/viewer_push_button.h"

namespace {

constexpr uint16_t kACTION = 261, kTITLE = 294, kWIDTH = 295, kFONTFAMILY = 267;
constexpr uint16_t kDefaultFamily = 1040;
constexpr uint32_t kDefaultSize = 11;

}   // namespace

zVWButton::~zVWButton()
{
    SetState(VW_PANE_CONSTRUCTED_STATE, false);
}

void zVWButton::RegisterClass()
{
    static bool theIsRegistered = false;
    if (theIsRegistered)
        return;
    theIsRegistered = true;
    zInspectorRegistry::Register("zVWButton", kViewerType, &CreateViewer<zVWButton>, zViewClassNode::OneElement, 0, 0);
}

void zVWButton::ConstructPane()
{
    try {
        Placement placement;
        int32_t height = kDefaultHeight, width = kDefaultWidth;
        GetGeometryParams(placement, height, width);
        uint16_t action = 0;
        // Without ACTION the command is 0, which HandleCommand does not offer to other viewers.
        GetUShortOrDefault(zBDKey(kACTION), action, 0);
        std::unique_ptr<cDynString> label;
        if (!GetString(zBDKey(kTITLE), label) || !label)
            label = std::make_unique<cDynString>("untitled");
        // The button is a control in a pane of the button's own size, so that the viewer moves
        // and measures it as any pane.
        SetPane(std::make_unique<cPane>(placement.myEnclosingPane, this, placement.ToGeometry(width, height)));
        auto* button = new zPushButton(GetOwnPane(), cRect(0, 0, width, height), label->View(), action);
        button->SetOwner(this);
        SetState(VW_PANE_CONSTRUCTED_STATE, true);
        const cFont& font = GetFont(0, kDefaultFamily, kDefaultSize, kFONTFAMILY);
        // The font must be on the pane before the label is measured against that pane below.
        GetOwnPane()->SetFont(font);
        ApplyPaneColors();
        int16_t designWidth = 0;
        if (!GetDistance(zBDKey(kWIDTH), designWidth)) {
            int32_t textHeight = 0, textWidth = 0;
            // The "n" on each side adds room around the label. A measured width of 100 exceeds 82
            // and widens the button to 100; one of 60 leaves it at 82.
            MeasureText(cDynString(std::string("n") + std::string(label->View()) + "n"), *GetOwnPane(), textHeight,
                        textWidth, kFONTFAMILY);
            if (textWidth > kDefaultWidth) {
                const cRect bounds = GetBounds();
                SetBounds(cRect(bounds.GetLeft(), bounds.GetTop(), bounds.GetLeft() + textWidth, bounds.GetBottom()));
                // The control has its own rectangle, counted from the pane's corner, so it is
                // widened along with the viewer's bounds.
                button->SetRect(cRect(0, 0, textWidth, bounds.GetHeight()));
            }
        }
    } catch (...) {
        SetState(VW_PANE_CONSTRUCTED_STATE, false);
        SetPane(nullptr);
        throw;
    }
}

int zVWButton::HandleKey(uint16_t theKey, uint16_t theRepeat, uint16_t theFlags)
{
    if (theKey == VK_RETURN) {
        // Without a pane the loop runs over an empty list and the key goes on to the base class.
        for (cView* child : GetOwnPane() ? GetOwnPane()->GetChildren() : std::vector<cView*>())
            if (auto* button = dynamic_cast<zPushButton*>(child))
                return HandleCommand(button->GetId(), this, 1);
    }
    return zVWView::HandleKey(theKey, theRepeat, theFlags);
}

int zVWButton::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    // The search starts at the outermost enclosure, so a taker may stand anywhere in the tree.
    zVWCollection* top = GetEnclosure();
    while (top && top->GetEnclosure())
        top = top->GetEnclosure();
    zVWView* taker = nullptr;
    if (top && theCommand != 0)
        top->ForEachViewer([&](zVWView& theViewer) {
            // The button leaves itself out, as choosing itself would bring the command straight
            // back into this method.
            if (&theViewer != this && theViewer.IsCommandTaker(theCommand))
                taker = &theViewer;
            return taker ? 1 : 0;
        });
    // A command its taker does not enable now does nothing, as the disabled button would.
    if (taker)
        return taker->QueryCommand(theCommand) ? taker->HandleCommand(theCommand, theArgument, theWord) : 1;
    return zVWView::HandleCommand(theCommand, theArgument, theWord);
}
