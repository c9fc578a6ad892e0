/*
 * Wraps a Qt text field as a control: a QPlainTextEdit when the style has ES_MULTILINE, else a
 * QLineEdit. MakePeer chooses the widget once, and the other methods find out which one they have
 * by trying TextOf and LineOf. Callers see text with CR LF line ends and offsets that count both
 * characters, while the multi-line widget holds a single LF, so text and selection are converted
 * on the way in and out. User edits arrive through a Qt signal in UserChanged; myIsSetting keeps
 * the program's own changes from being taken for them.
 */
#include "platform/ui/edit_control.h"

#include "platform/ui/application.h"
#include "platform/ui/control_peer_p.h"
#include "platform/ui/font.h"
#include "platform/ui/font_peer.h"
#include "platform/ui/template_item.h"

#include <QColor>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>

namespace {

// Null when the field is multi-line, as TextOf is null for a one-line field. Both need the peer to
// be installed already.
QLineEdit* LineOf(const cView& theView)
{
    return qobject_cast<QLineEdit*>(theView.GetPeer()->GetWidget());
}

// A multi-line field's clicks land on its viewport, which Qt hands to viewportEvent and not to
// event(): they go through the view's message filter as a one-line field's do.
class cPeerTextEdit : public tPeerWidget<QPlainTextEdit> {
public:
    using tPeerWidget::tPeerWidget;

protected:
    bool viewportEvent(QEvent* theEvent) override
    {
        switch (theEvent->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            // The lambda names QPlainTextEdit's handler explicitly: calling viewportEvent
            // unqualified would come back to this override and recurse.
            return cViewPeer::HandleEvent(viewport(), GetViewHandle(), theEvent,
                                          [this](QEvent* e) { return QPlainTextEdit::viewportEvent(e); });
        default:
            return QPlainTextEdit::viewportEvent(theEvent);
        }
    }
};

QPlainTextEdit* TextOf(const cView& theView)
{
    return qobject_cast<QPlainTextEdit*>(theView.GetPeer()->GetWidget());
}

// Line ends are CR LF in the system's text and LF in the widget.
std::string ToWidgetLines(std::string_view theText)
{
    std::string theResult;
    theResult.reserve(theText.size());
    for (size_t i = 0; i < theText.size(); ++i) {
        // Only a CR directly before an LF is dropped, so "a\r\nb" becomes "a\nb"; a CR standing
        // alone is kept.
        if (theText[i] == '\r' && i + 1 < theText.size() && theText[i + 1] == '\n')
            continue;
        theResult += theText[i];
    }
    return theResult;
}

std::string FromWidgetLines(std::string_view theText)
{
    std::string theResult;
    theResult.reserve(theText.size());
    for (char c : theText) {
        if (c == '\n')
            theResult += '\r';
        theResult += c;
    }
    return theResult;
}

}   // namespace

cEditControl::cEditControl(cView* theParent, const cRect& theRect, uint16_t theId, std::string_view theText,
                           uint32_t theLimit, uint32_t theStyle)
    : cControl(theParent, theRect, theId, theStyle | WS_VISIBLE | WS_TABSTOP, nullptr), myLimit(theLimit)
{
    MakePeer(theText, (theStyle & ES_PASSWORD) != 0);
}

cEditControl::cEditControl(const cTemplateItem& theItem) : cControl(theItem)
{
    MakePeer(theItem.GetText(), (theItem.GetStyle() & ES_PASSWORD) != 0);
}

cEditControl::cEditControl(const cTemplateItem& theItem, MaskTag) : cControl(theItem)
{
    // Masking exists only in MakePeer's one-line branch, so a multi-line style in the template is
    // taken off before the widget is chosen.
    SetStyle(GetStyle() & ~ES_MULTILINE);
    MakePeer(theItem.GetText(), true);
}

cEditControl::cEditControl(cView* theParent, const cRect& theRect, uint16_t theId, uint32_t theLimit, MaskTag)
    : cControl(theParent, theRect, theId, WS_VISIBLE | WS_TABSTOP, nullptr), myLimit(theLimit)
{
    MakePeer({}, true);
}

void cEditControl::MakePeer(std::string_view theText, bool theIsMasked)
{
    // The signal handler keeps the handle and not this pointer: when the view can no longer be
    // found by it, the change is ignored.
    uint16_t theHandle = GetHandle();
    auto theChanged = [theHandle] {
        cApplication::Guarded([theHandle] {
            if (auto* theEdit = dynamic_cast<cEditControl*>(cView::FromHandle(theHandle)))
                theEdit->UserChanged();
        });
    };
    if (IsMultiLine()) {
        auto* theText = new cPeerTextEdit(*this);
        if (QWidget* theParent = cViewPeer::ClientOf(GetParent()))
            theText->setParent(theParent);
        theText->setTabChangesFocus(true);
        theText->setReadOnly((GetStyle() & ES_READONLY) != 0);
        // Either horizontal scroll style turns wrapping off, but only WS_HSCROLL allows a bar:
        // with ES_AUTOHSCROLL alone, long lines run on without one.
        theText->setLineWrapMode((GetStyle() & (WS_HSCROLL | ES_AUTOHSCROLL)) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
        theText->setHorizontalScrollBarPolicy((GetStyle() & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        theText->setVerticalScrollBarPolicy((GetStyle() & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        InstallPeer(std::make_unique<cViewPeer>(*this, theText));
        // textChanged also fires when the program sets the text, so UserChanged has to check
        // myIsSetting; the one-line field's textEdited fires for user edits only.
        QObject::connect(theText, &QPlainTextEdit::textChanged, theText, theChanged);
    } else {
        auto* theLine = MakePeerWidget<QLineEdit>(*this);
        // The limit is capped before the cast, since a large unsigned value would turn negative as
        // an int.
        theLine->setMaxLength(static_cast<int>(std::min<uint32_t>(myLimit, 32767)));
        theLine->setReadOnly((GetStyle() & ES_READONLY) != 0);
        if (theIsMasked)
            theLine->setEchoMode(QLineEdit::Password);
        InstallPeer(std::make_unique<cViewPeer>(*this, theLine));
        QObject::connect(theLine, &QLineEdit::textEdited, theLine, theChanged);
    }
    // Comes after InstallPeer, because SetText reaches the widget through the peer.
    SetText(theText);
}

void cEditControl::SetFrame(bool theHasFrame)
{
    if (QPlainTextEdit* theText = TextOf(*this)) {
        theText->setFrameShape(theHasFrame ? QFrame::StyledPanel : QFrame::NoFrame);
        theText->document()->setDocumentMargin(theHasFrame ? 4 : 1);
    } else if (QLineEdit* theLine = LineOf(*this)) {
        theLine->setFrame(theHasFrame);
    }
}

void cEditControl::UserChanged()
{
    if (myIsSetting)
        return;
    if (QPlainTextEdit* theText = TextOf(*this)) {
        // The limit holds for typing too.
        QString theContent = theText->toPlainText();
        if (static_cast<uint32_t>(theContent.size()) > myLimit) {
            // Putting the shortened text back fires textChanged again; the flag makes that nested
            // call return at once, so one edit gives one notice.
            myIsSetting = true;
            QTextCursor theCursor = theText->textCursor();
            theText->setPlainText(theContent.left(static_cast<int>(myLimit)));
            theCursor.setPosition(std::min<int>(theCursor.position(), static_cast<int>(myLimit)));
            theText->setTextCursor(theCursor);
            myIsSetting = false;
        }
    }
    // Set before the notice goes out, so that an owner that asks IsModified while handling it gets
    // true.
    myIsModified = true;
    Notify(kNotifyTextChanged);
}

void cEditControl::SetText(std::string_view theText)
{
    // The cut is made on the caller's text, where a line end counts as two: with a limit of 4,
    // "ab\r\ncd" keeps "ab\r\n", which the widget then holds as "ab\n".
    std::string_view theCut = theText.substr(0, std::min<size_t>(theText.size(), myLimit));
    myIsSetting = true;
    if (QPlainTextEdit* theText = TextOf(*this))
        theText->setPlainText(ToQtText(ToWidgetLines(theCut)));
    else if (QLineEdit* theLine = LineOf(*this))
        theLine->setText(ToQtText(theCut));
    myIsSetting = false;
    myIsModified = false;
}

cDynString cEditControl::GetText() const
{
    if (QPlainTextEdit* theText = TextOf(*this))
        return cDynString(FromWidgetLines(FromQtText(theText->toPlainText()).View()));
    if (QLineEdit* theLine = LineOf(*this))
        return FromQtText(theLine->text());
    return {};
}

uint32_t cEditControl::GetTextLength() const
{
    return GetText().GetLength();
}

void cEditControl::SetTextLimit(uint32_t theLimit)
{
    myLimit = theLimit;
    if (QLineEdit* theLine = LineOf(*this))
        theLine->setMaxLength(static_cast<int>(std::min<uint32_t>(theLimit, 32767)));
    cDynString theText = GetText();
    // Text already in the field is cut to a lower limit by setting it again. SetText clears the
    // modified flag, so the flag is saved and put back: shortening does not make the user's edits
    // count as unmodified.
    if (theText.GetLength() > theLimit) {
        bool wasModified = myIsModified;
        SetText(theText.View());
        myIsModified = wasModified;
    }
}

bool cEditControl::IsModified() const
{
    return myIsModified;
}

void cEditControl::SetModified(bool theIsModified)
{
    myIsModified = theIsModified;
}

void cEditControl::SetColors(COLORREF theText, COLORREF theBackground)
{
    QWidget* theWidget = GetPeer()->GetWidget();
    QPalette thePalette = theWidget->palette();
    auto toQt = [](COLORREF theColor) {
        const COLORREF theRgb = ResolveColor(theColor);
        return QColor(GetRValue(theRgb), GetGValue(theRgb), GetBValue(theRgb));
    };
    // The palette starts as a copy of the widget's own, so a colour given as none leaves that
    // entry as it was.
    if (!IsColorNone(theText))
        thePalette.setColor(QPalette::Text, toQt(theText));
    if (!IsColorNone(theBackground))
        thePalette.setColor(QPalette::Base, toQt(theBackground));
    theWidget->setPalette(thePalette);
}

void cEditControl::SetFont(const cFont& theFont)
{
    GetPeer()->GetWidget()->setFont(theFont.GetPeer().GetFont());
}

void cEditControl::SetReadOnly(bool theIsReadOnly)
{
    // The style bit and the widget must change together: IsReadOnly answers from the style, while
    // the widget is what stops typing.
    SetStyle(theIsReadOnly ? GetStyle() | ES_READONLY : GetStyle() & ~ES_READONLY);
    if (QPlainTextEdit* theText = TextOf(*this))
        theText->setReadOnly(theIsReadOnly);
    else if (QLineEdit* theLine = LineOf(*this))
        theLine->setReadOnly(theIsReadOnly);
}

bool cEditControl::IsReadOnly() const
{
    return (GetStyle() & ES_READONLY) != 0;
}

uint32_t cEditControl::GetLineCount() const
{
    // Counts blocks, which are the lines between line ends: a long line that wraps counts once,
    // and an empty field has one.
    if (QPlainTextEdit* theText = TextOf(*this))
        return static_cast<uint32_t>(theText->document()->blockCount());
    return 1;
}

void cEditControl::SetSelection(int32_t theStart, int32_t theEnd)
{
    // Offsets are bytes of the system's text; in a multi-line edit a line end is two of them.
    cDynString theContent = GetText();
    int32_t theLength = static_cast<int32_t>(theContent.GetLength());
    theStart = std::clamp(theStart, 0, theLength);
    // A negative end means the end of the text, and an end before the start gives an empty
    // selection at the start.
    theEnd = theEnd < 0 ? theLength : std::clamp(theEnd, theStart, theLength);
    if (QPlainTextEdit* theText = TextOf(*this)) {
        // Takes off one for each CR LF pair that lies wholly before the offset. In "ab\r\ncd",
        // offset 4 (the c) has one pair before it and becomes widget position 3.
        auto theWidgetOffset = [&](int32_t theOffset) {
            int32_t theLines = 0;
            for (int32_t i = 0; i + 1 < theOffset; ++i)
                if (theContent[static_cast<uint32_t>(i)] == '\r' && theContent[static_cast<uint32_t>(i + 1)] == '\n')
                    ++theLines;
            return theOffset - theLines;
        };
        QTextCursor theCursor = theText->textCursor();
        theCursor.setPosition(theWidgetOffset(theStart));
        theCursor.setPosition(theWidgetOffset(theEnd), QTextCursor::KeepAnchor);
        theText->setTextCursor(theCursor);
    } else if (QLineEdit* theLine = LineOf(*this)) {
        theLine->setSelection(theStart, theEnd - theStart);
    }
}

void cEditControl::GetSelection(int32_t& theStart, int32_t& theEnd) const
{
    theStart = theEnd = 0;
    if (QPlainTextEdit* theText = TextOf(*this)) {
        QTextCursor theCursor = theText->textCursor();
        QString theContent = theText->toPlainText();
        // The reverse of the conversion in SetSelection: adds one for each LF before the position,
        // so position 3 in "ab\ncd" becomes offset 4.
        auto theByteOffset = [&](int thePosition) {
            return static_cast<int32_t>(thePosition + theContent.left(thePosition).count('\n'));
        };
        theStart = theByteOffset(theCursor.selectionStart());
        theEnd = theByteOffset(theCursor.selectionEnd());
    } else if (QLineEdit* theLine = LineOf(*this)) {
        if (theLine->hasSelectedText()) {
            theStart = theLine->selectionStart();
            theEnd = theStart + static_cast<int32_t>(theLine->selectedText().size());
        } else {
            // With nothing selected, both ends give the caret's position.
            theStart = theEnd = theLine->cursorPosition();
        }
    }
}
