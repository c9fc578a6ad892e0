/*
 * Queues a message box on the running application and shows it when the queued object runs. Run
 * asks for the sink before it looks at the showing flag, so a sink receives boxes even while one
 * is open.
 */
#include "protocol/post_do_message.h"

#include "platform/ui/application.h"
#include "platform/ui/show_message.h"

#include <memory>

namespace {

bool theIsShowing = false;

zPostDoMessage::Sink& TheSink()
{
    static zPostDoMessage::Sink theSink;
    return theSink;
}

} // namespace

zPostDoMessage::zPostDoMessage(std::string_view theCaption, std::string_view theText)
    : myCaption(theCaption), myText(theText)
{
}

void zPostDoMessage::Post(std::string_view theCaption, std::string_view theText)
{
    if (cApplication* application = cApplication::GetCurrent())
        application->PostLater(std::make_unique<zPostDoMessage>(theCaption, theText));
}

bool zPostDoMessage::IsShowing() { return theIsShowing; }

void zPostDoMessage::SetSink(Sink theSink) { TheSink() = std::move(theSink); }

int zPostDoMessage::Run()
{
    if (const Sink& theSink = TheSink()) {
        theSink(myCaption.View(), myText.View());
        return 1;
    }
    if (theIsShowing)
        return 1;
    theIsShowing = true;
    // Clears the flag on every way out; left set after an exception, it would drop all later
    // boxes.
    struct cClear {
        ~cClear() { theIsShowing = false; }
    } clear;
    ShowMessage(myText.View(), myCaption.View(), 0);
    return 1;
}
