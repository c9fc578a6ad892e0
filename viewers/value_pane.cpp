/*
 * Lets the user edit a viewer's value in place while the viewer is editable. The editable state is
 * asked anew for each filtered message and focus query, but the read-only setting, text limit,
 * colours and font are set once, on construction. Two paths mark the viewer changed: the key
 * press, and the edit notice, which also covers text that changes without a key.
 */
#include "viewers/value_pane.h"

#include "viewers/design_keys_p.h"
#include "viewers/view.h"

zValuePane::zValuePane(cView* theParent, const cRect& theRect, uint16_t theId, zVWView& theViewer, uint32_t theStyle)
    : cEditControl(theParent, theRect, theId, {}, kDefaultLimit, theStyle), myViewer(&theViewer)
{
    SetOwner(&theViewer);
    uint32_t theLimit = kDefaultLimit;
    theViewer.GetULongOrDefault(zBDKey(zViewerKeys::kVALUELIMITPROP), theLimit, kDefaultLimit);
    SetTextLimit(theLimit);
    myLook = ApplyTextPaneLook(*this, theViewer, zViewerKeys::kVALUEBACKGROUNDCOLOR, zViewerKeys::kVALUECOLOR,
                               zViewerKeys::kFONTFAMILY);
    SetFrame((theStyle & WS_BORDER) != 0);
    if (!theViewer.IsEditable())
        SetReadOnly(true);
}

int zValuePane::FilterMessage(const cWindowMessage& theMessage)
{
    const bool isEditable = myViewer->IsEditable();
    switch (theMessage.myId) {
    case WM_KEYDOWN:
        if (!isEditable || !HasFocus())
            return 1;
        // The mark is set before the field has handled the key, so keys that leave the text as it
        // is count too, Escape excepted.
        if (theMessage.myWParam != VK_ESCAPE)
            myViewer->SetChanged(true);
        return 0;
    case WM_LBUTTONDOWN:
        SelectViewerByClick(*myViewer, theMessage);
        // The click goes to the viewer's selection in both cases; 0 then lets an editable field
        // handle it as well.
        return isEditable ? 0 : 1;
    case WM_LBUTTONDBLCLK:
        return isEditable ? 0 : 1;
    default:
        return cEditControl::FilterMessage(theMessage);
    }
}

intptr_t zValuePane::HandleMessage(uint16_t theMessage, uint16_t theWParam, intptr_t theLParam, uint16_t theWord)
{
    // Enter that the field leaves alone reaches the viewer's keys only when the design asks.
    if (theMessage == WM_KEYDOWN && theWParam == VK_RETURN) {
        uint32_t theStyle = 0;
        myViewer->GetULong(zBDKey(zViewerKeys::kTEXTVALUESTYLE), theStyle);
        if (!(theStyle & kEnterToViewer))
            return 0;
    }
    return cEditControl::HandleMessage(theMessage, theWParam, theLParam, theWord);
}

int zValuePane::Notify(uint16_t theCode, Change theChange)
{
    NoteTextPaneNotice(*myViewer, theCode);
    return cEditControl::Notify(theCode, theChange);
}

bool zValuePane::IsFocusStop() const
{
    return myViewer->IsEditable() && cEditControl::IsFocusStop();
}
