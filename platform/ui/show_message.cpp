/*
 * Turns Windows message box style bits into a modal dialog and returns the id of the answer.
 * ShowMessage tries an installed presenter first, then falls back to the default button when no
 * application is current, and only then opens cMessageDialog. GetMessageBoxButtons alone
 * translates the style into ids; the dialog takes its width, its row of buttons and the answers it
 * accepts from that result, so they agree.
 */
#include "platform/ui/show_message.h"

#include "platform/ui/application.h"
#include "platform/ui/control_peer_p.h"
#include "platform/ui/dialog_box.h"
#include "platform/ui/draw_text.h"
#include "platform/ui/push_button.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QStyle>

#include <algorithm>

namespace {

// A local static is made on first use, so a presenter can be installed even while other static
// objects are being initialized. It starts empty, which means no presenter.
MessagePresenter& Presenter()
{
    static MessagePresenter thePresenter;
    return thePresenter;
}

// A box of text with the buttons of a style; the answer is the button's id.
class cMessageDialog : public cDialogBox {
public:
    // The base class is constructed before myButtons, so the size cannot use that member and the
    // style is translated a second time for it.
    cMessageDialog(std::string_view theText, std::string_view theCaption, uint16_t theStyle)
        : cDialogBox(nullptr, theCaption, Size(theText, GetMessageBoxButtons(theStyle).myCount)), myButtons(GetMessageBoxButtons(theStyle))
    {
        constexpr int kMargin = 12;
        constexpr int kIcon = 32;
        cRect theClient = GetClientRect();
        int theTextLeft = kMargin;
        // With an icon the text starts at 12 + 32 + 12 = 56, without one at 12.
        if (QStyle::StandardPixmap theIcon; IconOf(theStyle, theIcon)) {
            auto* theLabel = new QLabel(cViewPeer::ClientOf(this));
            theLabel->setPixmap(QApplication::style()->standardIcon(theIcon).pixmap(kIcon, kIcon));
            theLabel->setGeometry(kMargin, kMargin, kIcon, kIcon);
            theTextLeft += kIcon + kMargin;
        }
        new cDrawText(this, cRect(theTextLeft, kMargin, theClient.GetWidth() - kMargin, theClient.GetHeight() - kMargin - kButtonHeight - kMargin),
                      theText, 0xFFFF, SS_NOPREFIX_STYLE);
        // Centres the row: two buttons take 2 * 80 + 8 = 168 pixels, so in a client 300 wide the
        // first starts at 66. There is one gap fewer than there are buttons.
        int theRowWidth = myButtons.myCount * kButtonWidth + (myButtons.myCount - 1) * kGap;
        int theX = (theClient.GetWidth() - theRowWidth) / 2;
        int theY = theClient.GetHeight() - kMargin - kButtonHeight;
        for (int i = 0; i < myButtons.myCount; ++i) {
            int theId = myButtons.myIds[i];
            new cPushButton(this, cRect(theX, theY, theX + kButtonWidth, theY + kButtonHeight), GetMessageBoxButtonLabel(theId),
                            static_cast<uint16_t>(theId), theId == myButtons.myDefault);
            theX += kButtonWidth + kGap;
        }
    }

    // Only the ids of this box's own buttons end it. Other commands are reported as handled and
    // have no effect.
    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override
    {
        (void)theArgument;
        (void)theWord;
        if (IsAnswer(theCommand))
            EndDialog(theCommand);
        return 1;
    }

    int HandleKey(uint16_t theKey, uint16_t theRepeat, uint16_t theFlags) override
    {
        // Escape is Cancel when the box has one, and OK in a box with OK alone.
        if (theKey == VK_ESCAPE) {
            // A box with neither Cancel nor a lone OK, such as Yes/No, stays open. The key still
            // counts as handled, so the base class does not see it.
            if (IsAnswer(IDCANCEL))
                EndDialog(IDCANCEL);
            else if (myButtons.myCount == 1 && myButtons.myIds[0] == IDOK)
                EndDialog(IDOK);
            return 1;
        }
        return cDialogBox::HandleKey(theKey, theRepeat, theFlags);
    }

protected:
    // Closing the window follows the Escape rule, so a Yes/No box cannot be closed without
    // choosing a button.
    void OnCloseRequest() override { HandleKey(VK_ESCAPE, 1, 0); }
    // The default button has the focus, so Enter and Space both give it.
    cControl* GetInitialFocus() override { return GetDefaultButton(); }

private:
    static constexpr int kButtonWidth = 80;
    static constexpr int kButtonHeight = 24;
    static constexpr int kGap = 8;
    static constexpr uint32_t SS_NOPREFIX_STYLE = 0x80;

    // Wraps the text at 360 pixels and adds 12 * 3 + 32 = 68 for margins and icon, whether or not
    // an icon shows. Three buttons need at least 3 * 88 + 24 = 288, and no box is narrower than
    // 200. The 12 and 32 repeat kMargin and kIcon of the constructor and must change with them.
    static cRect Size(std::string_view theText, int theButtonCount)
    {
        QFontMetrics theMetrics(QApplication::font());
        QRect theBounds = theMetrics.boundingRect(QRect(0, 0, 360, 2000), Qt::TextWordWrap, ToQtText(theText));
        int theWidth = std::max({theBounds.width() + 12 * 3 + 32, theButtonCount * (kButtonWidth + kGap) + 24, 200});
        int theHeight = std::max(theBounds.height(), 32) + 12 * 3 + kButtonHeight + 4;
        return cRect(kDefaultPosition, kDefaultPosition, kDefaultPosition + theWidth, kDefaultPosition + theHeight);
    }

    // theIcon is written only when the result is true.
    static bool IconOf(uint16_t theStyle, QStyle::StandardPixmap& theIcon)
    {
        switch (theStyle & MB_ICONMASK) {
        case MB_ICONHAND: theIcon = QStyle::SP_MessageBoxCritical; return true;
        case MB_ICONQUESTION: theIcon = QStyle::SP_MessageBoxQuestion; return true;
        case MB_ICONEXCLAMATION: theIcon = QStyle::SP_MessageBoxWarning; return true;
        case MB_ICONASTERISK: theIcon = QStyle::SP_MessageBoxInformation; return true;
        default: return false;
        }
    }

    bool IsAnswer(int theId) const
    {
        for (int i = 0; i < myButtons.myCount; ++i)
            if (myButtons.myIds[i] == theId)
                return true;
        return false;
    }

    cMessageBoxButtons myButtons;
};

}   // namespace

cMessageBoxButtons GetMessageBoxButtons(uint16_t theStyle)
{
    cMessageBoxButtons theButtons;
    // Appends in display order. myIds has room for three, so a style with more buttons needs a
    // larger array first.
    auto theSet = [&](std::initializer_list<int> theIds) {
        for (int theId : theIds)
            theButtons.myIds[theButtons.myCount++] = theId;
    };
    switch (theStyle & MB_TYPEMASK) {
    case MB_OKCANCEL: theSet({IDOK, IDCANCEL}); break;
    case MB_ABORTRETRYIGNORE: theSet({IDABORT, IDRETRY, IDIGNORE}); break;
    case MB_YESNOCANCEL: theSet({IDYES, IDNO, IDCANCEL}); break;
    case MB_YESNO: theSet({IDYES, IDNO}); break;
    case MB_RETRYCANCEL: theSet({IDRETRY, IDCANCEL}); break;
    // Covers MB_OK and any type value not listed, so a box has at least one button to answer with.
    default: theSet({IDOK}); break;
    }
    int theDefault = (theStyle & MB_DEFMASK) == MB_DEFBUTTON3 ? 2 : (theStyle & MB_DEFMASK) == MB_DEFBUTTON2 ? 1 : 0;
    // A default beyond the last button falls back to the first: MB_YESNO with MB_DEFBUTTON2 gives
    // IDNO, but with MB_DEFBUTTON3 it gives IDYES.
    theButtons.myDefault = theButtons.myIds[theDefault < theButtons.myCount ? theDefault : 0];
    return theButtons;
}

// The views point at string literals, so they stay valid for good. An unknown id gives an empty
// label.
std::string_view GetMessageBoxButtonLabel(int theId)
{
    switch (theId) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDABORT: return "&Abort";
    case IDRETRY: return "&Retry";
    case IDIGNORE: return "&Ignore";
    case IDYES: return "&Yes";
    case IDNO: return "&No";
    default: return "";
    }
}

void SetMessagePresenter(MessagePresenter thePresenter)
{
    Presenter() = std::move(thePresenter);
}

// The presenter is asked before the application is checked, so it also answers in programs that
// have none.
int ShowMessage(std::string_view theText, std::string_view theCaption, uint16_t theStyle)
{
    if (Presenter())
        return Presenter()(theText, theCaption, theStyle);
    if (!cApplication::GetCurrent())
        return GetMessageBoxButtons(theStyle).myDefault;
    cMessageDialog theBox(theText, theCaption, theStyle);
    return theBox.RunModal();
}

int MessageBox(std::string_view theText, std::string_view theCaption, uint16_t theStyle)
{
    return ShowMessage(theText, theCaption, theStyle);
}

void MessageBeep(uint16_t theKind)
{
    (void)theKind;
    // Without a Qt application there is nothing to beep with, and the call does nothing.
    if (QApplication::instance())
        QApplication::beep();
}
