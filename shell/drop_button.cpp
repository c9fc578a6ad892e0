/*
 * Lets the pane around a picture button take what is dragged onto the button. While DragOver or
 * Drop is forwarded, a file-wide pointer names the button, so the pane's handler can ask
 * GetCurrent which one was hit. On construction the button also tries to enter itself by its id in
 * the command list, and its destructor takes that entry out again.
 */
#include "shell/drop_button.h"

#include "platform/ui/pane.h"
#include "platform/ui/picture_popup.h"
#include "shell/cmd_list.h"

#include <memory>

namespace {

zDropButton* theCurrentDropButton = nullptr;

// Sets the current drop button for the length of one forwarded call.
class cCurrentButton {
public:
    // The earlier button is put back at the end, also after an exception, so forwarded calls may
    // nest.
    explicit cCurrentButton(zDropButton* theButton) : myPrevious(theCurrentDropButton) { theCurrentDropButton = theButton; }
    ~cCurrentButton() { theCurrentDropButton = myPrevious; }
    cCurrentButton(const cCurrentButton&) = delete;
    cCurrentButton& operator=(const cCurrentButton&) = delete;

private:
    zDropButton* myPrevious;
};

}   // namespace

zDropButton::zDropButton(const cTemplateItem& theItem) : cPictureButton(theItem)
{
    EnterInCommandList();
}

zDropButton::zDropButton(cView* theParent, const cRect& theRect, uint16_t theBitmapId, uint16_t theId)
    : cPictureButton(theParent, theRect, theBitmapId, theId)
{
    EnterInCommandList();
}

// Another button with the same id may hold the entry, so it is removed only when it names this
// one.
zDropButton::~zDropButton()
{
    // The list's entry names this button; it must not outlive it.
    if (zCmdList* theList = zCmdList::Get())
        if (zCommandID* theEntry = theList->Find(GetId(), zCommandID::Control); theEntry && theEntry->GetElement() == this)
            theList->Remove(theEntry, true);
}

void zDropButton::EnterInCommandList()
{
    zCmdList* theList = zCmdList::Get();
    if (!theList)
        return;
    // If Register returns false, theEntry still owns the object and deletes it on return.
    auto theEntry = std::make_unique<zCommandID>(GetId(), zCommandID::Control, this);
    if (theList->Register(theEntry.get()))
        theEntry.release();   // the list owns it now
}

zDropButton* zDropButton::GetCurrent()
{
    return theCurrentDropButton;
}

cPane* zDropButton::EnclosingPane() const
{
    // Null for a parent that is no pane; the drag calls then answer 0.
    return dynamic_cast<cPane*>(GetParent());
}

int zDropButton::DragOver(const cPoint& thePoint, cDragDrop& theDrag)
{
    cPane* thePane = EnclosingPane();
    if (!thePane)
        return 0;
    cCurrentButton theCurrent(this);
    return thePane->DragOver(thePoint, theDrag);
}

int zDropButton::Drop(const cPoint& thePoint, cDragDrop& theDrag)
{
    cPane* thePane = EnclosingPane();
    if (!thePane)
        return 0;
    cCurrentButton theCurrent(this);
    return thePane->Drop(thePoint, theDrag);
}

void zDropButton::DropDown(uint16_t thePictureId, cBureaucrat* theTarget)
{
    cPicturePopup::Show(*this, thePictureId, theTarget);
}
