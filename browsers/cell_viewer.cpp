/*
 * Gives the cells of a row template their shared behaviour. Building a cell reads its placement
 * keys once; drawing then computes a rectangle for the given row, lends that row's item to Paint
 * as the property context and takes it back. One cell object thus serves row after row, keeping
 * only the last rectangle between draws. The registration at the end lets the viewer factory make
 * the concrete cell kinds.
 */
#include "browsers/cell_viewer.h"

#include "browsers/browser_keys_p.h"
#include "platform/ui/bitmap.h"
#include "browsers/browser_row.h"
#include "browsers/icon_cell.h"
#include "browsers/text_cell.h"
#include "items/item.h"
#include "items/item_locker.h"
#include "platform/ui/win_constants.h"
#include "viewers/collection.h"
#include "viewers/inspector_registry.h"
#include "viewers/viewer_factory.h"

using namespace zBrowserKeys;

zVWCell::zVWCell(zVWCollection* theEnclosure, cBureaucrat* theSupervisor, const zBDElem* theElement, uint16_t* theIndex,
                 uint16_t theViewerType)
    : zVWView(theEnclosure, theSupervisor, theElement, theIndex, theViewerType)
{
}

zVWCell::~zVWCell() = default;

void zVWCell::ConstructPane()
{
    myRowHolder = nullptr;
    SetState(VW_PANE_CONSTRUCTED_STATE, true);
    std::unique_ptr<cRect> rect;
    if (GetInheritedRect(zBDKey(kRECTANGLE), rect) && rect)
        myDesignRect = *rect;
    GetInheritedEnumOrDefault(zBDKey(kCELLINDENTACTIONPROP), myIndentAction, 0);
    uint16_t invert = 0;
    GetInheritedEnumOrDefault(zBDKey(kINVERTONSELECTION), invert, 0);
    myInvertOnSelection = invert != 0;
    uint32_t width = 0;
    GetInheritedULongOrDefault(zBDKey(kINDENTWIDTH), width, 0);
    myIndentWidth = uint16_t(width);
    // Sent last, so that whoever handles the announcement finds the rectangle, indent and invert
    // settings already read.
    zVWView::HandleCommand(kCmdCellBuilt, this, 1);
}

// Once building is over, a cell counts as valid only if SetLevelSource has given it a level to
// track.
bool zVWCell::IsValid() const
{
    if (!zVWView::IsValid())
        return false;
    return IsState(VW_BEING_BUILT_STATE) || myLevelSource != nullptr;
}

const zItemHolder* zVWCell::GetPropertyContext() const
{
    if (myRowHolder && !myRowHolder->IsNull())
        return myRowHolder;
    return zVWView::GetPropertyContext();
}

// The design rectangle is relative to the row, so both offsets are added to it. With a design left
// of 100, an indent width of 16 and a row at left 0, a level 2 row puts a DOINDENT cell at 132; a
// TRACKINDENT cell with a tracked level of 3 sits at 148 whatever the row's own level.
cRect zVWCell::ComputeCellRect(const cRect& theRowRect, int16_t theLevel) const
{
    cRect rect = myDesignRect;
    int32_t dx = theRowRect.GetLeft();
    if (myIndentAction == BDL_CIA_DOINDENT)
        dx += int32_t(uint16_t(myIndentWidth * uint16_t(theLevel)));
    else if (myIndentAction == BDL_CIA_TRACKINDENT)
        dx += int32_t(uint16_t(myIndentWidth * GetTrackedLevel()));
    rect.Offset(dx, theRowRect.GetTop());
    return rect;
}

void zVWCell::Draw(cDeviceContext& theDC, zBrowserRow& theRow, const cRect& theRowRect)
{
    SetState(kDrawingState, true);
    myCellRect = ComputeCellRect(theRowRect, theRow.GetLevel());
    myRowHolder = &theRow.GetHolder();
    try {
        Paint(theDC, theRow, theRowRect);
    } catch (...) {
        // The holder belongs to the row, so the pointer must not outlive this call, even when
        // Paint throws; otherwise later property lookups would still go to this row.
        myRowHolder = nullptr;
        SetState(kDrawingState, false);
        throw;
    }
    myRowHolder = nullptr;
    SetState(kDrawingState, false);
}

bool zVWCell::HitTest(zBrowserRow&, uint16_t theFlags, uint16_t* theAction, uint16_t*)
{
    // Shift is tested first, so Shift and Control together extend (4). The drag flag is left
    // untouched.
    if (theFlags & MK_SHIFT)
        *theAction = 4;
    else if (theFlags & MK_CONTROL)
        *theAction = 5;
    else
        *theAction = 3;
    return false;
}

// Answers 0 both for a missing item and for an attribute whose value is 0; callers cannot tell
// them apart.
int32_t zVWCell::GetRowAttribute(const zBrowserRow& theRow, uint16_t theAttribute)
{
    if (!theRow.HasItem())
        return 0;
    zItemLocker locker(theRow.GetzOID());
    auto* item = locker.GetPtrAs<zItem>();
    return item ? item->GetAttribute(theAttribute).GetLong() : 0;
}

void RegisterCellViewerClasses()
{
    static bool theIsRegistered = false;
    if (theIsRegistered)
        return;
    theIsRegistered = true;
    using Node = zViewClassNode;
    zInspectorRegistry::Register("zVWCText", zVWCText::kViewerType, &CreateViewer<zVWCText>, Node::OneElement, 0, 0);
    zInspectorRegistry::Register("zVWCSummary", zVWCSummary::kViewerType, &CreateViewer<zVWCSummary>, Node::OneElement, 0, 0);
    zInspectorRegistry::Register("zVWCIcon", zVWCIcon::kViewerType, &CreateViewer<zVWCIcon>, Node::OneElement, 0, 0);
    zInspectorRegistry::Register("zVWCBooleanIcon", zVWCBooleanIcon::kViewerType, &CreateViewer<zVWCBooleanIcon>,
                                 Node::OneElement, 0, 0);
    zInspectorRegistry::Register("zVWCTrashCan", zVWCTrashCan::kViewerType, &CreateViewer<zVWCTrashCan>,
                                 Node::OneElement, 0, 0);
    zInspectorRegistry::Register("zVWCUnread", zVWCUnread::kViewerType, &CreateViewer<zVWCUnread>, Node::OneElement, 0, 0);
    zInspectorRegistry::Register("zVWCCheckMark", zVWCCheckMark::kViewerType, &CreateViewer<zVWCCheckMark>,
                                 Node::OneElement, 0, 0);
    zInspectorRegistry::Register("zVWCKnob", zVWCKnob::kViewerType, &CreateViewer<zVWCKnob>, Node::OneElement, 0, 0);
    zInspectorRegistry::Register("zVWCSpacer", zVWCSpacer::kViewerType, &CreateViewer<zVWCSpacer>, Node::OneElement, 0, 0);
}
