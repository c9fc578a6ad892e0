#pragma once
// A toolbar picture button that is also a drop target: drags that reach it go on to the toolbar
// around it, which decides by the button. It enters itself in the command list under its own
// command, so that the command's state enables and disables it.

#include "platform/ui/drop_target.h"
#include "platform/ui/picture_button.h"

class zDropButton : public cPictureButton, public cDropTarget {
    OV_CLASS(zDropButton, cPictureButton)

    explicit zDropButton(const cTemplateItem& theItem);
    zDropButton(cView* theParent, const cRect& theRect, uint16_t theBitmapId, uint16_t theId);
    ~zDropButton() override;

    // Shows another five-frame bitmap of the program's resources in place of the current one.
    void SetBitmapFrom(uint16_t theBitmapId) { SetBitmap(theBitmapId); }
    // Drops down a picture of the program's resources under the button, its commands going to
    // theTarget; a click outside it or Escape closes it.
    void DropDown(uint16_t thePictureId, cBureaucrat* theTarget);

    // Forwarded to the enclosing pane with this button as the current drop button; refused when
    // no pane encloses it.
    int DragOver(const cPoint& thePoint, cDragDrop& theDrag) override;
    int Drop(const cPoint& thePoint, cDragDrop& theDrag) override;

    // The button that forwards a drag now; null outside a forwarded call.
    static zDropButton* GetCurrent();

private:
    void EnterInCommandList();
    cPane* EnclosingPane() const;
};
