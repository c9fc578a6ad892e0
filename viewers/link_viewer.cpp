/*
 * Turns the link fields that a concrete viewer supplies through virtual accessors into a pane, its
 * layout and a set of commands. BuildPane has to run first; Update then loads the icon, measures
 * the text, stores the positions in the pane and sizes it, and only after that is there a base
 * line. Code that needs the target itself locks it through an item locker, and a target not in the
 * store is shown from the icon id and text kept in the link. Drag, selection and copy share
 * NewItemCommandTarget, which makes a surrogate for such a target.
 */
#include "viewers/link_viewer.h"

#include "bookdesign/consistency.h"
#include "documents/clipboard_formats.h"
#include "documents/link_element.h"
#include "documents/oid_object.h"
#include "documents/ordered_collection.h"
#include "items/attribute_descriptor.h"
#include "items/attribute_ids.h"
#include "items/attribute_list.h"
#include "items/item.h"
#include "items/item_locker.h"
#include "items/item_surrogate.h"
#include "items/transferable.h"
#include "platform/core/library_errors.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/command_status.h"
#include "platform/ui/font.h"
#include "platform/ui/show_message.h"
#include "shell/command_dict.h"
#include "viewers/design_keys_p.h"
#include "viewers/inspector_registry.h"
#include "viewers/link_pane.h"
#include "viewers/oid_collection.h"
#include "viewers/shared_bitmaps.h"

#include <algorithm>

namespace {

constexpr const char* kSource = "vwlink.cpp";
constexpr uint16_t kDefaultCriteria = 1;
constexpr int16_t kDefaultDistance = 5;

using namespace zViewerKeys;

bool Check(bool theCondition, const char* theExpression)
{
    return CheckConsistency(theCondition, theExpression, kSource, __LINE__);
}

// The target item when it is in the store, locked for as long as the holder lives.
struct TargetItem {
    explicit TargetItem(const zOID* theTarget)
    {
        // A null pointer, a null id or an id outside the store takes no lock, so callers have to
        // test myItem before using it.
        if (theTarget && !theTarget->IsNull() && theTarget->IsInStore())
            myLocker.Lock(*theTarget);
        myItem = myLocker.GetPtrAs<zItem>();
    }
    zItemLocker myLocker;
    zItem* myItem = nullptr;
};

// The selection handler at type 456: the link's target, with a surrogate when it is not in the
// store, and the item the link is shown in.
uint16_t CollectLinkSelection(cObject* theTarget, cObject* theArgument, uint16_t, uint16_t thePhase, uint16_t* theOut)
{
    if (thePhase == 1) {
        if (theOut)
            *theOut = 1;
        return 1;
    }
    auto* theLink = dynamic_cast<zVWLink*>(theTarget);
    auto* theSelection = dynamic_cast<zOIDCollection*>(theArgument);
    if (!theLink || !theSelection)
        return 1;
    if (std::unique_ptr<cObject> theItem = theLink->NewItemCommandTarget())
        theSelection->Add(theItem.release());
    return 1;
}

// Opening a link at type 456, for a desktop that registers no handler of its own there: the query
// answers enabled, performing opens the link viewer's target.
uint16_t OpenLinkTarget(cObject* theTarget, cObject*, uint16_t, uint16_t thePhase, uint16_t* theOut)
{
    // Both phases return kNoHandler, so the query's answer is only in theOut, and an open that was
    // performed is still reported as unhandled.
    if (thePhase == 1) {
        if (theOut)
            *theOut = 1;
        return zCommandDict::kNoHandler;
    }
    if (auto* theLink = dynamic_cast<zVWLink*>(theTarget))
        theLink->OpenTarget();
    return zCommandDict::kNoHandler;
}

// A bitmap resource, the default icon of the same state when the id names no bitmap of the
// program (an id from a stored link or from the service).
std::unique_ptr<cBitmap> LoadIcon(uint16_t theId, uint16_t theFallback)
{
    try {
        return cBitmap::FromResource(theId);
    } catch (const xResourceNotFound&) {
        if (theFallback == theId)
            throw;
        return cBitmap::FromResource(theFallback);
    }
}

}   // namespace

zVWLink::zVWLink(zVWCollection* theEnclosure, cBureaucrat* theSupervisor, const zBDElem* theElement,
                 uint16_t* theIndex, uint16_t theViewerType)
    : zVWView(theEnclosure, theSupervisor, theElement, theIndex, theViewerType)
{
    Check(theEnclosure != nullptr, "par IS A BAD POINTER!");
    Check(theSupervisor != nullptr, "&super IS A BAD POINTER!");
    Check(theElement != nullptr, "s IS A BAD POINTER!");
    // A dictionary made again (a new run of the desktop) gets them again; a second registration
    // changes nothing.
    zCommandDict::RegisterFunction(ID_CMD_COLLECT_SELECTION, &CollectLinkSelection, kViewerType,
                                   zCommandDict::InnermostFirst, 1);
    // DoCopy is virtual, so this pointer reaches an override in a concrete viewer.
    zCommandDict::RegisterMethod(ID_CMD_COPY, &zVWLink::DoCopy, kViewerType, zCommandDict::ApplicationFirst, 0);
    zCommandDict::RegisterFunction(ID_CMD_OPEN, &OpenLinkTarget, kViewerType, zCommandDict::InnermostFirst, 0);
}

zVWLink::~zVWLink()
{
    // The concrete viewer is already destroyed here and its GetTargetzOID can no longer be called.
    // With the state cleared, a draw during the removal of the pane returns before it asks for the
    // target.
    SetState(VW_PANE_CONSTRUCTED_STATE, false);
    SetPane(nullptr);
}

void zVWLink::RegisterClass()
{
    static bool theIsRegistered = false;
    if (theIsRegistered)
        return;
    theIsRegistered = true;
    zInspectorRegistry::Register("zVWLink", kViewerType, nullptr, zViewClassNode::OneElement, 442, 0);
}

zLinkPane* zVWLink::GetLinkPane() const
{
    return dynamic_cast<zLinkPane*>(GetOwnPane());
}

void zVWLink::BuildPane()
{
    try {
        if (!GetOwnPane()) {
            Placement thePlacement;
            int32_t theWidth = 0, theHeight = 0;
            GetGeometryParams(thePlacement, theHeight, theWidth);
            const cPaneGeometry theGeometry = thePlacement.ToGeometry(theWidth, theHeight);
            SetPane(std::make_unique<zLinkPane>(thePlacement.myEnclosingPane, *this, theGeometry));
            SetState(VW_PANE_CONSTRUCTED_STATE, true);
            ApplyPaneColors();
        }
        SetState(VW_PANE_CONSTRUCTED_STATE, true);
        // Cached by the viewer: every later request for the text font answers this one.
        GetFont(0, kLinkFontFamily, 11);
    } catch (...) {
        // Same order as in the destructor: the state goes first, so the pane's draw and focus
        // handlers do nothing while it is removed, and no half-built pane is left behind.
        SetState(VW_PANE_CONSTRUCTED_STATE, false);
        SetPane(nullptr);
        throw;
    }
}

bool zVWLink::IsTargetAvailable() const
{
    const TargetItem theTarget(GetTargetzOID());
    return theTarget.myItem && (theTarget.myItem->GetReplicateFlags() & 0x40) != 0;
}

uint16_t zVWLink::GetTargetMarkState() const
{
    // Answers for an item in the store even without flag 0x40, so callers that need the flag test
    // IsTargetAvailable first.
    const TargetItem theTarget(GetTargetzOID());
    return theTarget.myItem ? theTarget.myItem->GetReadState() : 0;
}

uint16_t zVWLink::GetNamePosition()
{
    uint16_t thePosition = NTOR_DONTCARE;
    LookupOwnEnumOrDefault(zBDKey(kNAMEPOS), thePosition, GetStyleNumber(), NTOR_DONTCARE);
    return thePosition;
}

void zVWLink::FitDisplayText(const cRect& theRect)
{
    // Titles come from the service and may be of any length: the display text keeps a bounded
    // copy, which the fitting then shortens further.
    const cDynString theText = GetLinkText();
    cDynString theShown(theText.View().substr(0, std::min<size_t>(theText.View().size(), kDisplayTextCapacity)));
    FitText(theShown, theRect, nullptr);
    myDisplayText = theShown;
}

// Takes the id from the design's RESID, else from the icon attribute of an available item, else
// from the link. An id of 0 becomes 11379 and 8610 becomes 11386 before any offset is added, since
// the offsets count from those icons. For example, an unavailable target with link id 0 and no
// connection gives 11379 + 48 = 11427; RESID 8610 with a subscribed, available item that is
// reachable gives 11386 + 97 = 11483.
zVWLink::IconChoice zVWLink::ChooseIcon()
{
    const TargetItem theTarget(GetTargetzOID());
    const bool isAvailable = theTarget.myItem && (theTarget.myItem->GetReplicateFlags() & 0x40) != 0;
    int32_t theResource = 0;
    uint16_t theId = 0;
    bool isFromItem = false;
    if (LookupOwnLong(zBDKey(kRESID), theResource, GetStyleNumber())) {
        theId = uint16_t(theResource);
    } else if (isAvailable) {
        // The item's icon attribute has its state in it already.
        theId = theTarget.myItem->GetAttribute(aidIconID).GetUShort();
        isFromItem = true;
    } else {
        theId = GetTargetIconID();
    }
    if (theId == 0)
        theId = kDefaultIcon;
    else if (theId == kOldFolderIcon)
        theId = kFolderIcon;
    // An offset on top of the item's own icon would count its state twice. The offset of 0 also
    // makes LoadBitmap name the plain default icon as the fallback.
    if (isFromItem)
        return {theId, 0};
    bool isReachable = IsConnected();
    uint16_t theOffset = isReachable ? 0 : kOutOfReach;
    if (isAvailable) {
        // Held content counts like a connection: a subscribed item gets 97 when either is there
        // and 145 when neither is.
        isReachable = isReachable || theTarget.myItem->IsContentHeld();
        if (theTarget.myItem->IsSubscribed())
            theOffset = isReachable ? kSubscribed : kSubscribedOutOfReach;
        else
            theOffset = isReachable ? 0 : kOutOfReach;
    }
    return {uint16_t(theId + theOffset), theOffset};
}

void zVWLink::LoadBitmap(int32_t* theWidth, int32_t* theHeight)
{
    zLinkPane* thePane = GetLinkPane();
    if (!thePane)
        return;
    const IconChoice theChoice = ChooseIcon();
    const uint16_t theId = theChoice.myId;
    // A changed id drops the old bitmap and the test below then loads the new one; an unchanged id
    // keeps it, so repeated calls cost no reload.
    if (thePane->GetIconBitmap() && thePane->GetLoadedResourceId() != theId)
        thePane->ReleaseIconBitmap();
    Check(theId != 0, "resID != 0");
    // The pane records the id asked for even if LoadIcon had to use the fallback, so the next call
    // finds the same id and does not try the missing resource again. The fallback keeps the state:
    // offset 48 names 11427.
    if (!thePane->GetIconBitmap())
        thePane->SetIconBitmap(LoadIcon(theId, uint16_t(kDefaultIcon + theChoice.myOffset)), theId);
    if (!thePane->GetMarkBitmap1())
        thePane->SetMarkBitmaps(GetSharedViewerBitmap(kUnreadMark), GetSharedViewerBitmap(kUnreadChildrenMark));
    const cBitmap* theIcon = thePane->GetIconBitmap();
    const cBitmap* theMark = thePane->GetMarkBitmap1();
    // The width covers mark bitmap 1 and the icon, as Draw places them side by side: 8 and 16 give
    // 24.
    if (theWidth)
        *theWidth = (theIcon ? theIcon->GetWidth() : 0) + (theMark ? theMark->GetWidth() : 0);
    if (theHeight)
        *theHeight = theIcon ? theIcon->GetHeight() : 0;
}

bool zVWLink::RefreshBitmap()
{
    zLinkPane* thePane = GetLinkPane();
    // A link that shows text only has had its icon released by Update and is left alone.
    if (!thePane || !thePane->GetIconBitmap())
        return false;
    LoadBitmap();
    thePane->InvalidateAll(true);
    thePane->Update();
    return true;
}

void zVWLink::Update()
{
    Check(IsState(VW_PANE_CONSTRUCTED_STATE), "IsState(VW_PANE_CONSTRUCTED_STATE)");
    Check(GetEnclosure() != nullptr, "myParent IS A BAD POINTER!");
    zLinkPane* thePane = GetLinkPane();
    if (!thePane)
        return;
    const uint16_t thePosition = GetNamePosition();
    int16_t theDistance = kDefaultDistance;
    LookupDistanceOrDefault(zBDKey(kDISTICONTONAME), theDistance, GetStyleNumber(), kDefaultDistance);
    const int32_t D = theDistance;
    int32_t W = 0, H = 0;
    // Releasing the icon also keeps Draw from painting the marks, which it draws only together
    // with an icon. W and H then stay 0.
    if (thePosition == NTOR_TEXTONLY)
        thePane->ReleaseIconBitmap();
    else
        LoadBitmap(&W, &H);

    int32_t theIconX = thePane->GetIconX(), theIconY = thePane->GetIconY();
    int32_t theTextX = thePane->GetTextX(), theTextY = thePane->GetTextY();
    int32_t R = W, B = H;
    if (thePosition != NTOR_NOTEXT) {
        int32_t TW = 0, TH = 0;
        const cDynString theText = GetLinkText();
        MeasureText(theText, *thePane, TH, TW);
        int16_t theNameWidth = 0;
        // A width from the design replaces the measured one even when the text is wider; drawing
        // then shortens the name to the room it has.
        if (LookupOwnDistance(zBDKey(kNAMEWIDTHINPIX), theNameWidth, GetStyleNumber()))
            TW = theNameWidth;
        int32_t theWidth = 0, theHeight = 0;
        switch (thePosition) {
        case NTOR_TEXTONLY:
            theIconX = theIconY = theTextX = theTextY = 0;
            theWidth = TW;
            theHeight = TH;
            break;
        case NTOR_BOTTOM:
            // Centres the icon above the name: with TW 60, W 24, H 16, D 5 and TH 20 the icon is
            // at x 18, the text at y 21, and the height is 41.
            theIconX = TW / 2 - W / 2;
            theIconY = 0;
            theTextX = 0;
            theTextY = H + D;
            theWidth = TW;
            theHeight = H + D + TH;
            break;
        case NTOR_TOP:
            theIconX = TW / 2 - W / 2;
            theIconY = TH + D;
            theTextX = 0;
            theTextY = 0;
            theWidth = TW;
            theHeight = H + D + TH;
            break;
        case NTOR_LEFT:
        case NTOR_RIGHT:
        case NTOR_DONTCARE:
            theIconX = thePosition == NTOR_LEFT ? TW + D : 0;
            theTextX = thePosition == NTOR_LEFT ? 0 : W + D;
            // Icon and name share their bottom edge: H 16 and TH 20 give icon y 4 and text y 0, in
            // a height of 20.
            theIconY = H <= TH ? TH - H : 0;
            theTextY = H > TH ? H - TH : 0;
            theWidth = W + D + TW;
            theHeight = std::max(H, TH);
            break;
        default:
            // Outside the property's values: the positions stay and the height is none.
            theWidth = W + D + TW;
            theHeight = 0;
            break;
        }
        Placement thePlacement;
        R = theWidth;
        B = theHeight;
        // R and B go in as the measured size and are read afterwards as the size to use; theWidth
        // and theHeight keep the measured values for the comparisons below.
        GetGeometryParams(thePlacement, B, R);

        // One letter's width serves as a margin if there is room for it. With the name on the
        // left, the icon also moves to one margin short of the right edge: M 7, W 24, TW 60 and D
        // 5 measure 89 wide, so R 120 puts the text at x 7 and the icon at 120 - 31 = 89.
        const int32_t M = GetFont(0, kLinkFontFamily, 11).GetTextWidth("n");
        if ((thePosition == NTOR_LEFT || thePosition == NTOR_TEXTONLY) && theWidth + M <= R) {
            theTextX += M;
            if (thePosition == NTOR_LEFT)
                theIconX = R - (W + M);
        }
        const bool isCentred = thePosition == NTOR_TEXTONLY || thePosition == NTOR_LEFT || thePosition == NTOR_RIGHT ||
                               thePosition == NTOR_DONTCARE;
        // Spare height centres both parts: B 40, TH 20 and H 16 give text y 10 and icon y 12. A
        // name above or below the icon keeps its place.
        if (B > theHeight && isCentred) {
            theTextY = B / 2 - TH / 2;
            if (thePosition != NTOR_TEXTONLY)
                theIconY = B / 2 - H / 2;
        }
    }
    thePane->SetIconRect(theIconX, theIconY, W, H);
    thePane->SetTextPosition(theTextX, theTextY);
    // The size is the layout's; the pane stays where its placement put it.
    const cRect theFrame = GetOuterPane()->GetFrameRect();
    SetBounds(cRect(theFrame.GetLeft(), theFrame.GetTop(), theFrame.GetLeft() + R, theFrame.GetTop() + B));
    // Taken after SetTextPosition, because the pane adds the font's ascent to the text y just
    // stored.
    myBaseLine = int16_t(thePane->GetBaseLine());
    zVWView::Update();
}

int16_t zVWLink::GetBaseLine() const
{
    Check(IsState(VW_PANE_CONSTRUCTED_STATE), "IsState(VW_PANE_CONSTRUCTED_STATE)");
    // The field starts at 0 and is set by Update, so asking before the first layout fails this
    // check.
    Check(myBaseLine > 0, "myBaseLine > 0");
    return myBaseLine;
}

void zVWLink::EnsureSurrogate()
{
    const zOID* theTarget = GetTargetzOID();
    if (!theTarget || theTarget->IsNull() || theTarget->IsInStore())
        return;
    zItemSurrogate::Link theLink;
    theLink.myTarget = *theTarget;
    theLink.myIconID = GetTargetIconID();
    theLink.mySurcharge = GetTargetSurcharge();
    theLink.myText = GetLinkText();
    zItemSurrogate::EnsureForLink(theLink);
}

std::unique_ptr<cObject> zVWLink::NewItemCommandTarget()
{
    const zOID* theTarget = GetTargetzOID();
    if (!theTarget || theTarget->IsNull())
        return nullptr;
    // Comes before the object is made, so that whoever receives the id can find at least the
    // surrogate behind it.
    EnsureSurrogate();
    return std::make_unique<zOIDObject>(*theTarget, GetItemzOID());
}

bool zVWLink::GetValueForKey(zBDKey theKey, uint16_t theAttribute, zAttributeValue& theValue)
{
    if (theKey.GetID() != kZOIDPROP)
        return zVWView::GetValueForKey(theKey, theAttribute, theValue);
    const zAttributeDescriptor* theDescriptor =
        theAttributeList && theAttribute <= zAttributeList::kLastID ? theAttributeList->GetDescriptor(theAttribute) : nullptr;
    // An attribute id outside the list or without a descriptor gives type 0, which ends in false
    // below.
    const uint16_t theType = theDescriptor ? theDescriptor->GetValueType() : 0;
    if (theType == zAttributeDescriptor::kzOID && GetTargetzOID()) {
        // The store copies the id; the viewer keeps its own.
        theValue = const_cast<zOID*>(GetTargetzOID());
        return true;
    }
    if (theType == zAttributeDescriptor::kLink)
        ReportUnsupported();
    return false;
}

void zVWLink::CopyToClipboard(const zOID& theTarget)
{
    auto theCollection = std::make_unique<zOrderedCollection>();
    auto* theLink = new zLinkElement(theTarget);
    theCollection->Add(theLink);
    theLink->SetTargetIconID(GetTargetIconID());
    // The surcharge does not travel with the copy, so pasting this element sets it to 0.
    theLink->SetTargetSurcharge(0);
    theLink->SetLinkText(GetLinkText().View());
    cClipboard::Get().SetScrap(std::move(theCollection));
}

bool zVWLink::PasteFromClipboard()
{
    const uint16_t theFormats[] = {GetProgramClipboardFormat(kLinksClipboardFormat)};
    std::unique_ptr<cObject> theScrap = cClipboard::Get().GetScrap(theFormats);
    auto* theCollection = dynamic_cast<zOrderedCollection*>(theScrap.get());
    // The tests on the clipboard's content come before the first setter, so a false answer leaves
    // the link as it was.
    if (!theCollection || theCollection->GetCount() < 1)
        return false;
    auto* theLink = dynamic_cast<zLinkElement*>(theCollection->GetAt(0));
    if (!theLink)
        return false;
    SetTargetzOID(*theLink->GetTargetzOID());
    SetTargetIconID(theLink->GetTargetIconID());
    SetLinkText(theLink->GetLinkText()->View());
    SetTargetSurcharge(theLink->GetTargetSurcharge());
    return true;
}

void zVWLink::ClearLink()
{
    // A cleared link has a null id but still a text to show; from then on NewItemCommandTarget
    // answers null and OpenTarget does nothing.
    SetTargetzOID(zOID());
    SetTargetIconID(0);
    SetLinkText(kClearedText);
    SetTargetSurcharge(0);
}

uint16_t zVWLink::HandleOwnCommand(uint16_t theCommand, cObject* theArgument, uint16_t thePhase, uint16_t* theOut)
{
    switch (theCommand) {
    case ID_CMD_CONNECTED:
    case ID_CMD_DISCONNECTED:
        // The connection enters into the icon's offset: an unavailable target shown with 11379
        // changes to 11427 when the connection goes.
        RefreshBitmap();
        return 0;
    case ID_CMD_CUT:
    case ID_CMD_DELETE:
    case ID_CMD_PASTE: {
        const uint16_t theBase = zVWView::HandleOwnCommand(theCommand, theArgument, thePhase, theOut);
        if (!zCommandDict::IsPassedOn(theBase))
            return theBase;
        if (thePhase == 1) {
            const bool isEnabled = IsEditable() && (theCommand != ID_CMD_PASTE ||
                                                    IsProgramClipboardFormatAvailable(kLinksClipboardFormat));
            if (theOut)
                *theOut = isEnabled ? 1 : 0;
            return 1;
        }
        // Tested again when performing, since the answer to an earlier query does not stop the
        // command from arriving here.
        if (!IsEditable())
            return 0;
        if (theCommand == ID_CMD_PASTE) {
            if (!PasteFromClipboard())
                return 0;
        } else {
            // Cut has to copy before ClearLink empties the fields the copy is made from. Without a
            // target it beeps and leaves the clipboard alone, and the fields are still cleared.
            if (theCommand == ID_CMD_CUT) {
                const zOID* theTarget = GetTargetzOID();
                if (!theTarget || theTarget->IsNull())
                    MessageBeep(0);
                else
                    CopyToClipboard(*theTarget);
            }
            ClearLink();
        }
        // Reached only after the fields were set; a failed paste has returned above and does not
        // mark the viewer changed.
        LoadBitmap();
        SetChanged(true);
        if (cPane* thePane = GetOwnPane())
            thePane->InvalidateAll();
        return 1;
    }
    default:
        return zVWView::HandleOwnCommand(theCommand, theArgument, thePhase, theOut);
    }
}

void zVWLink::UpdateCommandState(cCommandStatus& theStatus, uint16_t theWord)
{
    zVWView::UpdateCommandState(theStatus, theWord);
    // This method only enables commands: for a link that is not editable the states stay as the
    // base class set them.
    if (!IsEditable())
        return;
    theStatus.Enable(ID_CMD_DELETE);
    theStatus.Enable(ID_CMD_CUT);
    if (IsProgramClipboardFormatAvailable(kLinksClipboardFormat))
        theStatus.Enable(ID_CMD_PASTE);
}

uint16_t zVWLink::DoCopy(cObject*, uint16_t, uint16_t theQuery, uint16_t* theOut)
{
    // A query builds the object too, so merely asking can already create a surrogate.
    std::unique_ptr<cObject> theObject = NewItemCommandTarget();
    auto* theTarget = dynamic_cast<zOIDObject*>(theObject.get());
    const bool hasTarget = theTarget && !theTarget->GetzOID().IsNull();
    // Copying may be refused by the item; the answer holds for a posted command or a key too.
    uint16_t thePermission = 0;
    // An available item decides for itself; a target without its state is not asked and may be
    // copied. With no target the permission stays 0.
    if (hasTarget) {
        const TargetItem theItem(&theTarget->GetzOID());
        const bool isAvailable = theItem.myItem && (theItem.myItem->GetReplicateFlags() & 0x40) != 0;
        thePermission = isAvailable ? theItem.myItem->CheckOperation(zItem::kCopyOperation, true) : 1;
    }
    if (theQuery == 1) {
        if (theOut)
            *theOut = thePermission;
        return 0;
    }
    if (!hasTarget)
        return zCommandDict::kNoHandler;
    if (thePermission)
        CopyToClipboard(theTarget->GetzOID());
    return 0;
}

void zVWLink::Select()
{
    Check(GetSuperEnclosure() != nullptr, "GetSuperEnclosure() IS A BAD POINTER!");
    zVWView::Select();
}

bool zVWLink::IsValid() const
{
    return zVWView::IsValid();
}

void zVWLink::OpenTarget()
{
    const zOID theTarget = GetTargetzOID() ? *GetTargetzOID() : zOID();
    if (theTarget.IsNull())
        return;
    // A target that never came into the store opens through its surrogate, which fetches it.
    EnsureSurrogate();
    zItemLocker theLocker(theTarget);
    auto* theItem = theLocker.GetPtrAs<zItem>();
    // The lock was tried without asking whether the item is in the store, so a target that cannot
    // be had shows up as null here.
    if (!theItem)
        return;
    uint16_t theCriteria = kDefaultCriteria;
    GetEnumOrDefault(zBDKey(kCRITERIA), theCriteria, kDefaultCriteria);
    // A top-level open: the item's own open finds its window or makes one on the desktop.
    theItem->OpenDefault(theCriteria);
}
