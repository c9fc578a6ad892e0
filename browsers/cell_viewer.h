#pragma once
// zVWCell: the base of the cells of a row template. A cell draws one column of every row its
// template draws: it has no pane and no row of its own, but while it draws a row that row's item
// is its property context, so a key bound to an attribute yields that row's value and one cell
// element describes the whole column. It places itself in the row (indented by the row's depth,
// or by the deepest shown depth so that the columns right of the title stay aligned) and says
// what a press on it means. zVWCSpacer keeps a place in a template and does nothing.

#include "items/holder.h"
#include "platform/core/rect.h"
#include "viewers/view.h"

#include <cstdint>
#include <memory>

class cDeviceContext;
class zBrowserRow;

class zVWCell : public zVWView {
    OV_CLASS(zVWCell, zVWView)

    static constexpr uint16_t kViewerType = 446;
    // Set while the cell draws a row.
    static constexpr uint32_t kDrawingState = 0x200;

    zVWCell(zVWCollection* theEnclosure, cBureaucrat* theSupervisor, const zBDElem* theElement, uint16_t* theIndex,
            uint16_t theViewerType);
    ~zVWCell() override;

    // Reads the cell's placement keys, then announces the cell (8298) so that the browser gives
    // it the deepest shown level (and a discussion grid its full-width band).
    void ConstructPane() override;
    void Update() override {}
    bool IsValid() const override;
    // The row's item while a row is drawn, else the enclosure's context.
    const zItemHolder* GetPropertyContext() const override;

    // The design rectangle moved to the row and indented as the cell's indent action says.
    virtual cRect ComputeCellRect(const cRect& theRowRect, int16_t theLevel) const;
    virtual void Draw(cDeviceContext& theDC, zBrowserRow& theRow, const cRect& theRowRect);
    // The action of a press by the MK_ flags: extend (Shift), toggle (Control) or select only;
    // answers whether the cell must be repainted.
    virtual bool HitTest(zBrowserRow& theRow, uint16_t theFlags, uint16_t* theAction, uint16_t* theDragFlag);
    uint16_t GetIndentWidth() const { return myIndentWidth; }
    uint16_t GetTrackedLevel() const { return myLevelSource ? uint16_t(*myLevelSource) : 0; }
    void SetLevelSource(const int16_t* theSource) { myLevelSource = theSource; }
    const cRect& GetDesignRect() const { return myDesignRect; }
    const cRect& GetCellRect() const { return myCellRect; }
    void SetDiscussionStyle(bool theFlag) { myIsDiscussionStyle = theFlag; }
    bool IsDiscussionStyle() const { return myIsDiscussionStyle; }
    bool InvertsOnSelection() const { return myInvertOnSelection; }

protected:
    virtual void Paint(cDeviceContext& theDC, zBrowserRow& theRow, const cRect& theRowRect) = 0;
    // The row's item, locked for the call; null when the row has none or it is not in the store.
    static int32_t GetRowAttribute(const zBrowserRow& theRow, uint16_t theAttribute);

private:
    cRect myDesignRect;
    mutable cRect myCellRect;
    uint16_t myIndentAction = 0;
    bool myInvertOnSelection = false;
    const int16_t* myLevelSource = nullptr;   // the navigator's deepest shown level; not owned
    uint16_t myIndentWidth = 0;
    const zItemHolder* myRowHolder = nullptr;   // only while a row is drawn
    bool myIsDiscussionStyle = false;
};

class zVWCSpacer : public zVWView {
    OV_CLASS(zVWCSpacer, zVWView)

    static constexpr uint16_t kViewerType = 408;
    using zVWView::zVWView;

    void ConstructPane() override {}
    void Update() override {}
};

// Registers the cell classes with the inspector registry (once).
void RegisterCellViewerClasses();
