#include "shell/unattended_presenter.h"

#include "platform/ui/application.h"
#include "platform/ui/postable.h"
#include "protocol/connection_message.h"
#include "protocol/post_do_message.h"

namespace {

// Looks at the running connection dialog from the loop, after the dial-up's step that changed it
// has returned: the failure has set its status by then.
class cAnswerFailedDialUp : public cPostable {
public:
    cAnswerFailedDialUp(std::weak_ptr<bool> theAlive, bool& theIsPosted) : myAlive(std::move(theAlive)), myIsPosted(theIsPosted) {}
    int Run() override
    {
        if (myAlive.expired())
            return 1;
        myIsPosted = false;
        zConnectionMessage* theDialog = zConnectionMessage::GetRunning();
        if (theDialog && !theDialog->IsEnded() && theDialog->GetStatus() != zConnectionMessage::kRunning)
            theDialog->HandleCommand(zConnectionMessage::kButton);
        return 1;
    }

private:
    std::weak_ptr<bool> myAlive;
    bool& myIsPosted;
};

}   // namespace

zUnattendedPresenter::zUnattendedPresenter() : myBeneath(&cNoticePresenter::Get())
{
    cNoticePresenter::Install(this);
    zPostDoMessage::SetSink([this](std::string_view theCaption, std::string_view theText) {
        Keep(Record{Record::Kind::Notice, 0, cDynString(theCaption), cDynString(theText), 0});
    });
}

zUnattendedPresenter::~zUnattendedPresenter()
{
    *myAlive = false;
    zPostDoMessage::SetSink({});
    if (&cNoticePresenter::Get() == this)
        cNoticePresenter::Install(myBeneath);
}

uint16_t zUnattendedPresenter::RunMessageBox(cMessageBox& theBox)
{
    return myBeneath->RunMessageBox(theBox);
}

void zUnattendedPresenter::MessageBoxChanged(cMessageBox& theBox)
{
    myBeneath->MessageBoxChanged(theBox);
    // A failed dial-up relabels its button "Ok" and waits; the answer is given from the loop.
    if (myIsAnswerPosted || !dynamic_cast<zConnectionMessage*>(&theBox))
        return;
    if (cApplication* theApplication = cApplication::GetCurrent()) {
        myIsAnswerPosted = true;
        theApplication->PostLater(std::make_unique<cAnswerFailedDialUp>(myAlive, myIsAnswerPosted));
    }
}

void zUnattendedPresenter::MessageBoxEnded(cMessageBox& theBox)
{
    myBeneath->MessageBoxEnded(theBox);
}
