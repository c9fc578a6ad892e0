#pragma once
// The window side of a text viewer: a panorama whose document is the laid-out text. It keeps
// the current font's average character width and line height, sets its scroll units from the
// lines, measures and draws text with tab stops relative to a tab origin, clamps points into
// the document, and cuts the document into pages that end at line boundaries.

#include "platform/ui/caret.h"
#include "platform/ui/panorama.h"
#include "text/forward.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

class zTextLayout;

class zTextPanorama : public cPanorama {
    OV_CLASS(zTextPanorama, cPanorama)

    enum Flag : uint16_t { UnclippedDrawing = 0x1, Resizing = 0x2, SettingDocumentRect = 0x4 };

    zTextPanorama(cView* theEnclosure, cBureaucrat* theSupervisor, const cPaneGeometry& theGeometry);
    ~zTextPanorama() override;

    // The text whose lines the scroll units and pages follow (the viewer's layout).
    void SetLayout(zTextLayout* theLayout) { myLayout = theLayout; }
    zTextLayout* GetLayout() const { return myLayout; }

    // The font's measured figures: ascent, descent and the others, and its average width.
    void SetFontMetrics(zFont& theFont);
    void SetLineMetrics(const zFont& theFont);
    uint16_t GetAverageCharWidth() const { return myAverageCharWidth; }
    uint16_t GetLineHeight() const { return myLineHeight; }

    using cPanorama::SetScrollUnits;
    // Vertical: the average line height of the laid-out text (no higher than the view), else
    // the font's line height; horizontal: the average character width.
    void SetScrollUnits();
    // One unit more than the base when the hidden part of the text is not a whole number of units.
    int32_t GetScrollRange(uint16_t theOrientation) const override;

    // Tab stops relative to theTabOrigin; the text starts at theX.
    uint16_t MeasureTabbedText(cDeviceContext& theDC, std::string_view theText, int32_t theX, int32_t theTabOrigin,
                               std::span<const int32_t> theTabStops) const;
    uint16_t DrawTabbedText(cDeviceContext& theDC, std::string_view theText, int32_t theX, int32_t theY, int32_t theTabOrigin,
                            std::span<const int32_t> theTabStops) const;
    // The stops after theShift, moved left by it: the stops of a text that starts theShift
    // pixels right of its tab origin.
    static std::vector<int32_t> ShiftTabStops(std::span<const int32_t> theTabStops, int32_t theShift);

    int32_t GetDocumentWidth() const { return GetDocumentRect().GetWidth(); }
    int32_t GetDocumentHeight() const { return GetDocumentRect().GetHeight(); }
    void SetDocumentHeight(int32_t theHeight);
    void AdjustDocumentHeight(int32_t theDelta) { SetDocumentHeight(GetDocumentHeight() + theDelta); }
    void SetDocumentRect(int theFlag, const cRect& theRect) override;
    cPoint ClampToDocument(const cPoint& thePoint) const;
    // Repaints, with erasing, the visible rectangle from theY down.
    void InvalidateFrom(int32_t theY);
    uint16_t GetFlags() const { return myFlags; }
    // The layout paints what the update rectangle needs.
    void Draw(cDeviceContext& theDC, const cRect& theUpdateRect) override;

    // Scrolls with SB_THUMBPOSITION to a document coordinate (in units of the orientation).
    void ScrollToCoordinate(uint16_t theOrientation, int32_t theCoordinate);

    // The caret, while the panorama is the active pane of a ready, editable viewer: made at the
    // layout's caret position in the height of its line, hidden while there is a selection.
    void CreateCaret();
    void DestroyCaret();
    void ShowCaret(bool theShow);
    void UpdateCaret();
    void RecreateCaret();
    cPoint GetCaretPoint() const;
    cCaret* GetCaret() const { return myCaret.get(); }

    // Presses go to the layout; a drag is followed by a zSelectText from theCurrentEnd and theAnchor.
    int OnMouseDown(const cPoint& thePoint, uint16_t theFlags) override;
    int OnDoubleClick(const cPoint& thePoint, uint16_t theFlags) override;
    void BeginDragSelection(const zPosition& theCurrentEnd, const zPosition& theAnchor, uint16_t theMode);

    // Size changes go to the layout (once: a rewrap can change the bars and so the size again);
    // activation makes the caret of a ready, editable viewer.
    void OnSizeChanged(int32_t theWidth, int32_t theHeight) override;
    void OnActivated() override;
    void OnDeactivated() override;
    // Keeps the view from standing before the document's origin or more than one and a half
    // units past its end.
    void AfterResize() override;

    // Pages end at line boundaries: a line cut by a page's bottom starts the next page.
    cPoint ClampPageSize(const cPoint& thePageSize) const override;
    int32_t GetPageCount(const cPoint& thePageSize) const override;
    cRect GetPageRect(int32_t thePage, const cPoint& thePageSize) const override;

private:
    // The top of the page after the page that starts at theTop.
    int32_t NextPageTop(int32_t theTop, int32_t theHeight) const;

    // The caret's point: its position's point, clamped into the document.
    cPoint CaretPointOf(const zPosition& thePosition) const;

    zTextLayout* myLayout = nullptr;
    std::unique_ptr<cCaret> myCaret;
    int32_t myCaretWidth = 2;
    int32_t myCaretHeight = 0;
    uint16_t myAverageCharWidth = 1;
    uint16_t myLineHeight = 1;
    uint16_t myFlags = 0;
};
