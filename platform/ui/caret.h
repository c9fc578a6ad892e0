#pragma once
// The caret: one for the program, a bar of a width and height in a pane, at a point of the pane's
// logical coordinates, shown over the pane's image (never drawn into it). Show and Hide nest as
// Windows' do: a caret hidden twice needs two shows.

#include "platform/core/object.h"
#include "platform/core/point.h"
#include "platform/ui/forward.h"

#include <cstdint>

class cCaret : public cObject {
    OV_CLASS(cCaret, cObject)

    // Makes the program's caret in thePane, hidden; a caret made before stops being shown.
    cCaret(cPane& thePane, int32_t theWidth, int32_t theHeight);
    ~cCaret() override;
    cCaret(const cCaret&) = delete;
    cCaret& operator=(const cCaret&) = delete;

    static cCaret* GetCurrent();   // null when there is none

    cPane* GetPane() const;        // null once the pane is gone
    int32_t GetWidth() const { return myWidth; }
    int32_t GetHeight() const { return myHeight; }
    cPoint GetPosition() const { return myPosition; }
    void MoveTo(const cPoint& thePoint);
    void Show();
    void Hide();
    bool IsShown() const { return myHideCount == 0 && GetCurrent() == this; }
    int GetHideCount() const { return myHideCount; }

private:
    void Refresh() const;

    uint16_t myPaneHandle;
    int32_t myWidth;
    int32_t myHeight;
    cPoint myPosition;
    int myHideCount = 1;   // made hidden
};

// Hides the caret while it lives (nothing when there is none).
class cCaretGuard {
public:
    explicit cCaretGuard(cCaret* theCaret);
    ~cCaretGuard();
    cCaretGuard(const cCaretGuard&) = delete;
    cCaretGuard& operator=(const cCaretGuard&) = delete;

private:
    cCaret* myCaret;
};
