#pragma once
// A picture push button: its face is one frame of a bitmap holding five frames side by side
// (each 62 x 46 in the toolbar's bitmaps): normal, pressed, disabled, focused and checked. The
// frame for a state comes from GetFrame, which subclasses may change; the bitmap can be replaced.

#include "platform/ui/push_button.h"

#include <memory>

class QImage;

class cPictureButton : public cPushButton {
    OV_CLASS(cPictureButton, cPushButton)

    static constexpr uint16_t kFrameCount = 5;
    enum Frame : uint16_t { Normal = 0, Pressed = 1, Disabled = 2, Focused = 3, Checked = 4 };
    // State bits given to GetFrame.
    enum State : uint16_t { IsPressed = 0x1, IsDisabled = 0x2, HasTheFocus = 0x4, IsCheckedState = 0x8 };

    cPictureButton(cView* theParent, const cRect& theRect, uint16_t theBitmapId, uint16_t theId);
    explicit cPictureButton(const cTemplateItem& theItem);

    // A bitmap resource (an error when missing); 0 shows the label instead.
    void SetBitmap(uint16_t theBitmapId);
    uint16_t GetBitmap() const { return myBitmapId; }
    void SetChecked(bool theIsChecked);
    bool IsChecked() const { return myIsChecked; }

    // The frame to show for theState (State bits).
    virtual uint16_t GetFrame(uint16_t theState);
    // The frame shown now.
    uint16_t GetShownFrame() const { return myShownFrame; }
    // Shows the frame for the button's state now.
    void UpdateFace();
    void Enable(int theState = 1) override { cPushButton::Enable(theState); UpdateFace(); }

protected:
    void OnSetFocus(uint16_t theLostFocusHandle) override { (void)theLostFocusHandle; UpdateFace(); }
    void OnKillFocus() override { UpdateFace(); }

private:
    uint16_t myBitmapId = 0;
    // The bitmap, decoded once: every change of state (each enabling by a command pass) shows
    // another frame of it.
    std::shared_ptr<const QImage> myFrames;
    uint16_t myShownFrame = Normal;
    bool myIsFaceShown = false;
    bool myIsChecked = false;
};
