/*
 * Builds the pane of a picture element and keeps its bitmap and bounds in step with the design.
 * ConstructPane makes a pane of zero starting size and then runs Update, which picks the resource
 * id, loads the bitmap when the id has changed and sizes the viewer. Update works on that pane, so
 * the pane and its constructed state must be set first.
 */
#include "itemviewers/bitmap_viewer.h"

#include "bookdesign/consistency.h"
#include "platform/ui/pane.h"
#include "platform/ui/bitmap.h"
#include "viewers/bitmap_pane.h"
#include "viewers/viewer_factory.h"

namespace {

constexpr const char* kSource = "vwbitmap.cpp";
constexpr uint16_t kRESID = 306;

}   // namespace

zVWBitmap::~zVWBitmap()
{
    SetPane(nullptr);
    SetState(VW_PANE_CONSTRUCTED_STATE, false);
}

void zVWBitmap::RegisterClass()
{
    static bool theIsRegistered = false;
    if (theIsRegistered)
        return;
    theIsRegistered = true;
    zInspectorRegistry::Register("zVWBitmap", kViewerType, &CreateViewer<zVWBitmap>, zViewClassNode::OneElement, 0, 0);
}

void zVWBitmap::ConstructPane()
{
    try {
        Placement placement;
        int32_t height = 0, width = 0;
        GetGeometryParams(placement, height, width);
        SetPane(std::make_unique<zBitmapPane>(placement.myEnclosingPane, *this, placement.ToGeometry(width, height)));
        SetState(VW_PANE_CONSTRUCTED_STATE, true);
        ApplyPaneColors();
        Update();
    } catch (...) {
        SetState(VW_PANE_CONSTRUCTED_STATE, false);
        SetPane(nullptr);
        throw;
    }
}

void zVWBitmap::Update()
{
    BD_CHECK(IsState(VW_PANE_CONSTRUCTED_STATE), kSource);
    auto* pane = dynamic_cast<zBitmapPane*>(GetOwnPane());
    if (!BD_CHECK_POINTER(pane, kSource))
        return;
    uint32_t id = 0;
    // A missing RESID and a stored 0 both end in kDefaultBitmap.
    if (!GetULong(zBDKey(kRESID), id) || id == 0)
        id = kDefaultBitmap;
    // The first test covers the first update, when the pane holds no bitmap yet.
    if (!pane->GetBitmap() || id != myBitmapID) {
        pane->SetBitmap(cBitmap::FromResource(uint16_t(id)), 0, 0);
        myBitmapID = uint16_t(id);
    }
    int32_t width = pane->GetBitmap()->GetWidth(), height = pane->GetBitmap()->GetHeight();
    BD_CHECK(width > 0, kSource);
    BD_CHECK(height > 0, kSource);
    Placement placement;
    // The bitmap's own size goes in as the starting value, so the bitmap must be loaded before
    // this call.
    GetGeometryParams(placement, height, width);
    const cRect bounds = GetBounds();
    SetBounds(cRect(bounds.GetLeft(), bounds.GetTop(), bounds.GetLeft() + width, bounds.GetTop() + height));
    zVWView::Update();
}
