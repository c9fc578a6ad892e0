#pragma once
// A picture dropped down under a control: a popup window showing a bitmap resource at its own
// size, its left edge on the control's, just below it. A click outside it or Escape closes it.
// The picture has no controls of its own; the target given is the handler its commands go to.
// One is shown at a time: showing another closes the one before.

#include "platform/core/rect.h"
#include "platform/ui/forward.h"

#include <cstdint>

class cPicturePopup {
public:
    // Shows theBitmapId (an error when it is missing or unreadable) under theAnchor.
    static void Show(const cView& theAnchor, uint16_t theBitmapId, cBureaucrat* theTarget);
    static bool IsShown();
    // The shown popup's bitmap, its rectangle on the screen and its target (0, empty, null when
    // none is shown).
    static uint16_t GetShownBitmap();
    static cRect GetShownRect();
    static cBureaucrat* GetTarget();
    static void Close();
};
