/*
 * Wraps one message box that holds the title, text and buttons, and forwards the dialog calls to
 * it. A notice goes to the shared presenter from its constructor and is taken down in its
 * destructor. A dialog skips the presenter and is run through Run, after its parameters are set.
 */
#include "platform/frame/error_message.h"

#include "platform/core/resource_templates.h"
#include "platform/frame/message_box.h"
#include "platform/frame/notice_presenter.h"
#include "platform/frame/notice_texts.h"

namespace {

// The box of a code's notice: the message-box template numbered as the code gives the title and
// the buttons when there is one; the text is always the notice's.
std::unique_ptr<cMessageBox> MakeBox(uint16_t theCode)
{
    std::unique_ptr<cMessageBox> box;
    if (cMessageBoxTemplate::Find(theCode))
        box = std::make_unique<cMessageBox>(nullptr, theCode);
    else
        box = std::make_unique<cMessageBox>(nullptr, cNoticeTexts::kTitle, "");
    box->SetText(cNoticeTexts::GetText(theCode));
    return box;
}

} // namespace

cErrorMessage::cErrorMessage(uint16_t theCode, Form theForm)
    : myCode(theCode), myForm(theForm), myBox(MakeBox(theCode))
{
    if (myForm == Form::Notice) {
        // The box is already built here, so the presenter can read title and text from this
        // object.
        myIsShown = true;
        cNoticePresenter::Get().ShowNotice(*this);
    }
}

cErrorMessage::cErrorMessage(std::string_view theText, std::string_view theTitle)
    : myForm(Form::Notice), myBox(std::make_unique<cMessageBox>(nullptr, theTitle, theText))
{
    myIsShown = true;
    cNoticePresenter::Get().ShowNotice(*this);
}

// Only what went to the presenter is taken down. The box outlives this body, so the presenter can
// still use it during the call.
cErrorMessage::~cErrorMessage()
{
    if (myIsShown)
        cNoticePresenter::Get().TakeDownNotice(*this);
}

const cDynString& cErrorMessage::GetTitle() const
{
    return myBox->GetTitle();
}

cDynString cErrorMessage::GetText() const
{
    return myBox->GetText();
}

void cErrorMessage::SetParameter(uint16_t theNumber, std::string_view theValue)
{
    myBox->SetArgument(theNumber, theValue);
}

uint16_t cErrorMessage::Run()
{
    return myBox->Run();
}

uint16_t cErrorMessage::HandleCommand(uint16_t theCommand)
{
    return myBox->HandleCommand(theCommand);
}

uint16_t cErrorMessage::GetWindowHandle() const
{
    return myBox->GetWindowHandle();
}
