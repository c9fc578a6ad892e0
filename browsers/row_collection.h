#pragma once
// The row side of a browser's design. zVWRowCollection holds row templates (zVWRow, each a row
// of cells) and answers the grid widgets' drawing and hit questions for a row through the
// template it picks for the row (by the item's class, or by its item type) and keeps in the row.
// zVWColumnHeader is the row collection of the header strip: its first template draws the
// titles, in a zColumnHeader of its own that the browser hands to the grid.

#include "browsers/grid_row_viewer.h"
#include "viewers/collection.h"

#include <cstdint>

class zColumnHeader;
class zVWCell;
class zVWRow;

class zVWRowCollection : public zVWCollection, public zGridRowViewer {
    OV_CLASS(zVWRowCollection, zVWCollection)

    static constexpr uint16_t kViewerType = 447;

    using zVWCollection::zVWCollection;

    // The attribute that gives a row's item for the template choice: the Real zOID for the
    // default child list, else The zOID.
    void ConstructPane() override;
    uint16_t GetRowItemAttribute() const { return myRowItemAttribute; }

    // -- zGridRowViewer
    void DrawRow(cDeviceContext& theDC, zBrowserRow& theRow, const cRect& theRect) override;
    void HitTestRow(zBrowserRow& theRow, const cRect& theRect, const cPoint& thePoint, uint16_t theFlags,
                    uint16_t* theAction, uint16_t* theDragFlag) override;
    // The widest template.
    int32_t GetRowWidth() override;
    int32_t GetRowHeight() override;

    // The template of the row, chosen once and kept in the row.
    zVWRow* GetRowTemplate(zBrowserRow& theRow);
    zVWRow* FindTemplateByItemType(zBrowserRow& theRow);

private:
    uint16_t myRowItemAttribute = 250;
};

class zVWRow : public zVWCollection {
    OV_CLASS(zVWRow, zVWCollection)

    static constexpr uint16_t kViewerType = 399;

    using zVWCollection::zVWCollection;

    void ConstructPane() override { SetState(VW_PANE_CONSTRUCTED_STATE, true); }
    // 8308 from a knob cell: the template has a knob, so its rows may be expanded.
    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
    bool HasKnob() const { return myHasKnob; }

    void DrawRow(cDeviceContext& theDC, zBrowserRow& theRow, const cRect& theRect);
    // Every cell under the point is asked; a later one's answer overrides an earlier one's.
    void HitTestRow(zBrowserRow& theRow, const cRect& theRect, const cPoint& thePoint, uint16_t theFlags,
                    uint16_t* theAction, uint16_t* theDragFlag);
    // The largest right edge of its cells at the origin.
    int32_t GetWidth();
    zVWCell* GetCellAt(int32_t theIndex) const;

private:
    bool myHasKnob = false;
};

class zVWColumnHeader : public zVWRowCollection {
    OV_CLASS(zVWColumnHeader, zVWRowCollection)

    static constexpr uint16_t kViewerType = 398;

    using zVWRowCollection::zVWRowCollection;

    void ConstructPane() override;
    // After the first layout the header announces itself (8300), so the browser attaches it.
    void Update() override;
    zColumnHeader* GetHeaderPane() const;
};

// Registers the row, header and grid classes with the inspector registry (once).
void RegisterRowViewerClasses();
