#pragma once
// The grid pane: a panorama of rows and columns of fixed height and width, scrolled by rows and
// columns (its scroll units are the row height and column width). It draws one cell at a time
// (DrawCell) or a band of rows with one context (DrawBand), hit-tests points to cells and
// scrolls to a row. Row r lies from r x row height to (r + 1) x row height in document pixels,
// column c from c x column width likewise.

#include "platform/ui/panorama.h"

#include <cstdint>

class cGridPane : public cPanorama {
    OV_CLASS(cGridPane, cPanorama)

    // Commands: 8 scrolls to the first row, 9 to the last.
    static constexpr uint16_t kCmdFirstRow = 8;
    static constexpr uint16_t kCmdLastRow = 9;
    // Option bits (SetOptions); kept for the subclass, the base gives them no meaning.
    static constexpr uint16_t kOptionDefault = 0x2;

    // theStepX and theStepY are the column width and row height to start with.
    cGridPane(cView* theEnclosure, cBureaucrat* theSupervisor, const cPaneGeometry& theGeometry,
              int32_t theStepX = 16, int32_t theStepY = 16);
    ~cGridPane() override;

    int32_t GetRowCount() const { return myRowCount; }
    int32_t GetColumnCount() const { return myColumnCount; }
    void SetRowCount(int32_t theCount);
    void SetColumnCount(int32_t theCount);
    int32_t GetColumnWidth() const { return myColumnWidth; }
    int32_t GetRowHeight() const { return myRowHeight; }
    void SetColumnWidth(int32_t theWidth);
    void SetRowHeight(int32_t theHeight);
    // The final step after the counts and sizes changed: the document and scroll units follow.
    void ApplySizes();

    // Document pixel position of the top of row theRow and the left of column theColumn.
    int32_t GetRowPosition(int32_t theRow) const { return theRow * myRowHeight; }
    int32_t GetColumnPosition(int32_t theColumn) const { return theColumn * myColumnWidth; }
    virtual cRect GetCellRect(int32_t theColumn, int32_t theRow) const;
    // The cell under a document point; false when it lies outside the grid's rows or columns.
    bool HitTest(const cPoint& thePoint, int32_t* theColumn, int32_t* theRow) const;

    // Drawing: the base Draw asks DrawBand for the rows that meet the update rectangle; the base
    // DrawBand asks DrawCell for every column of each row from theFirst to theLast (inclusive).
    virtual void DrawCell(cDeviceContext& theDC, int32_t theColumn, int32_t theRow);
    virtual void DrawBand(cDeviceContext& theDC, int32_t theFirst, int32_t theLast);
    void Draw(cDeviceContext& theDC, const cRect& theUpdateRect) override;
    virtual void OnRowCountChanged(int32_t theCount) { (void)theCount; }

    // Invalidation and redraw of cells and rows.
    void InvalidateCell(int32_t theColumn, int32_t theRow, bool theErase = true);
    void InvalidateRows(int32_t theFirst, int32_t theLast, bool theErase = true);
    // theMode 1: everything again, at once.
    void Redraw(int theMode = 1);

    // Scrolling by rows: row theRow to the top of the view (as far as the range allows); to the
    // end (the last row in view).
    int ScrollToRow(int32_t theRow);
    int ScrollToEnd();
    int32_t GetTopRow() const { return GetScrollPosition(SB_VERT); }
    // Rows wholly or partly in view.
    int32_t GetVisibleRowCount() const;

    void SetOptions(uint16_t theSet, uint16_t theClear) { myOptions = static_cast<uint16_t>((myOptions | theSet) & ~theClear); }
    uint16_t GetOptions() const { return myOptions; }

    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
    // Page Up and Page Down scroll a page of rows; other keys go to the base.
    int HandleKey(uint16_t theKey, uint16_t theRepeat, uint16_t theFlags) override;

private:
    int32_t myRowCount = 0;
    int32_t myColumnCount = 0;
    int32_t myColumnWidth;
    int32_t myRowHeight;
    uint16_t myOptions = 0;
};
