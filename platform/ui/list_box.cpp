/*
 * Keeps the rows of a list box in myRows and mirrors them by index in a QListWidget, so row i of
 * one must stay row i of the other. New rows go through PlaceRow, which settles the index;
 * SetHelper and Sort rebuild the widget's rows through RowsChanged. The delegate and the signal
 * handlers hold the view's handle instead of a pointer and look the list up at each call.
 * myIsSetting is raised around the program's own changes to the widget, so that the selection
 * signal sends no notice for them.
 */
#include "platform/ui/list_box.h"

#include "platform/ui/application.h"
#include "platform/ui/control_peer_p.h"
#include "platform/ui/item_helper_peer.h"
#include "platform/ui/template_item.h"

#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

// Draws the rows of a list whose helper draws them, and sizes them as the helper measures.
class cListBoxPeer : public QStyledItemDelegate {
public:
    cListBoxPeer(QObject* theParent, uint16_t theHandle) : QStyledItemDelegate(theParent), myHandle(theHandle) {}

    // The cast gives null for a view that isn't a list box, so callers test the result before use.
    static cListBox* ListOf(uint16_t theHandle) { return dynamic_cast<cListBox*>(cView::FromHandle(theHandle)); }

    // The helper gets the first chance to draw; without a list, a helper or a matching row, or
    // when DrawItem answers false, the standard drawing runs instead.
    void paint(QPainter* thePainter, const QStyleOptionViewItem& theOption, const QModelIndex& theIndex) const override
    {
        cListBox* theList = ListOf(myHandle);
        bool isDrawn = false;
        if (theList && theList->GetHelper() && theIndex.row() < theList->GetCount()) {
            const QRect& r = theOption.rect;
            bool isSelected = (theOption.state & QStyle::State_Selected) != 0;
            // The right and bottom edges lie one past the last pixel: x 10 with width 100 gives
            // 110, where QRect::right() would give 109.
            cRowPainterPeer thePeer(*thePainter, theOption.palette, cRect(r.x(), r.y(), r.x() + r.width(), r.y() + r.height()), isSelected);
            cRowPainter theRowPainter(thePeer);
            cObject* theItem = theList->GetItemAt(theIndex.row());
            cApplication::Guarded([&] { isDrawn = theList->GetHelper()->DrawItem(theItem, theRowPainter); });
            if (isDrawn && (theOption.state & QStyle::State_HasFocus)) {
                // The library finishes the row: its focus mark.
                thePainter->save();
                thePainter->setPen(QPen(theOption.palette.text(), 1, Qt::DotLine));
                // A one-pixel pen draws the right and bottom lines just outside the rectangle's
                // size, so it is made one smaller each way to keep the mark inside the row.
                thePainter->drawRect(r.adjusted(0, 0, -1, -1));
                thePainter->restore();
            }
        }
        if (!isDrawn)
            QStyledItemDelegate::paint(thePainter, theOption, theIndex);
    }

    QSize sizeHint(const QStyleOptionViewItem& theOption, const QModelIndex& theIndex) const override
    {
        QSize theSize = QStyledItemDelegate::sizeHint(theOption, theIndex);
        cListBox* theList = ListOf(myHandle);
        if (!theList || !theList->GetHelper() || theIndex.row() >= theList->GetCount())
            return theSize;
        // A size the helper leaves at zero or below falls back to the standard one: a helper that
        // sets only a height of 30 gets the standard width and 30.
        int32_t theWidth = 0;
        int32_t theHeight = 0;
        cObject* theItem = theList->GetItemAt(theIndex.row());
        cApplication::Guarded([&] { theList->GetHelper()->MeasureItem(theItem, theWidth, theHeight); });
        return QSize(theWidth > 0 ? theWidth : theSize.width(), theHeight > 0 ? theHeight : theSize.height());
    }

private:
    uint16_t myHandle;
};

namespace {

// The cast is unchecked and rests on MakePeer having installed a QListWidget as this view's
// widget.
QListWidget* WidgetOf(const cView& theView)
{
    return static_cast<QListWidget*>(theView.GetPeer()->GetWidget());
}

}   // namespace

cListBox::cListBox(cView* theParent, const cRect& theRect, uint16_t theId, uint32_t theStyle)
    : cControl(theParent, theRect, theId, theStyle | WS_VISIBLE | WS_TABSTOP, nullptr)
{
    MakePeer();
}

cListBox::cListBox(const cTemplateItem& theItem) : cControl(theItem)
{
    MakePeer();
}

cListBox::~cListBox()
{
    // The rows go before the helper that may be asked to draw them.
    if (GetPeer())
        if (QListWidget* theWidget = WidgetOf(*this))
            theWidget->clear();
    // myHelper is declared after myRows, so member destruction alone would free the helper first.
    myRows.clear();
}

void cListBox::MakePeer()
{
    auto* theWidget = MakePeerWidget<QListWidget>(*this);
    uint32_t theStyle = GetStyle();
    // LBS_EXTENDEDSEL is tested first and wins when both bits are set.
    theWidget->setSelectionMode((theStyle & LBS_EXTENDEDSEL)   ? QAbstractItemView::ExtendedSelection
                                : (theStyle & LBS_MULTIPLESEL) ? QAbstractItemView::MultiSelection
                                                               : QAbstractItemView::SingleSelection);
    // Rows may differ in height, since the helper measures each item; uniform sizes would let the
    // view reuse one row's size for the rest.
    theWidget->setUniformItemSizes(false);
    uint16_t theHandle = GetHandle();
    // The widget is the parent of the delegate and the context of both connections, so they end
    // with it.
    theWidget->setItemDelegate(new cListBoxPeer(theWidget, theHandle));
    QObject::connect(theWidget, &QListWidget::itemSelectionChanged, theWidget, [theHandle] {
        cApplication::Guarded([theHandle] {
            cListBox* theList = cListBoxPeer::ListOf(theHandle);
            if (theList && !theList->myIsSetting)
                theList->Notify(kNotifySelectionChanged);
        });
    });
    QObject::connect(theWidget, &QListWidget::itemDoubleClicked, theWidget, [theHandle](QListWidgetItem*) {
        cApplication::Guarded([theHandle] {
            if (cListBox* theList = cListBoxPeer::ListOf(theHandle))
                theList->Notify(kNotifyDoubleClick, Change::None);
        });
    });
    InstallPeer(std::make_unique<cViewPeer>(*this, theWidget));
}

// The old helper is destroyed here, and the texts are fetched again from the new one. The rebuild
// drops the selection, and the rows keep their present order even in a sorted list.
void cListBox::SetHelper(std::unique_ptr<cItemHelper> theHelper)
{
    myHelper = std::move(theHelper);
    RowsChanged();
}

bool cListBox::IsMultipleSelection() const
{
    return (GetStyle() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
}

cDynString cListBox::TextOf(const cObject* theItem) const
{
    cDynString theText;
    if (myHelper)
        myHelper->GetItemText(theItem, theText);
    else
        cItemHelper().GetItemText(theItem, theText);
    return theText;
}

// The widget's rows go first, so none is left to draw when clearing myRows destroys the objects
// the list owns. Objects it doesn't own stay with the caller.
void cListBox::Empty()
{
    myIsSetting = true;
    WidgetOf(*this)->clear();
    myIsSetting = false;
    myRows.clear();
}

// Ownership is settled when the row is added: a later SetOwnsLines changes nothing for rows
// already in the list. An owned item is held before PlaceRow runs, so it is freed if placing
// throws.
int32_t cListBox::Add(cObject* theItem)
{
    std::unique_ptr<cObject> theOwned(myOwnsLines ? theItem : nullptr);
    return PlaceRow(kNone, theItem, std::move(theOwned));
}

int32_t cListBox::AddString(std::string_view theText)
{
    auto theString = std::make_unique<cDynString>(theText);
    // Taken before the move, because the order in which call arguments are evaluated isn't fixed
    // and theString may be null by then.
    cObject* theItem = theString.get();
    return PlaceRow(kNone, theItem, std::move(theString));
}

int32_t cListBox::Insert(int32_t theIndex, cObject* theItem)
{
    std::unique_ptr<cObject> theOwned(myOwnsLines ? theItem : nullptr);
    // A negative index is turned into the count here, because PlaceRow reads kNone as a request
    // for the sorted place. Insert therefore ignores the sort order even with LBS_SORT.
    return PlaceRow(theIndex < 0 ? GetCount() : theIndex, theItem, std::move(theOwned));
}

int32_t cListBox::InsertString(int32_t theIndex, std::string_view theText)
{
    auto theString = std::make_unique<cDynString>(theText);
    cObject* theItem = theString.get();
    return PlaceRow(theIndex < 0 ? GetCount() : theIndex, theItem, std::move(theString));
}

// Returns the index actually used. An explicit index is clamped, so 9 in a list of 3 rows appends
// at 3; kNone appends, or finds the sorted place.
int32_t cListBox::PlaceRow(int32_t theIndex, cObject* theItem, std::unique_ptr<cObject> theOwned)
{
    int32_t theCount = GetCount();
    if (theIndex == kNone) {
        theIndex = theCount;
        if (IsSorted()) {
            // After the rows that sort before or with it, so equal rows keep their order.
            cItemHelper theDefault;
            cItemHelper& theHelper = myHelper ? *myHelper : theDefault;
            theIndex = 0;
            // The scan expects the rows to be in the helper's order already. With rows a, b, c in
            // alphabetical order, a second b passes a and b, stops at c and lands at index 2.
            while (theIndex < theCount && theHelper.CompareItems(myRows[static_cast<size_t>(theIndex)].myItem, theItem) <= 0)
                ++theIndex;
        }
    }
    theIndex = std::clamp(theIndex, 0, theCount);
    Row theRow;
    theRow.myItem = theItem;
    theRow.myOwnedItem = std::move(theOwned);
    // The row enters myRows before the widget, since the delegate may ask for the item at this
    // index as soon as the widget has it.
    myRows.insert(myRows.begin() + theIndex, std::move(theRow));
    myIsSetting = true;
    WidgetOf(*this)->insertItem(theIndex, ToQtText(TextOf(theItem).View()));
    myIsSetting = false;
    return theIndex;
}

bool cListBox::DeleteAt(int32_t theIndex)
{
    if (theIndex < 0 || theIndex >= GetCount())
        return false;
    myIsSetting = true;
    // takeItem hands the widget's item over to the caller, who has to delete it. The program's
    // object, if owned, goes with the erase below.
    delete WidgetOf(*this)->takeItem(theIndex);
    myIsSetting = false;
    myRows.erase(myRows.begin() + theIndex);
    return true;
}

int32_t cListBox::GetCount() const
{
    return static_cast<int32_t>(myRows.size());
}

// An index out of range gives null, which GetSelectedItem relies on when nothing is selected.
cObject* cListBox::GetItemAt(int32_t theIndex) const
{
    return theIndex >= 0 && theIndex < GetCount() ? myRows[static_cast<size_t>(theIndex)].myItem : nullptr;
}

cDynString cListBox::GetTextAt(int32_t theIndex) const
{
    cObject* theItem = GetItemAt(theIndex);
    return theItem ? TextOf(theItem) : cDynString();
}

// Compares addresses, not contents; for an object added twice the first row is found.
int32_t cListBox::FindItem(const cObject* theItem) const
{
    for (int32_t i = 0; i < GetCount(); ++i)
        if (myRows[static_cast<size_t>(i)].myItem == theItem)
            return i;
    return kNone;
}

int32_t cListBox::FindText(std::string_view theText, int32_t theStart) const
{
    for (int32_t i = std::max(theStart, 0); i < GetCount(); ++i)
        if (GetTextAt(i) == theText)
            return i;
    return kNone;
}

// With multiple selection this is the widget's current row, which needn't be selected. With single
// selection the selected row is searched for instead, because ClearSelection can leave a current
// row behind.
int32_t cListBox::GetSelectedIndex() const
{
    QListWidget* theWidget = WidgetOf(*this);
    if (IsMultipleSelection())
        return theWidget->currentRow() >= 0 ? theWidget->currentRow() : kNone;
    std::vector<int32_t> theLines = GetSelectedLines();
    return theLines.empty() ? kNone : theLines.front();
}

cObject* cListBox::GetSelectedItem() const
{
    return GetItemAt(GetSelectedIndex());
}

// In a multiple-selection list the row joins the others: with row 1 selected, choosing row 3
// leaves both selected.
void cListBox::SelectRow(int32_t theIndex)
{
    QListWidget* theWidget = WidgetOf(*this);
    myIsSetting = true;
    // The Select flag below only adds to the selection, so a single-selection list has to drop the
    // old row first.
    if (!IsMultipleSelection())
        theWidget->clearSelection();
    if (theIndex >= 0 && theIndex < GetCount()) {
        theWidget->setCurrentRow(theIndex, QItemSelectionModel::Select);
    } else {
        theWidget->clearSelection();
        // Without this, GetSelectedIndex would still report the old current row in a
        // multiple-selection list.
        theWidget->setCurrentRow(-1);
    }
    myIsSetting = false;
}

void cListBox::SetRowSelected(int32_t theIndex, bool theIsSelected)
{
    if (theIndex < 0 || theIndex >= GetCount())
        return;
    myIsSetting = true;
    WidgetOf(*this)->item(theIndex)->setSelected(theIsSelected);
    myIsSetting = false;
}

bool cListBox::IsRowSelected(int32_t theIndex) const
{
    return theIndex >= 0 && theIndex < GetCount() && WidgetOf(*this)->item(theIndex)->isSelected();
}

void cListBox::ClearSelection()
{
    myIsSetting = true;
    WidgetOf(*this)->clearSelection();
    myIsSetting = false;
}

void cListBox::SelectAll()
{
    myIsSetting = true;
    if (IsMultipleSelection())
        WidgetOf(*this)->selectAll();
    myIsSetting = false;
}

// Needs a widget item for each row in myRows, as item(i) is used without a null test.
std::vector<int32_t> cListBox::GetSelectedLines() const
{
    std::vector<int32_t> theLines;
    QListWidget* theWidget = WidgetOf(*this);
    for (int32_t i = 0; i < GetCount(); ++i)
        if (theWidget->item(i)->isSelected())
            theLines.push_back(i);
    return theLines;
}

int32_t cListBox::GetSelectionCount() const
{
    return static_cast<int32_t>(GetSelectedLines().size());
}

// Takes the first row's height for all rows and counts whole rows: a viewport of 100 with rows of
// 18 gives 5. An empty list estimates the height from the font, and the answer is at least 1.
int32_t cListBox::GetVisibleRowCount() const
{
    QListWidget* theWidget = WidgetOf(*this);
    int theRowHeight = GetCount() > 0 ? theWidget->sizeHintForRow(0) : 0;
    if (theRowHeight <= 0)
        theRowHeight = theWidget->fontMetrics().height() + 2;
    return std::max(1, theWidget->viewport()->height() / theRowHeight);
}

void cListBox::SetTopRow(int32_t theIndex)
{
    if (theIndex < 0 || theIndex >= GetCount())
        return;
    QListWidget* theWidget = WidgetOf(*this);
    theWidget->scrollToItem(theWidget->item(theIndex), QAbstractItemView::PositionAtTop);
}

int32_t cListBox::GetTopRow() const
{
    QListWidget* theWidget = WidgetOf(*this);
    QModelIndex theIndex = theWidget->indexAt(QPoint(1, 1));
    // When no row lies under the viewport's corner, a list with rows answers 0 and an empty one
    // kNone.
    return theIndex.isValid() ? theIndex.row() : (GetCount() > 0 ? 0 : kNone);
}

void cListBox::Sort()
{
    cItemHelper theDefault;
    cItemHelper& theHelper = myHelper ? *myHelper : theDefault;
    std::vector<int32_t> theSelected = GetSelectedLines();
    // The selection is remembered by object because sorting changes the indexes and the rebuild
    // clears it. If c is selected in c, a, the rows become a, c and row 1 is selected again.
    std::vector<cObject*> theSelectedItems;
    for (int32_t i : theSelected)
        theSelectedItems.push_back(GetItemAt(i));
    std::stable_sort(myRows.begin(), myRows.end(),
                     [&](const Row& a, const Row& b) { return theHelper.CompareItems(a.myItem, b.myItem) < 0; });
    RowsChanged();
    for (cObject* theItem : theSelectedItems)
        SetRowSelected(FindItem(theItem), true);
}

void cListBox::Redraw(int32_t theIndex)
{
    QListWidget* theWidget = WidgetOf(*this);
    // The text is fetched again in case the object has changed. The viewport update after the loop
    // is still needed for rows the helper draws, whose look can change while the text stays the
    // same.
    for (int32_t i = 0; i < GetCount(); ++i)
        if (theIndex == kNone || i == theIndex)
            theWidget->item(i)->setText(ToQtText(TextOf(GetItemAt(i)).View()));
    theWidget->viewport()->update();
}

// Clearing the widget loses its selection, so a caller that wants to keep it must save it
// beforehand, as Sort does.
void cListBox::RowsChanged()
{
    if (!GetPeer())
        return;
    QListWidget* theWidget = WidgetOf(*this);
    myIsSetting = true;
    theWidget->clear();
    for (const Row& theRow : myRows)
        theWidget->addItem(ToQtText(TextOf(theRow.myItem).View()));
    myIsSetting = false;
}
