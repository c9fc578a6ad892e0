#pragma once
// What the value and name panes share: their colours and font from the viewer's design. Private
// to viewers/.

#include "platform/ui/colors.h"

#include <cstdint>

class cEditControl;
struct cWindowMessage;
class zVWView;

// The colours of a text pane, as colour values, with whether the design gave each.
struct zTextPaneLook {
    COLORREF myBackground = 0x01000008;   // palette index 8 until the design says otherwise
    COLORREF myText = 0;
    bool myHasBackground = false;
    bool myHasText = false;
};

// theOwnKey on the viewer's own element, else the inherited theInheritedKey, through the colour
// table; false when neither is there (or the viewer layer has no colour table).
bool LookupPaneColor(zVWView& theViewer, uint16_t theOwnKey, uint16_t theInheritedKey, COLORREF& theColor);

// Reads the colours (theBackgroundKey else BACKGROUNDCOLOR, theTextKey else FORGROUNDCOLOR) and
// the font of theFontKey (size 12 unless the design says otherwise), and gives them to thePane.
zTextPaneLook ApplyTextPaneLook(cEditControl& thePane, zVWView& theViewer, uint16_t theBackgroundKey,
                                uint16_t theTextKey, uint16_t theFontKey);

// A click on a text pane (a WM_LBUTTONDOWN) selects its viewer once the viewer is laid out.
void SelectViewerByClick(zVWView& theViewer, const cWindowMessage& theMessage);
// The edit notice (12) of a text pane marks an editable viewer changed.
void NoteTextPaneNotice(zVWView& theViewer, uint16_t theCode);
