#include "platform/frame/window_presenter_p.h"

#include "platform/frame/error_message.h"
#include "platform/frame/message_box.h"
#include "platform/ui/dialog_box.h"
#include "platform/ui/push_button.h"
#include "platform/ui/static_text.h"
#include "platform/ui/win_constants.h"

#include <algorithm>

namespace {

constexpr int32_t kWidth = 380;
constexpr int32_t kMargin = 16;
constexpr int32_t kButtonWidth = 96;
constexpr int32_t kButtonHeight = 26;
constexpr int32_t kButtonGap = 8;
constexpr int32_t kLineHeight = 16;
constexpr int32_t kCharsPerLine = 52;
constexpr uint16_t kTextId = 0xFFFE;
// Posted to the dialog by itself: once its run has begun, the box's focused button takes the focus
// (the run gives it to the first button when it starts).
constexpr uint16_t kTakeFocusMessage = WM_USER + 0x120;

// Enough lines for the text: its line breaks, and long lines wrapping.
int32_t TextLines(std::string_view theText)
{
    int32_t lines = 0;
    size_t start = 0;
    for (;;) {
        const size_t end = theText.find('\n', start);
        const size_t length = (end == std::string_view::npos ? theText.size() : end) - start;
        lines += 1 + int32_t(length / kCharsPerLine);
        if (end == std::string_view::npos)
            return lines;
        start = end + 1;
    }
}

} // namespace

// The dialog of one running box: its buttons give their ids to the box, as does a posted command.
class cMessageBoxDialog : public cDialogBox {
    OV_CLASS(cMessageBoxDialog, cDialogBox)

    cMessageBoxDialog(cMessageBox& theBox, int32_t theHeight)
        : cDialogBox(theBox.GetOwner(), theBox.GetTitle().View(), cRect(0, 0, kWidth, theHeight)), myBox(theBox)
    {
        const cDynString text = theBox.GetText();
        const int32_t textHeight = TextLines(text.View()) * kLineHeight;
        myText = new cStaticText(this, cRect(kMargin, kMargin, kWidth - kMargin, kMargin + textHeight), text.View(), kTextId);
        const int32_t count = int32_t(theBox.GetButtonCount());
        int32_t left = kWidth - kMargin - count * kButtonWidth - (count - 1) * kButtonGap;
        const int32_t top = theHeight - kMargin - kButtonHeight;
        for (size_t i = 0; i < theBox.GetButtonCount(); ++i) {
            const cMessageBox::Button& button = theBox.GetButton(i);
            auto* push = new cPushButton(this, cRect(left, top, left + kButtonWidth, top + kButtonHeight),
                                         button.myLabel.View(), button.myId, i == theBox.GetFocusButton());
            myButtons.push_back(push);
            left += kButtonWidth + kButtonGap;
        }
        Refresh();
        PostMessage(kTakeFocusMessage);
    }

    cMessageBox& GetBox() const { return myBox; }

    // Title, text, labels, enabling and the focus as the box has them now.
    void Refresh()
    {
        SetTitle(myBox.GetTitle().View());
        myText->SetText(myBox.GetText().View());
        for (size_t i = 0; i < myButtons.size() && i < myBox.GetButtonCount(); ++i) {
            const cMessageBox::Button& button = myBox.GetButton(i);
            myButtons[i]->SetLabel(button.myLabel.View());
            myButtons[i]->Enable(button.myIsEnabled ? 1 : 0);
        }
        FocusButton();
    }

    void FocusButton()
    {
        if (myBox.GetFocusButton() >= myButtons.size())
            return;
        SetDefaultButton(myBox.GetButton(myBox.GetFocusButton()).myId);
        myButtons[myBox.GetFocusButton()]->SetFocus();
    }

    // Every command goes to the box, whose own handling (a subclass's first) ends it.
    int HandleCommand(uint16_t theCommand, cObject*, uint16_t) override
    {
        myBox.HandleCommand(theCommand);
        return 1;
    }

    intptr_t HandleMessage(uint16_t theMessage, uint16_t theWParam, intptr_t theLParam, uint16_t theWord) override
    {
        if (theMessage == WM_POSTEDCOMMAND) {
            myBox.HandleCommand(theWParam);
            return 0;
        }
        if (theMessage == kTakeFocusMessage) {
            FocusButton();
            return 0;
        }
        return cDialogBox::HandleMessage(theMessage, theWParam, theLParam, theWord);
    }

private:
    cMessageBox& myBox;
    cStaticText* myText = nullptr;              // owned by the dialog as its child
    std::vector<cPushButton*> myButtons;        // the same
};

void cWindowPresenter::ShowNotice(const cErrorMessage& theNotice)
{
    cMessageBox box(nullptr, theNotice.GetTitle().View(), theNotice.GetText().View());
    box.Run();
}

uint16_t cWindowPresenter::RunMessageBox(cMessageBox& theBox)
{
    const int32_t height = kMargin + TextLines(theBox.GetText().View()) * kLineHeight + kMargin + kButtonHeight + kMargin;
    cMessageBoxDialog dialog(theBox, height);
    theBox.SetWindowHandle(dialog.GetHandle());
    myDialogs.push_back(&dialog);
    int code = 0;
    try {
        code = dialog.RunModal();
    } catch (...) {
        myDialogs.erase(std::find(myDialogs.begin(), myDialogs.end(), &dialog));
        throw;
    }
    myDialogs.erase(std::find(myDialogs.begin(), myDialogs.end(), &dialog));
    if (theBox.IsEnded())
        return theBox.GetAnswer();
    // The loop ended without an answer (the application quits): as if the user had not chosen.
    return code > 0 ? uint16_t(code) : theBox.GetDefaultAnswer();
}

cMessageBoxDialog* cWindowPresenter::FindDialog(const cMessageBox& theBox) const
{
    for (cMessageBoxDialog* dialog : myDialogs)
        if (&dialog->GetBox() == &theBox)
            return dialog;
    return nullptr;
}

void cWindowPresenter::MessageBoxChanged(cMessageBox& theBox)
{
    if (cMessageBoxDialog* dialog = FindDialog(theBox))
        dialog->Refresh();
}

void cWindowPresenter::MessageBoxEnded(cMessageBox& theBox)
{
    if (cMessageBoxDialog* dialog = FindDialog(theBox))
        dialog->EndDialog(theBox.GetAnswer());
}
