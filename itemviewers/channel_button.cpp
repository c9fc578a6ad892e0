/*
 * Runs a button that shows its link target in another viewer of the same tree. A press puts a
 * mouse action on the pane, and a release over the pane calls Activate, which clears the button
 * chosen before, marks this one, places the arrow and has the port show the target. Update can
 * post the first activation instead, which arrives through HandleCommand. Being chosen or pressed
 * is a state bit on the button: the changer searches the tree for the chosen one, and the pane
 * picks its face frame from the same bits.
 */
#include "itemviewers/channel_button.h"

#include "bookdesign/bd_layout.h"
#include "bookdesign/consistency.h"
#include "itemviewers/channel_changer.h"
#include "platform/core/dyn_string.h"
#include "platform/core/profile.h"
#include "platform/frame/app_holders.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/device_context.h"
#include "platform/ui/win_constants.h"
#include "viewers/design_keys_p.h"
#include "viewers/inspector_registry.h"
#include "viewers/item_viewer.h"
#include "viewers/post_viewer_command.h"
#include "viewers/viewer_factory.h"

#include <string>

namespace {

constexpr const char* kSource = "vwchanbt.cpp";
constexpr uint16_t kHEIGHT = 276, kWIDTH = 295, kITEMVIEWPORT = 355;
// The room kept between the face's edges and its icon and title.
constexpr int32_t kIconMargin = 4;
// FirstChannel is read up to this many characters.
constexpr size_t kChannelNameLength = 64;

// The built-in name serves when there is no profile or the entry cannot be read. A configured name
// of 70 characters comes back as its first 64.
std::string FirstChannelName()
{
    cDynString name;
    if (cProfile* profile = GetAppProfile(); profile && profile->ProfileReadString("Preferences", "FirstChannel", name))
        return std::string(name.View().substr(0, kChannelNameLength));
    return zVWLinkChannelButton::kDefaultFirstChannel;
}

}   // namespace

zVWLinkChannelButton::~zVWLinkChannelButton()
{
    // The mouse action keeps a plain pointer to this button, so it is taken off the pane before
    // the button goes.
    if (zChannelChangerLinkPane* pane = GetChannelPane())
        pane->SetMouseAction(nullptr);
    // A posted activation names this viewer and must not reach it after its destruction.
    zPostViewerCommand::ForgetViewer(this);
    myIsActivationPending = false;
}

void zVWLinkChannelButton::RegisterClass()
{
    static bool theIsRegistered = false;
    if (theIsRegistered)
        return;
    theIsRegistered = true;
    zInspectorRegistry::Register("zVWLinkChannelButton", kViewerType, &CreateViewer<zVWLinkChannelButton>,
                                 zViewClassNode::OneElement, 0, 0);
}

zChannelChangerLinkPane* zVWLinkChannelButton::GetChannelPane() const
{
    return dynamic_cast<zChannelChangerLinkPane*>(GetOwnPane());
}

zVWChannelChanger* zVWLinkChannelButton::GetChanger() const
{
    const zVWView* top = this;
    while (top->GetEnclosure())
        top = top->GetEnclosure();
    return dynamic_cast<zVWChannelChanger*>(const_cast<zVWView*>(top));
}

void zVWLinkChannelButton::ConstructPane()
{
    try {
        Placement placement;
        int32_t height = 0, width = 0;
        GetGeometryParams(placement, height, width);
        // GetChannelPane casts the button's own pane to this type, so the arrow, the face and the
        // mouse action all depend on this kind of pane being set.
        SetPane(std::make_unique<zChannelChangerLinkPane>(placement.myEnclosingPane, *this,
                                                          placement.ToGeometry(width, height)));
        SetState(VW_PANE_CONSTRUCTED_STATE, true);
        ApplyPaneColors();
        zVWLinkAttrib::ConstructPane();
    } catch (...) {
        SetState(VW_PANE_CONSTRUCTED_STATE, false);
        SetPane(nullptr);
        throw;
    }
}

void zVWLinkChannelButton::Update()
{
    // The link's layout comes first, since the icon is moved from the positions it leaves in the
    // pane.
    zVWLinkAttrib::Update();
    if (zChannelChangerLinkPane* pane = GetChannelPane(); pane && pane->GetIconBitmap())
        PlaceIconAtTheRight(*pane);
    CheckFirstChannel();
}

// With a face 120 wide and an icon rectangle 30 wide, the icon starts at 120 - 30 - 4 = 86. A
// title that began at 40, right of an icon at 4, moves to 4.
void zVWLinkChannelButton::PlaceIconAtTheRight(zChannelChangerLinkPane& thePane)
{
    // The icon rectangle holds the read mark and then the icon: the whole of it stays inside the
    // face, kIconMargin from its right edge.
    const int32_t iconX = thePane.GetFaceWidth() - thePane.GetIconWidth() - kIconMargin;
    // A title laid out right of the icon would start past the place the icon has left, and the
    // icon would stand over its end: it takes the face's left margin instead.
    int32_t textX = thePane.GetTextX();
    // This compares with the icon's old place, so it has to come before SetIconRect.
    if (textX > thePane.GetIconX())
        textX = kIconMargin;
    thePane.SetIconRect(iconX, thePane.GetIconY(), thePane.GetIconWidth(), thePane.GetIconHeight());
    thePane.SetTextPosition(textX, thePane.GetTextY());
}

// Several buttons may run this during updates, but only the one whose link text equals the
// configured name goes on to post. A chosen channel anywhere in the tree, or a post still waiting,
// ends the check early.
void zVWLinkChannelButton::CheckFirstChannel()
{
    zVWChannelChanger* changer = GetChanger();
    if (!changer || changer->FindSelectedButton() || myIsActivationPending || IsState(kSelectedState))
        return;
    if (GetLinkText().View() != FirstChannelName())
        return;
    // The flag takes the result of the post, so a post that returns false leaves a later update
    // free to try again.
    myIsActivationPending = zPostViewerCommand::Post(ID_CMD_ACTIVATE, this, nullptr, 0);
}

int zVWLinkChannelButton::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    if (theCommand != ID_CMD_ACTIVATE)
        return zVWLinkAttrib::HandleCommand(theCommand, theArgument, theWord);
    // Cleared before the activation, so that when Activate finds no port or target a later update
    // can post again.
    myIsActivationPending = false;
    Activate();
    return 1;
}

// A click only starts the tracking and reports itself as a selection; the chosen state is left to
// Activate when the mouse button goes up.
int zVWLinkChannelButton::SelectByClick(zVWView*, zVWView*, cPoint, cPoint, uint16_t, int* theSelect)
{
    if (zChannelChangerLinkPane* pane = GetChannelPane())
        pane->SetMouseAction(std::make_unique<zChannelChangerMouseAction>(*pane, *this));
    if (theSelect)
        *theSelect = 1;
    return 1;
}

// Goes from the design to a live viewer: ITEMVIEWPORT gives a position in the enclosure's layout,
// the position gives an element, and the changer's tree is searched for an item viewer built for
// that element. Each step that finds nothing gives null, so callers must test the result.
zVWItem* zVWLinkChannelButton::GetItemViewPort() const
{
    auto* self = const_cast<zVWLinkChannelButton*>(this);
    uint32_t position = 0;
    const zBDLayout* layout = GetEnclosure() ? GetEnclosure()->GetLayout() : nullptr;
    if (!layout || !self->GetULong(zBDKey(kITEMVIEWPORT), position))
        return nullptr;
    zBDElemCursor cursor(*layout);
    const zBDElem* element = cursor.NthElement(position);
    zVWChannelChanger* changer = GetChanger();
    if (!element || !changer)
        return nullptr;
    // The viewer now built for that element: a viewer that took the port's place keeps the element
    // of the one it replaced.
    zVWItem* port = nullptr;
    changer->ForEachViewer([&](zVWView& theViewer) {
        auto* item = dynamic_cast<zVWItem*>(&theViewer);
        // The changer is an item viewer too and must not be taken for its own port. Either of the
        // two elements may match, which keeps a replaced viewer findable.
        if (!item || item == changer || (item->GetElement() != element && item->GetElementOfRecord() != element))
            return 0;
        port = item;
        return 1;
    });
    if (!port || !port->GetEnclosure())
        return nullptr;
    // A viewer counts as the port only while its enclosure lists it among its subviewers.
    for (int32_t index = 0; index < port->GetEnclosure()->GetSubviewerCount(); ++index)
        if (port->GetEnclosure()->GetSubviewerAt(index) == port)
            return port;
    return nullptr;
}

void zVWLinkChannelButton::SetPressed(bool thePressed)
{
    // Mouse moves call this again and again; without the test each move would repaint the face.
    if (IsPressed() == thePressed)
        return;
    SetState(kPressedState, thePressed);
    if (cPane* pane = GetOwnPane()) {
        pane->InvalidateAll(false);
        // Paints at once, so the face follows the pointer while the mouse button is held.
        pane->Update();
    }
}

// Dropping the arrow destroys its pane, whose destructor has the area under it redrawn. The face
// is only invalidated here; Activate forces the paint when it switches channels.
void zVWLinkChannelButton::ClearChoice()
{
    SetState(kSelectedState, false);
    if (zChannelChangerLinkPane* pane = GetChannelPane()) {
        pane->SetArrowPane(nullptr);
        pane->InvalidateAll(false);
    }
}

void zVWLinkChannelButton::PlaceArrow()
{
    zChannelChangerLinkPane* pane = GetChannelPane();
    zVWChannelChanger* changer = GetChanger();
    cPane* top = changer ? changer->GetOwnPane() : nullptr;
    if (!pane || !top)
        return;
    // The arrow is a child of the changer's pane, because it stands outside the button's face. An
    // arrow already there is moved, not made again.
    if (!pane->GetArrowPane())
        pane->SetArrowPane(std::make_unique<zChannelChangerArrowPane>(top, this));
    zChannelChangerArrowPane& arrow = *pane->GetArrowPane();
    // The face's rectangle in the changer's pane.
    const cPoint origin = cPane::ConvertPoint(*pane, *top, cPoint(0, 0));
    const cRect face(origin.GetX(), origin.GetY(), origin.GetX() + pane->GetFaceWidth(),
                     origin.GetY() + pane->GetFaceHeight());
    const int32_t width = zChannelChangerArrowPane::kWidth, height = zChannelChangerArrowPane::kHeight;
    // The arrow starts 2 to the right of the face and is centred on its height: a face 25 high
    // with an arrow 15 high would put it 5 below the face's top.
    arrow.Move(face.GetRight() + 2, face.GetTop() + (face.GetHeight() - height) / 2, width, height);
    // With this style Windows paints the siblings beneath the arrow before the arrow itself.
    arrow.SetExStyle(arrow.GetExStyle() | WS_EX_TRANSPARENT);
    arrow.Show(1);
    // The ground under the arrow is marked for drawing first, then the arrow is painted on its
    // own.
    top->Invalidate(arrow.GetFrameRect(), false);
    arrow.InvalidateAll(false);
    arrow.Update();
}

// Does nothing without a port, with a null target or when already chosen. The order matters: the
// old choice is cleared before this button is marked, so FindSelectedButton does not meet two
// chosen buttons, and the new face and arrow are painted before the item is shown.
void zVWLinkChannelButton::Activate()
{
    if (!GetItemViewPort() || IsState(kSelectedState) || GetTargetzOID()->IsNull())
        return;
    zVWChannelChanger* changer = GetChanger();
    zVWLinkChannelButton* previous = changer ? changer->FindSelectedButton() : nullptr;
    if (previous) {
        previous->ClearChoice();
        if (cPane* pane = previous->GetOwnPane())
            pane->Update();
    }
    if (zVWCollection* enclosure = GetEnclosure()) {
        const cRect bounds = GetBounds();
        // Passes the enclosure a click one unit inside the button's top left corner, so a posted
        // activation goes through its selection as well.
        const cPoint at(bounds.GetLeft() + 1, bounds.GetTop() + 1);
        int select = 0;
        enclosure->SelectByClick(this, this, at, at, 0, &select);
    }
    SetState(kSelectedState, true);
    if (cPane* pane = GetOwnPane()) {
        pane->InvalidateAll(false);
        pane->Update();
    }
    PlaceArrow();
    // A copy of the id, held for the call below while the port's viewer may be replaced.
    const zOID target = *GetTargetzOID();
    try {
        // Looked up again, since the enclosure's selection ran after the first test.
        zVWItem* port = GetItemViewPort();
        BD_CHECK_POINTER(port, kSource);
        port->ShowItem(target, port->IsEditable() ? 2 : 1, zBookDesignID(0));
        // The port's viewer may be another now.
        if (zVWItem* shown = GetItemViewPort(); shown && shown->GetOwnPane()) {
            shown->GetOwnPane()->InvalidateAll(false);
            shown->GetOwnPane()->Update();
        }
    } catch (...) {
        // The channel shown before comes back; without one, none is chosen.
        if (previous && previous != this)
            previous->Activate();
        else
            ClearChoice();
    }
}

zChannelChangerLinkPane::zChannelChangerLinkPane(cView* theEnclosure, zVWLinkChannelButton& theButton,
                                                 const cPaneGeometry& theGeometry)
    : zLinkPane(theEnclosure, theButton, theGeometry), myButton(&theButton), myFace(cBitmap::FromResource(kFaceBitmap))
{
    // The face's size is the default for both dimensions and the design may replace either. The
    // face bitmap is loaded in the initializer list, so it can already be measured here.
    uint32_t width = uint32_t(GetFaceWidth()), height = uint32_t(GetFaceHeight());
    theButton.GetULongOrDefault(zBDKey(kWIDTH), width, width);
    theButton.GetULongOrDefault(zBDKey(kHEIGHT), height, height);
    SetBounds(cRect(0, 0, int32_t(width), int32_t(height)));
}

zChannelChangerLinkPane::~zChannelChangerLinkPane() = default;

int32_t zChannelChangerLinkPane::GetFaceWidth() const
{
    const int32_t width = myFace ? myFace->GetWidth() : 0;
    CheckConsistency(width > -1, "theWidth > -1", kSource, __LINE__);
    return width;
}

int32_t zChannelChangerLinkPane::GetFaceHeight() const
{
    // The frames are stacked in one bitmap, so one frame is a third of its height: 60 gives 20,
    // and 62 also gives 20. Without a bitmap the height is 0.
    const int32_t height = myFace ? myFace->GetHeight() / kFrameCount : 0;
    CheckConsistency(height > -1, "theHeight > -1", kSource, __LINE__);
    return height;
}

int32_t zChannelChangerLinkPane::GetFaceFrame() const
{
    // Chosen is tested before pressed, so pressing the current channel does not change its face.
    if (myButton->IsState(zVWLinkChannelButton::kSelectedState))
        return 2;
    return myButton->IsPressed() ? 1 : 0;
}

void zChannelChangerLinkPane::SetArrowPane(std::unique_ptr<zChannelChangerArrowPane> theArrow)
{
    myArrowPane = std::move(theArrow);
}

void zChannelChangerLinkPane::Draw(cDeviceContext& theDC, const cRect& theUpdateRect)
{
    zBasicPane::Draw(theDC, theUpdateRect);
    if (myFace) {
        // One frame of the three: the others lie below it in the bitmap, outside the clip.
        const cRect clip = theDC.GetClipRect();
        const int32_t height = GetFaceHeight();
        theDC.SetClipRect(clip.Intersection(cRect(0, 0, GetFaceWidth(), height)));
        // The bitmap is shifted up by whole frames. With frames 20 high, frame 2 is drawn from
        // -40, so its rows 40 to 59 fall on 0 to 19, the only part inside the clip.
        theDC.DrawBitmap(*myFace, 0, -GetFaceFrame() * height, SRCCOPY);
        // The old clip returns before the icon and title, which are not bound to the face.
        theDC.SetClipRect(clip);
    }
    if (const cBitmap* icon = GetIconBitmap()) {
        // The mask is loaded at the first draw that has an icon, then kept.
        if (!myIconMask)
            myIconMask = cBitmap::FromResource(kIconMaskBitmap);
        // The mark state is asked for only when the target is available; values other than 1 and 2
        // draw no mark.
        const uint16_t mark = myButton->IsTargetAvailable() ? myButton->GetTargetMarkState() : 0;
        const cBitmap* markBitmap = mark == 1 ? GetMarkBitmap1() : mark == 2 ? GetMarkBitmap2() : nullptr;
        if (markBitmap)
            theDC.DrawBitmap(*markBitmap, GetIconX(), GetIconY(), SRCAND);
        // The width of the first mark is left free even when no mark is drawn, so the icon does
        // not jump when the mark state changes.
        const int32_t x = GetIconX() + (GetMarkBitmap1() ? GetMarkBitmap1()->GetWidth() : 0);
        // MERGEPAINT turns the ground white where the mask is black and leaves it where the mask
        // is white. SRCAND then puts the icon's colours on the white and keeps the ground under
        // white icon pixels. In the other order the icon would be wiped out.
        theDC.DrawBitmap(*myIconMask, x, GetIconY(), MERGEPAINT);
        theDC.DrawBitmap(*icon, x, GetIconY(), SRCAND);
    }
    uint16_t position = zViewerKeys::NTOR_DONTCARE;
    myButton->GetInheritedEnumOrDefault(zBDKey(zViewerKeys::kNAMEPOS), position, zViewerKeys::NTOR_DONTCARE);
    if (position != zViewerKeys::NTOR_NOTEXT) {
        cFontSelection selection(theDC, myButton->GetFont(0, zVWLink::kLinkFontFamily, 11));
        const COLORREF back = theDC.GetBkColor();
        const int mode = theDC.GetBkMode();
        theDC.SetBkColor(kColorNone);
        theDC.SetBkMode(TRANSPARENT);
        // Frames 1 and 2 move the title one unit right and down, so it sinks with the face.
        const int32_t shift = GetFaceFrame() != 0 ? 1 : 0;
        theDC.TextOut(GetTextX() + shift, GetTextY() + shift, myButton->GetLinkText().View());
        theDC.SetBkMode(mode);
        theDC.SetBkColor(back);
    }
    if (HasFocus())
        theDC.DrawFocusRect(cRect(0, 0, GetClientRect().GetWidth(), GetClientRect().GetHeight()));
}

void zChannelChangerMouseAction::Start()
{
    cMouseAction::Start();
    myButton->SetPressed(true);
}

void zChannelChangerMouseAction::Cancel()
{
    cMouseAction::Cancel();
    myButton->SetPressed(false);
}

bool zChannelChangerMouseAction::IsOver(int32_t theX, int32_t theY) const
{
    const cRect client = GetPane().GetClientRect();
    // The right and bottom edges are outside: in a pane 100 wide, x = 99 is over it and x = 100 is
    // not.
    return theX >= 0 && theY >= 0 && theX < client.GetWidth() && theY < client.GetHeight();
}

void zChannelChangerMouseAction::MouseMoved(int32_t theX, int32_t theY)
{
    cMouseAction::MouseMoved(theX, theY);
    // Leaving the pane raises the button and coming back presses it again, all within one press.
    myButton->SetPressed(IsOver(theX, theY));
}

void zChannelChangerMouseAction::ButtonReleased(int32_t theX, int32_t theY)
{
    cMouseAction::ButtonReleased(theX, theY);
    const bool isOver = IsOver(theX, theY);
    // The pressed look ends wherever the mouse button goes up; a release outside the pane leaves
    // the channel as it was.
    myButton->SetPressed(false);
    if (isOver)
        myButton->Activate();
}
