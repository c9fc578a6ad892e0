/*
 * Drives a Qt combo box behind the class library's list interface, converting text between
 * Windows-1252 and Qt at the edge. Both constructors go through MakePeer, which must run before
 * the other methods, because they reach the Qt box through the peer it installs. User actions come
 * back as Qt signals that end in Notify. The entries live in the Qt box alone, with no second list
 * here to keep in step.
 */
#include "platform/ui/combo_box.h"

#include "platform/ui/application.h"
#include "platform/ui/control_peer_p.h"
#include "platform/ui/template_item.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

QComboBox* BoxOf(const cView& theView)
{
    return static_cast<QComboBox*>(theView.GetPeer()->GetWidget());
}

}   // namespace

cComboBox::cComboBox(cView* theParent, const cRect& theRect, uint16_t theId, uint32_t theStyle)
    : cControl(theParent, theRect, theId, theStyle | WS_VISIBLE | WS_TABSTOP, nullptr)
{
    MakePeer();
}

cComboBox::cComboBox(const cTemplateItem& theItem) : cControl(theItem)
{
    MakePeer();
}

// The signals used report the user's choice and typing, not changes made by the program, so
// SetCurrent and SetEditText tell the owner nothing. The callbacks hold the view's handle instead
// of a pointer and look it up again; a failed lookup ends the callback quietly.
void cComboBox::MakePeer()
{
    auto* theBox = MakePeerWidget<QComboBox>(*this);
    theBox->setEditable(IsEditable());
    // Pressing Enter in the edit field must not add its text to the list.
    theBox->setInsertPolicy(QComboBox::NoInsert);
    InstallPeer(std::make_unique<cViewPeer>(*this, theBox));
    uint16_t theHandle = GetHandle();
    QObject::connect(theBox, QOverload<int>::of(&QComboBox::activated), theBox, [theHandle](int) {
        cApplication::Guarded([theHandle] {
            if (auto* theSelf = dynamic_cast<cComboBox*>(cView::FromHandle(theHandle)))
                theSelf->Notify(kNotifySelectionChanged);
        });
    });
    // A box without an edit field has no line edit, so this must stay after setEditable.
    if (QLineEdit* theEdit = theBox->lineEdit())
        QObject::connect(theEdit, &QLineEdit::textEdited, theBox, [theHandle](const QString&) {
            cApplication::Guarded([theHandle] {
                if (auto* theSelf = dynamic_cast<cComboBox*>(cView::FromHandle(theHandle)))
                    theSelf->Notify(kNotifyListTextEdited);
            });
        });
}

void cComboBox::Empty()
{
    BoxOf(*this)->clear();
}

int32_t cComboBox::AddString(std::string_view theText)
{
    QComboBox* theBox = BoxOf(*this);
    int theIndex = theBox->count();
    // An equal entry is passed over, so a new one lands behind it. Adding Bob to Ann and Cid
    // passes Ann, stops at Cid and gives index 1.
    if (GetStyle() & CBS_SORT) {
        theIndex = 0;
        while (theIndex < theBox->count() && GetTextAt(theIndex).CompareText(theText) <= 0)
            ++theIndex;
    }
    QString theShown = ToQtText(theText);
    // An editable box keeps what was typed while entries come and go.
    QString theTyped = theBox->isEditable() ? theBox->currentText() : QString();
    theBox->insertItem(theIndex, theShown);
    if (theBox->isEditable())
        theBox->setEditText(theTyped);
    return theIndex;
}

bool cComboBox::DeleteEntry(int32_t theIndex)
{
    if (theIndex < 0 || theIndex >= GetCount())
        return false;
    BoxOf(*this)->removeItem(theIndex);
    return true;
}

int32_t cComboBox::GetCount() const
{
    return BoxOf(*this)->count();
}

cDynString cComboBox::GetTextAt(int32_t theIndex) const
{
    if (theIndex < 0 || theIndex >= GetCount())
        return {};
    return FromQtText(BoxOf(*this)->itemText(theIndex));
}

std::vector<cDynString> cComboBox::GetTexts() const
{
    std::vector<cDynString> theTexts;
    for (int32_t i = 0; i < GetCount(); ++i)
        theTexts.push_back(GetTextAt(i));
    return theTexts;
}

int32_t cComboBox::FindExact(std::string_view theText) const
{
    for (int32_t i = 0; i < GetCount(); ++i)
        if (GetTextAt(i) == theText)
            return i;
    return kNone;
}

void cComboBox::SetCurrent(int32_t theIndex)
{
    BoxOf(*this)->setCurrentIndex(theIndex >= 0 && theIndex < GetCount() ? theIndex : -1);
}

int32_t cComboBox::GetCurrent() const
{
    int theIndex = BoxOf(*this)->currentIndex();
    return theIndex >= 0 ? theIndex : kNone;
}

cDynString cComboBox::GetCurrentText() const
{
    return GetTextAt(GetCurrent());
}

cDynString cComboBox::GetEditText() const
{
    QComboBox* theBox = BoxOf(*this);
    return theBox->isEditable() ? FromQtText(theBox->currentText()) : GetCurrentText();
}

void cComboBox::SetEditText(std::string_view theText)
{
    // A box without an edit field selects the first equal entry; with no match FindExact gives
    // kNone, and SetCurrent clears the choice.
    QComboBox* theBox = BoxOf(*this);
    if (theBox->isEditable())
        theBox->setEditText(ToQtText(theText));
    else
        SetCurrent(FindExact(theText));
}
