/*
 * Gives the keyboard focus back to the view that lost it to the button, then runs the ordinary
 * press.
 */
#include "viewers/viewer_push_button.h"

#include "platform/ui/application.h"

void zPushButton::Press()
{
    if (mySavedFocus != 0) {
        cView* theSaved = cView::FromHandle(mySavedFocus);
        cApplication* theApplication = cApplication::GetCurrent();
        cView* theMain = theApplication ? theApplication->GetMainWindow() : nullptr;
        if (theSaved && theMain && (theSaved == theMain || theMain->IsChild(theSaved))) {
            theSaved->SetFocus();
            // Forgotten once used, so that one loss of focus is made good once.
            mySavedFocus = 0;
        }
    }
    cPushButton::Press();
}
