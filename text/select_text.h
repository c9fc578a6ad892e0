#pragma once
// zSelectText: the tracker of a selection drag in a text panorama. It lives from the press to the
// release; the end that follows the mouse moves, the anchor stays where the drag began, and the
// caret stays hidden while it lives.

#include "platform/ui/mouse_action.h"
#include "text/position.h"

class zTextPanorama;

class zSelectText : public cMouseAction {
    OV_CLASS(zSelectText, cMouseAction)

    zSelectText(cPane& thePane, const zPosition& theCurrentEnd, const zPosition& theAnchor, uint16_t theMode);
    ~zSelectText() override;

    void Start() override;
    void Cancel() override;
    void MouseMoved(int32_t theX, int32_t theY) override;
    void ButtonReleased(int32_t theX, int32_t theY) override;

    // The tracker's pane when it is a text panorama, else null.
    zTextPanorama* GetTextPanorama() const;
    void Track(int32_t theX, int32_t theY);
    void ApplySelection();

    uint16_t GetSelectMode() const { return mySelectMode; }
    const zPosition& GetCurrentEnd() const { return myCurrentEnd; }
    const zPosition& GetAnchor() const { return myAnchor; }

private:
    uint16_t mySelectMode;
    zPosition myCurrentEnd;
    zPosition myAnchor;
};
