/*
 * Shows a viewer's name in a frameless edit control that answers its mouse presses itself: a click
 * goes to the viewer's selection, and text notices go to the viewer before the base class.
 */
#include "viewers/name_pane.h"

#include "viewers/design_keys_p.h"
#include "viewers/view.h"

zNamePane::zNamePane(cView* theParent, const cRect& theRect, uint16_t theId, zVWView& theViewer)
    : cEditControl(theParent, theRect, theId), myViewer(&theViewer)
{
    SetOwner(&theViewer);
    myLook = ApplyTextPaneLook(*this, theViewer, zViewerKeys::kNAMEBACKGROUNDCOLOR, zViewerKeys::kNAMECOLOR,
                               zViewerKeys::kTITLEFONTFAMILY);
    SetFrame(false);
    SetReadOnly(true);
}

// An answer of 1 keeps the message from the edit field, 0 lets it through.
int zNamePane::FilterMessage(const cWindowMessage& theMessage)
{
    switch (theMessage.myId) {
    case WM_KEYDOWN:
        return myViewer->IsEditable() ? 0 : 1;
    case WM_LBUTTONDOWN:
        SelectViewerByClick(*myViewer, theMessage);
        return 1;
    case WM_LBUTTONDBLCLK:
        return 1;
    default:
        return cEditControl::FilterMessage(theMessage);
    }
}

int zNamePane::Notify(uint16_t theCode, Change theChange)
{
    NoteTextPaneNotice(*myViewer, theCode);
    return cEditControl::Notify(theCode, theChange);
}
