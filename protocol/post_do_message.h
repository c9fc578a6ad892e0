#pragma once
// zPostDoMessage: a message box for the service, shown later from the message loop rather than in
// the middle of reading a message. While one such box is open, later ones are dropped, so a
// chatty service cannot stack boxes. A run that nobody watches installs a sink, and the boxes go
// there instead of waiting on the screen for an answer that never comes.

#include "platform/core/dyn_string.h"
#include "platform/ui/postable.h"

#include <functional>
#include <string_view>

class zPostDoMessage : public cPostable {
    OV_CLASS(zPostDoMessage, cPostable)

    zPostDoMessage(std::string_view theCaption, std::string_view theText);

    // Hands a box to the running application; nothing without one (a program without windows).
    static void Post(std::string_view theCaption, std::string_view theText);
    static bool IsShowing();
    using Sink = std::function<void(std::string_view theCaption, std::string_view theText)>;
    // An empty sink shows the boxes again.
    static void SetSink(Sink theSink);

    int Run() override;

    const cDynString& GetCaption() const { return myCaption; }
    const cDynString& GetText() const { return myText; }

private:
    cDynString myCaption;
    cDynString myText;
};
