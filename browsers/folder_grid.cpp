#include "browsers/folder_grid.h"

#include "browsers/browser_drop.h"
#include "browsers/browser_navigator.h"
#include "browsers/browser_row.h"
#include "items/item.h"
#include "items/item_locker.h"
#include "platform/ui/win_constants.h"

zFolderGrid::zFolderGrid(cView* theEnclosure, cBureaucrat* theSupervisor, zGridRowViewer* theViewer,
                         const cPaneGeometry& theGeometry)
    : zBrowserGrid(theEnclosure, theSupervisor, theViewer, theGeometry), myDrop(std::make_unique<zBrowserDrop>(*this))
{
}

zFolderGrid::~zFolderGrid()
{
    SetDragSource(nullptr);
}

uint16_t zFolderGrid::GetFolderKind() const
{
    zItemLocker locker(GetFolderzOID());
    auto* folder = locker.GetPtrAs<zItem>();
    if (!folder)
        return kPlainFolder;
    if (folder->GetClassID() == kInboxFolderClass)
        return kInboxFolder;
    const zOID& id = folder->GetzOID();
    if (id == kArchiveFolderzOID || folder->IsDescendantOf(kArchiveFolderzOID, false))
        return kArchivesFolder;
    if (id.GetKind() == zOID::kLocalKind && (id == kCustomFolderzOID || folder->IsDescendantOf(kCustomFolderzOID, false)))
        return kCustomFolder;
    return kPlainFolder;
}

void zFolderGrid::FillDragList(std::vector<std::unique_ptr<zDragObject>>& theList) const
{
    theList.clear();
    if (!GetNavigator())
        return;
    for (const zBrowserRow* row : GetNavigator()->GetSelection())
        theList.push_back(std::make_unique<zDragObject>(row->GetzOID(), row->GetParentzOID()));
}

void zFolderGrid::GetSelectionSpan(int32_t* theFirst, int32_t* theLast, int32_t* theCount) const
{
    int32_t first = -1;
    int32_t last = -1;
    int32_t count = 0;
    if (zBrowserNavigator* navigator = GetNavigator(); navigator && !navigator->GetSelection().empty()) {
        first = navigator->GetRowIndex(navigator->GetSelection().front());
        last = navigator->GetRowIndex(navigator->GetSelection().back());
        count = static_cast<int32_t>(navigator->GetSelection().size());
    }
    if (theFirst)
        *theFirst = first;
    if (theLast)
        *theLast = last;
    if (theCount)
        *theCount = count;
}

void zFolderGrid::ToggleExpansionOfSelection()
{
    if (!GetNavigator())
        return;
    for (zBrowserRow* row : std::vector<zBrowserRow*>(GetNavigator()->GetSelection())) {
        if (GetNavigator()->GetRowIndex(row) < 0)
            continue;
        if (row->GetExpansionState() == zBrowserRow::kExpanded)
            CollapseRow(row);
        else if (row->GetExpansionState() == zBrowserRow::kCollapsed)
            ExpandRow(row);
    }
}

void zFolderGrid::ExtendSelection(zBrowserRow* theRow, bool theNotify)
{
    zBrowserNavigator* navigator = GetNavigator();
    if (!navigator || !theRow)
        return;
    const auto& selection = navigator->GetSelection();
    if (selection.empty()) {
        SelectOnly(theRow, theNotify);
        return;
    }
    const int32_t t = navigator->GetRowIndex(theRow);
    const int32_t f = navigator->GetRowIndex(selection.front());
    const int32_t l = navigator->GetRowIndex(selection.back());
    if (t < 0 || f < 0 || l < 0)
        return;
    zBrowserRow* firstSelected = selection.front();
    if (t < f) {
        for (int32_t i = t; i < l; ++i) {
            zBrowserRow* row = navigator->GetRowAt(i);
            if (row->IsSelected())
                continue;
            if (i < f)
                navigator->SelectRowBefore(firstSelected, row);
            else
                navigator->SelectRowAfter(navigator->GetRowAt(i - 1), row);
            InvalidateRow(i);
        }
    } else if (t > l) {
        for (int32_t i = f + 1; i <= t; ++i) {
            zBrowserRow* row = navigator->GetRowAt(i);
            if (row->IsSelected())
                continue;
            if (i < l)
                navigator->SelectRowAfter(navigator->GetRowAt(i - 1), row);
            else
                navigator->SelectRow(row);
            InvalidateRow(i);
        }
    } else {
        for (int32_t i = t + 1; i <= l; ++i)
            if (zBrowserRow* row = navigator->GetRowAt(i); row->IsSelected()) {
                navigator->DeselectRow(row);
                InvalidateRow(i);
            }
    }
    if (theNotify)
        SendSelf(kCmdSelectionChanged);
}

int zFolderGrid::OnMouseDown(const cPoint& thePoint, uint16_t theFlags)
{
    uint16_t drag = 2;
    HandleRowPress(thePoint, theFlags, &drag);
    if (drag == 1) {
        SetDragSource(myDrop.get());
        myDrop->Arm(thePoint);
    } else if (drag == 0) {
        SetDragSource(nullptr);
    }
    return cGridPane::OnMouseDown(thePoint, theFlags);
}

int zFolderGrid::OnDoubleClick(const cPoint& thePoint, uint16_t theFlags)
{
    if (GetNavigator() && !GetNavigator()->GetSelection().empty()) {
        SendSelf(kCmdOpen);
        return 1;
    }
    return zBrowserGrid::OnDoubleClick(thePoint, theFlags);
}

int zFolderGrid::HandleChar(uint8_t theChar, uint16_t theRepeat, uint16_t theFlags)
{
    if (theChar == ' ') {
        ToggleExpansionOfSelection();
        return 1;
    }
    return zBrowserGrid::HandleChar(theChar, theRepeat, theFlags);
}
