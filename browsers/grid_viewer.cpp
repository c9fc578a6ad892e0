/*
 * Builds the pane side of a browser's list: a scroll pane, a grid widget of the kind the subclass
 * chooses, and the links from that widget to the navigator and the column header. ConstructPane
 * has to run first, because the other methods reach the widget through GetGridWidget and leave it
 * alone while that is null. Update then hands over the folder, and HandleCommand turns commands
 * into repaints or into client registrations at the navigator. The registration function at the
 * end makes the row, header, grid and cell viewers known to the inspector registry.
 */
#include "browsers/grid_viewer.h"

#include "browsers/browser_keys_p.h"
#include "platform/ui/bitmap.h"
#include "browsers/browser_multi_scroll_pane.h"
#include "browsers/browser_navigator.h"
#include "browsers/browser_row.h"
#include "browsers/cell_viewer.h"
#include "browsers/column_header.h"
#include "browsers/discussion_grid.h"
#include "browsers/folder_grid.h"
#include "browsers/inbox_grid.h"
#include "browsers/icon_cell.h"
#include "viewers/inspector_registry.h"
#include "viewers/viewer_factory.h"

using namespace zBrowserKeys;

namespace {

cPaneGeometry FillGeometry()
{
    cPaneGeometry geometry;
    geometry.myHorzSizing = geometry.myVertSizing = cPaneGeometry::FromStart | cPaneGeometry::FromEnd;
    return geometry;
}

}   // namespace

zVWGrid::~zVWGrid()
{
    SetState(VW_BEING_DESTROYED_STATE, true);
    // The row templates go while the widget and the scroll pane still exist; only after that are
    // the panes released.
    DestroySubviewers();
    SetState(VW_RELEASING_PANES_STATE, true);
    // The widget is the scroll pane's child: it goes first, so the scroll pane never deletes it.
    SetPane(nullptr);
    myScrollPane.reset();
    SetState(VW_PANE_CONSTRUCTED_STATE, false);
}

void zVWGrid::ConstructPane()
{
    zVWRowCollection::ConstructPane();
    Placement placement;
    int32_t height = 0, width = 0;
    GetGeometryParams(placement, height, width);
    uint16_t horizontal = 0, vertical = 0;
    // A design that names neither key gets a scroll pane without scroll bars, since both values
    // fall back to 0.
    GetEnumOrDefault(zBDKey(kHAS_HSCROLL), horizontal, 0);
    GetEnumOrDefault(zBDKey(kHAS_VSCROLL), vertical, 0);
    myScrollPane = std::make_unique<zBrowserMultiScrollPane>(placement.myEnclosingPane, this,
                                                             placement.ToGeometry(width, height), horizontal != 0,
                                                             vertical != 0);
    std::unique_ptr<zBrowserGrid> widget = CreateGridWidget(myScrollPane.get());
    // The plain pointer is taken before the move empties the unique_ptr. SetPane receives the
    // ownership, and the scroll pane is handed only the pointer.
    zBrowserGrid* grid = widget.get();
    SetPane(std::move(widget));
    SetState(VW_PANE_CONSTRUCTED_STATE, true);
    if (grid)
        myScrollPane->AddPane(grid);
    // Announced last, so a receiver finds the widget in place and the constructed state set. The
    // call names zVWView's handler directly and so skips the switch in this class.
    zVWView::HandleCommand(kCmdGridBuilt, this, 1);
}

void zVWGrid::Update()
{
    zVWCollection::Update();
    if (zBrowserGrid* grid = GetGridWidget()) {
        // The folder is set only when it differs, so a repeated Update for the same folder does
        // not set it again; the columns are recomputed either way.
        if (grid->GetFolderzOID() != GetBrowsedzOID())
            grid->SetFolder(GetBrowsedzOID());
        grid->RecomputeColumns();
        grid->SetOptions(0x4, 0x2);
    }
}

bool zVWGrid::IsValid() const
{
    if (!zVWRowCollection::IsValid())
        return false;
    // Before ConstructPane has finished, missing panes are no error; afterwards both the scroll
    // pane and the widget must exist.
    return !IsState(VW_PANE_CONSTRUCTED_STATE) || (myScrollPane && GetGridWidget());
}

zOID zVWGrid::GetBrowsedzOID() const
{
    return GetEnclosure() ? GetEnclosure()->GetItemzOID() : zOID();
}

int zVWGrid::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    switch (theCommand) {
    case kCmdConnected:
    case kCmdDisconnected:
        if (zBrowserGrid* grid = GetGridWidget())
            grid->InvalidateAll(true);
        return 1;
    case kCmdRepaintRow:
        // An argument that is not a row is ignored, but the command still counts as handled and
        // goes no further.
        if (auto* row = dynamic_cast<zBrowserRow*>(theArgument))
            if (zBrowserGrid* grid = GetGridWidget())
                grid->RepaintRow(row);
        return 1;
    case zBrowserRow::kCmdExpansionChanged:
        if (auto* row = dynamic_cast<zBrowserRow*>(theArgument); row && myNavigator) {
            // The two flags are always opposite: a row still undecided registers with true and
            // false, an expanded or collapsed one with false and true.
            const bool undecided = row->GetExpansionState() == zBrowserRow::kUndecided;
            myNavigator->RegisterClients(row->GetRealzOID(), undecided, !undecided);
        }
        return 1;
    default:
        return zVWView::HandleCommand(theCommand, theArgument, theWord);
    }
}

void zVWGrid::SetNavigator(zBrowserNavigator* theNavigator)
{
    myNavigator = theNavigator;
    // The widget is attached only when it exists and holds another navigator, so setting the same
    // one twice is harmless to it. A null navigator clears the stored pointer and leaves the
    // widget as it was.
    if (zBrowserGrid* grid = GetGridWidget(); grid && theNavigator && grid->GetNavigator() != theNavigator)
        grid->AttachNavigator(theNavigator);
}

void zVWGrid::AttachHeader(zVWColumnHeader* theHeader)
{
    zBrowserGrid* grid = GetGridWidget();
    zColumnHeader* header = theHeader ? theHeader->GetHeaderPane() : nullptr;
    // A header the grid already has is turned away here; otherwise its pane would be added to the
    // scroll pane a second time.
    if (!grid || !header || grid->GetHeaderPane() == header)
        return;
    grid->SetHeaderPane(header);
    if (myScrollPane)
        myScrollPane->AddPane(header);
}

zBrowserGrid* zVWGrid::GetGridWidget() const
{
    return dynamic_cast<zBrowserGrid*>(GetOwnPane());
}

std::unique_ptr<zBrowserGrid> zVWFolderGrid::CreateGridWidget(cPane* theScrollPane)
{
    return std::make_unique<zFolderGrid>(theScrollPane, this, this, FillGeometry());
}

std::unique_ptr<zBrowserGrid> zVWInboxGrid::CreateGridWidget(cPane* theScrollPane)
{
    return std::make_unique<zInboxGrid>(theScrollPane, this, this, FillGeometry());
}

std::unique_ptr<zBrowserGrid> zVWDiscussionGrid::CreateGridWidget(cPane* theScrollPane)
{
    return std::make_unique<zDiscussionGrid>(theScrollPane, this, this, FillGeometry());
}

int zVWDiscussionGrid::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    // The style is set before the base handler runs, so the base already sees the cell in its
    // final look. The answer is 1 whatever the base returns.
    if (theCommand == kCmdCellBuilt) {
        if (auto* cell = dynamic_cast<zVWCell*>(theArgument))
            cell->SetDiscussionStyle(true);
        zVWGrid::HandleCommand(theCommand, theArgument, theWord);
        return 1;
    }
    return zVWGrid::HandleCommand(theCommand, theArgument, theWord);
}

void RegisterRowViewerClasses()
{
    // Later calls return at once, so no class is entered twice; the cell viewers registered at the
    // end are covered by the same flag.
    static bool theIsRegistered = false;
    if (theIsRegistered)
        return;
    theIsRegistered = true;
    using Node = zViewClassNode;
    zInspectorRegistry::Register("zVWRow", zVWRow::kViewerType, &CreateViewer<zVWRow>, Node::Collection, 0, 0);
    zInspectorRegistry::Register("zVWColumnHeader", zVWColumnHeader::kViewerType, &CreateViewer<zVWColumnHeader>,
                                 Node::Collection, 0, 0);
    zInspectorRegistry::Register("zVWFolderGrid", zVWFolderGrid::kViewerType, &CreateViewer<zVWFolderGrid>,
                                 Node::Collection, 0, 0);
    zInspectorRegistry::Register("zVWInboxGrid", zVWInboxGrid::kViewerType, &CreateViewer<zVWInboxGrid>,
                                 Node::Collection, 0, 0);
    zInspectorRegistry::Register("zVWDiscussionGrid", zVWDiscussionGrid::kViewerType, &CreateViewer<zVWDiscussionGrid>,
                                 Node::Collection, 0, 0);
    RegisterCellViewerClasses();
}
