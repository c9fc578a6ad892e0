#pragma once
// zBrowserGrid: the widget in which a browser shows the rows of a folder, one row per shown item
// (the children of expanded rows indented under them), scrolled by rows and sideways in steps of
// 20 pixels. The rows, their order, their expansion and the selection live in the browser
// navigator; the look of a row belongs to the viewer that made the grid (zGridRowViewer). The grid
// joins the two: it turns grid geometry into row rectangles, has the viewer draw and hit-test
// rows, keeps the drawn picture right as rows come and go (moving pixels by block copy where it
// can), loads folder contents from the service, answers the notices of the navigator and the
// store, and turns clicks and keys into selection changes.
//
// The last grid row is an empty line: the grid always has one row more than the navigator.

#include "browsers/forward.h"
#include "items/oid.h"
#include "platform/ui/grid_pane.h"

#include <cstdint>
#include <vector>

class zBrowserNavigator;
class zColumnHeader;
class zGridRowViewer;
class zListResponse;
class zStatusResponseSM;
class zWaiter;
class zZOIDList;

class zBrowserGrid : public cGridPane {
    OV_CLASS(zBrowserGrid, cGridPane)

    static constexpr int32_t kHorizontalUnit = 20;
    // Commands the grid takes or sends itself.
    enum Command : uint16_t {
        kCmdOpen = 257, kCmdDelete = 516, kCmdLoadEnded = 8292, kCmdWaiterDone = 8293,
        kCmdCursorMoved = 8295, kCmdCursorUpdated = 8296, kCmdSelectionChanged = 8297, kCmdIgnored = 8303,
        kCmdChildListChanged = 8304, kCmdClearSelection = 8309, kCmdRefresh = 8527
    };
    // The replication asked for a folder's contents, and its priority.
    static constexpr uint16_t kFolderLoadFlags = 0x1040, kRefreshFlags = 0x4040, kRefreshContentFlags = 0x42C0;
    static constexpr uint16_t kRequestPriority = 6;
    static constexpr int16_t kWholeTree = -100;
    // The notice for a load that ended with a failure status.
    static constexpr uint16_t kLoadFailedNotice = 13521;
    static constexpr uint16_t kStatusUnavailable = 34;

    // In theEnclosure (the browser's scroll pane), drawn by theViewer, which also supervises the
    // grid (null: commands go to the enclosure).
    zBrowserGrid(cView* theEnclosure, cBureaucrat* theSupervisor, zGridRowViewer* theViewer, const cPaneGeometry& theGeometry);
    // The grid's cursor goes (with its client's registrations), and the waiters forget the grid.
    ~zBrowserGrid() override;

    // -- set-up by the viewer
    virtual void SetFolder(const zOID& theFolder);
    const zOID& GetFolderzOID() const { return myFolder; }
    virtual void AttachNavigator(zBrowserNavigator* theNavigator);
    zBrowserNavigator* GetNavigator() const { return myNavigator; }
    int32_t GetCursorNumber() const { return myCursor; }
    virtual void SetHeaderPane(zColumnHeader* theHeader);
    zColumnHeader* GetHeaderPane() const;
    zGridRowViewer* GetViewer() const { return myViewer; }
    // The design's CHILDLISTATTRIBUTE and CHILDCOUNTATTRIBUTE (the item's children and their count).
    uint16_t GetChildListAttribute() const;
    uint16_t GetChildCountAttribute() const;

    // -- geometry
    int32_t GetRowWidth() const;
    cRect GetCellRect(int32_t theColumn, int32_t theRow) const override;
    void RecomputeColumns();
    // The grid's rows follow the navigator's: one more, for the empty last line.
    void SetRowCountFromNavigator();
    // The first and last row in view (as far as the saved row count goes).
    void GetVisibleRows(int32_t* theFirst, int32_t* theLast) const;
    void ScrollToRow(int32_t theIndex);

    // -- repainting
    bool RepaintItem(const zOID& theItem);
    void RepaintRow(zBrowserRow* theRow);
    void RepaintRowAt(int32_t theIndex);
    void RepaintRowOf(zBrowserRow* theRow);
    void RepaintFrom(int32_t theIndex);
    void RepaintSelection();
    void InvalidateRow(int32_t theIndex, bool theErase = true);

    // -- structural changes; each keeps the drawn picture in step
    void InsertRow(const zOID& theItem, zBrowserRow* theParent, uint16_t theMode, int32_t theNumber);
    void RemoveRow(zBrowserRow* theRow);
    void ExpandRow(zBrowserRow* theRow);
    void CollapseRow(zBrowserRow* theRow);
    void CollapseAllRows();
    void ExpandAllRows();
    bool IsFolderLoaded() const;
    void InsertChildRows(const std::vector<zOID>& theItems, zBrowserRow* theParent);
    void ReloadRowChildren(zBrowserRow* theRow);
    // The rows follow the child lists as they are now: every loaded row loses the children whose
    // items its list no longer holds (or that are gone from the store) and gains rows for the
    // items it holds that have none. Answers whether a selected row went.
    bool ResyncRows();
    void ScrollRows(int32_t theFirst, int32_t theLast, int32_t theDelta);
    void RowsInserted(int32_t theFirst, int32_t theCount);
    void RowsRemoved(int32_t theFirst, int32_t theCount);

    // -- the service
    void RefreshGrid(bool theShift);
    bool RequestzOID(const zOID& theItem, int16_t theCount);
    void RequestFromService(const zOID& theItem, int16_t theCount, zWaiter** theWaiter);
    void OnWaiterDone(zWaiter& theWaiter);
    void OnRequestEnded(zWaiter* theWaiter);
    void RemoveListedRows(const zListResponse& theAnswer);
    void AddListedRows(const zListResponse& theAnswer);
    void OnItemUnavailable(const zOID& theItem, zWaiter& theWaiter);
    bool IsDiscussionTop(const zBrowserRow& theRow) const;

    // -- notices
    void OnCursorChanged(zNavigatorCursor& theCursor);
    int32_t OnNavigatorUpdated(zNavigatorCursor& theCursor);
    void OnChildListChanged(const cObject& theChange);

    // -- selection, keys and mouse
    virtual void SelectOnly(zBrowserRow* theRow, bool theNotify);
    virtual void ExtendSelection(zBrowserRow* theRow, bool theNotify);
    virtual void ToggleSelection(zBrowserRow* theRow, bool theNotify);
    virtual void MoveSelection(bool theShift, bool theUp);
    virtual void SelectEnd(bool theShift, bool theFirst);
    virtual void OnRowHit(zBrowserRow* theRow, uint16_t theAction, uint16_t theDragFlag);
    virtual bool ClearsSelectionOnEmptyClick() const { return true; }
    void ClearGridSelection();
    void ShowItemCount(bool theShift, bool theControl, uint16_t theKey);

    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
    // Refresh is there in every grid.
    void UpdateCommandState(cCommandStatus& theStatus, uint16_t theWord) override;
    int HandleKey(uint16_t theKey, uint16_t theRepeat, uint16_t theFlags) override;
    int OnMouseDown(const cPoint& thePoint, uint16_t theFlags) override;
    void DrawCell(cDeviceContext& theDC, int32_t theColumn, int32_t theRow) override;
    void DrawBand(cDeviceContext& theDC, int32_t theFirst, int32_t theLast) override;

protected:
    // The press handling of a plain grid with the press's flags; the folder grids act after it.
    int HandleRowPress(const cPoint& thePoint, uint16_t theFlags, uint16_t* theDragFlag);
    // Sends a command to the grid itself, as the class library routes it.
    int SendSelf(uint16_t theCommand) { return HandleCommand(theCommand, nullptr, 1); }
    static bool IsShiftDown();
    static bool IsControlDown();
    uint16_t GetLastMouseKeys() const { return myLastMouseKeys; }

private:
    void InvalidateHeaderStrip();
    // After an expansion (theCount rows more) or a collapse (fewer) of theRow.
    void ShowRowsBelow(zBrowserRow* theRow, bool theLevelChanged, int32_t theCount);
    void SaveRowCount();
    void InvalidateTo(int32_t theFirstRow, bool theErase);

    zOID myFolder;
    zBrowserNavigator* myNavigator = nullptr;   // not owned; alive while the grid holds its cursor
    uint16_t myHeaderHandle = 0;
    uint16_t myLastMouseKeys = 0;
    std::vector<zBrowserRow*> myPendingRows;
    zGridRowViewer* myViewer;
    int32_t myCursor = -1;
    int32_t mySavedRowCount = 0;
};
