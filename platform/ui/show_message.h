#pragma once
// Plain message boxes, through the notice presenter like the template boxes: ShowMessage shows
// the text and caption with the Windows style bits (buttons MB_OK .. MB_RETRYCANCEL, the icon, the default button) as a modal box on
// our loop and answers the id of the button pressed (IDOK 1, IDCANCEL 2, IDYES 6, IDNO 7).
// MessageBox is the same box for the calls that name it so. An installed presenter answers every
// box instead (programs without windows install one that logs); without a presenter and without a
// running application the default button is the answer and nothing shows.

#include <cstdint>
#include <functional>
#include <string_view>

int ShowMessage(std::string_view theText, std::string_view theCaption, uint16_t theStyle = 0);
int MessageBox(std::string_view theText, std::string_view theCaption, uint16_t theStyle = 0);
// A beep (MessageBeep(0)).
void MessageBeep(uint16_t theKind = 0);

// The buttons a style shows, left to right, as their answer ids; and the default one.
struct cMessageBoxButtons {
    int myIds[3] = {0, 0, 0};
    int myCount = 0;
    int myDefault = 0;
};
cMessageBoxButtons GetMessageBoxButtons(uint16_t theStyle);
// The labels of the answers: "OK", "Cancel", "&Yes", "&No", ...
std::string_view GetMessageBoxButtonLabel(int theId);

// Installing none (an empty function) brings the boxes back.
using MessagePresenter = std::function<int(std::string_view theText, std::string_view theCaption, uint16_t theStyle)>;
void SetMessagePresenter(MessagePresenter thePresenter);
