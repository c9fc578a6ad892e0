/*
 * Holds what the name and value panes have in common. On construction a pane gets its colours and
 * font here; afterwards it passes on its clicks and notices, which become a selection or a changed
 * mark on the viewer.
 */
#include "viewers/text_pane_look_p.h"

#include "itemviewers/color_table.h"
#include "platform/ui/edit_control.h"
#include "platform/ui/font.h"
#include "platform/ui/window_message.h"
#include "viewers/design_keys_p.h"
#include "viewers/view.h"
#include "viewers/view_init.h"

bool LookupPaneColor(zVWView& theViewer, uint16_t theOwnKey, uint16_t theInheritedKey, COLORREF& theColor)
{
    const zColorTable* theTable = zViewInit::GetColorTable();
    uint8_t theIndex = 0;
    if (!theTable || !(theViewer.GetColor(zBDKey(theOwnKey), theIndex) ||
                       theViewer.GetInheritedColor(zBDKey(theInheritedKey), theIndex)))
        return false;
    // Written only on success, so a failed lookup leaves the caller's default: myBackground stays
    // 0x01000008 while myHasBackground is false and the pane is given kColorNone.
    theColor = theTable->GetColor(theIndex);
    return true;
}

zTextPaneLook ApplyTextPaneLook(cEditControl& thePane, zVWView& theViewer, uint16_t theBackgroundKey,
                                uint16_t theTextKey, uint16_t theFontKey)
{
    zTextPaneLook theLook;
    theLook.myHasBackground =
        LookupPaneColor(theViewer, theBackgroundKey, zViewerKeys::kBACKGROUNDCOLOR, theLook.myBackground);
    theLook.myHasText = LookupPaneColor(theViewer, theTextKey, zViewerKeys::kFORGROUNDCOLOR, theLook.myText);
    thePane.SetColors(theLook.myHasText ? theLook.myText : kColorNone,
                      theLook.myHasBackground ? theLook.myBackground : kColorNone);
    thePane.SetFont(theViewer.GetFont(0, 0, 12, theFontKey));
    return theLook;
}

void SelectViewerByClick(zVWView& theViewer, const cWindowMessage& theMessage)
{
    if (!theViewer.IsState(zVWView::VW_LAID_OUT_STATE))
        return;
    // The casts keep the sign of the coordinates: a low word of 0xFFFE is -2, not 65534.
    const cPoint thePoint(int16_t(theMessage.GetLowLParam()), int16_t(theMessage.GetHighLParam()));
    theViewer.SelectByClick(nullptr, nullptr, thePoint, thePoint, theMessage.myWParam, nullptr);
}

void NoteTextPaneNotice(zVWView& theViewer, uint16_t theCode)
{
    constexpr uint16_t kNotifyTextChanged = 12;
    if (theCode == kNotifyTextChanged && theViewer.IsEditable())
        theViewer.SetChanged(true);
}
