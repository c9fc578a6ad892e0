#pragma once
// The viewer side of a browser grid for tests, in place of a design's row templates: every row is
// painted so that a picture tells which item is where. A row is white (dark blue while selected),
// with a knob square at its left for folders (black collapsed, grey open) and a strip of the
// item's code at x 20-29; the header row is grey with the codes 250 at x 20 and 251 at x 200, and
// 252 in the last 10 pixels of the row. A press on a folder's knob expands or collapses it;
// elsewhere Shift extends, Control toggles and a plain press selects only the row; every row may
// be dragged. With a tracked navigator the rows grow by an indent for each level shown below the
// top, as a design's cell that tracks the deepest level makes them.

#include "browsers/browser_navigator.h"
#include "browsers/browser_row.h"
#include "browsers/grid_row_viewer.h"
#include "items/oid.h"
#include "platform/ui/bureaucrat.h"
#include "platform/ui/device_context.h"
#include "platform/ui/win_constants.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

class TestRowViewer : public cBureaucrat, public zGridRowViewer {
    OV_CLASS(TestRowViewer, cBureaucrat)

    static constexpr int32_t kRowHeight = 18, kRowWidth = 300, kKnob = 16, kStripLeft = 20, kStripWidth = 10;
    static constexpr uint8_t kHeaderLeftCode = 250, kHeaderRightCode = 251, kHeaderEndCode = 252;
    static constexpr COLORREF kSelected = RGB(0, 0, 128), kPlain = RGB(255, 255, 255), kHeader = RGB(192, 192, 192);

    // The code drawn for an item; each item gets the next one the first time.
    uint8_t CodeOf(const zOID& theItem)
    {
        auto found = myCodes.find(theItem);
        if (found != myCodes.end())
            return found->second;
        const uint8_t code = static_cast<uint8_t>(myCodes.size() + 1);
        myCodes.emplace(theItem, code);
        return code;
    }
    static COLORREF StripColor(uint8_t theCode) { return RGB(theCode, 99, 200); }
    // The same colour as a picture gives it: 0x00RRGGBB.
    static uint32_t StripPixel(uint8_t theCode) { return (uint32_t(theCode) << 16) | (99u << 8) | 200u; }
    static constexpr int32_t kHeaderRightLeft = 200;

    void DrawRow(cDeviceContext& theDC, zBrowserRow& theRow, const cRect& theRect) override
    {
        ++myDrawCount;
        // The row's template, as the viewer grid chooses one; a folder's has a knob.
        if (!theRow.GetTemplate() && !theRow.IsEmptyRoot())
            theRow.SetTemplate(this, theRow.IsFolder());
        if (theRow.IsEmptyRoot()) {
            theDC.FillRect(theRect, kHeader);
            theDC.FillRect(cRect(kStripLeft, theRect.GetTop(), kStripLeft + kStripWidth, theRect.GetBottom()), StripColor(kHeaderLeftCode));
            theDC.FillRect(cRect(kHeaderRightLeft, theRect.GetTop(), kHeaderRightLeft + kStripWidth, theRect.GetBottom()),
                           StripColor(kHeaderRightCode));
            const int32_t end = GetRowWidth();
            theDC.FillRect(cRect(end - kStripWidth, theRect.GetTop(), end, theRect.GetBottom()), StripColor(kHeaderEndCode));
            return;
        }
        theDC.FillRect(theRect, theRow.IsSelected() ? kSelected : kPlain);
        if (theRow.IsFolder()) {
            const COLORREF knob = theRow.GetExpansionState() == zBrowserRow::kExpanded ? RGB(128, 128, 128) : RGB(0, 0, 0);
            theDC.FillRect(cRect(2, theRect.GetTop() + 3, 14, theRect.GetBottom() - 3), knob);
        }
        const cRect strip(kStripLeft, theRect.GetTop() + 2, kStripLeft + kStripWidth, theRect.GetBottom() - 2);
        theDC.FillRect(strip, StripColor(CodeOf(theRow.GetzOID())));
    }
    void HitTestRow(zBrowserRow& theRow, const cRect& theRect, const cPoint& thePoint, uint16_t theFlags,
                    uint16_t* theAction, uint16_t* theDragFlag) override
    {
        *theDragFlag = 1;
        if (theRow.IsFolder() && thePoint.GetX() - theRect.GetLeft() < kKnob) {
            *theAction = theRow.GetExpansionState() == zBrowserRow::kExpanded ? kCollapse : kExpand;
            *theDragFlag = 0;
        } else if (theFlags & MK_SHIFT) {
            *theAction = kExtend;
        } else if (theFlags & MK_CONTROL) {
            *theAction = kToggle;
        } else {
            *theAction = kSelectOnly;
        }
    }
    int32_t GetRowWidth() override
    {
        const int32_t levels = myTracked ? std::max<int32_t>(myTracked->GetDeepestShownLevel(), 0) : 0;
        return myRowWidth + levels * myIndentWidth;
    }
    int32_t GetRowHeight() override { return kRowHeight; }

    // The commands the grid sends up are noted and left to the grid (no browser above it).
    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override
    {
        myCommands.push_back(theCommand);
        return cBureaucrat::HandleCommand(theCommand, theArgument, theWord);
    }

    std::vector<uint16_t> myCommands;
    std::map<zOID, uint8_t> myCodes;
    int32_t myRowWidth = kRowWidth;
    const zBrowserNavigator* myTracked = nullptr;
    int32_t myIndentWidth = 0;
    int myDrawCount = 0;
};
