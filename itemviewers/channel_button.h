#pragma once
// zVWLinkChannelButton (type 435): a channel of the channel changer. It is a link attribute viewer
// drawn as a three-state button face; pressing it and letting go over it makes its target the
// current channel: the changer's port shows the target and an arrow right of the button marks it.
// The port is the item viewer of the design element that ITEMVIEWPORT names, looked up anew
// whenever it is needed, since showing an item there replaces the port's viewer.

#include "itemviewers/link_attribute_viewer.h"
#include "platform/ui/mouse_action.h"
#include "viewers/link_pane.h"

#include <cstdint>
#include <memory>

class cBitmap;
class zChannelChangerArrowPane;
class zChannelChangerLinkPane;
class zVWChannelChanger;
class zVWItem;

class zVWLinkChannelButton : public zVWLinkAttrib {
    OV_CLASS(zVWLinkChannelButton, zVWLinkAttrib)

    static constexpr uint16_t kViewerType = 435;
    static constexpr uint16_t ID_CMD_ACTIVATE = 8659;
    // The channel shown now, and the mouse held down on the button.
    static constexpr uint32_t kSelectedState = VW_SELECTED_STATE, kPressedState = 0x400000;
    static constexpr const char* kDefaultFirstChannel = "Orvane Central";

    using zVWLinkAttrib::zVWLinkAttrib;
    ~zVWLinkChannelButton() override;

    static void RegisterClass();

    void ConstructPane() override;
    // The link's layout; then the port search and, while no channel is chosen, the first channel's
    // activation, posted.
    void Update() override;
    // 8659: the posted first-channel activation.
    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
    // A press starts the mouse tracking.
    int SelectByClick(zVWView* theTarget, zVWView* theSource, cPoint theFirst, cPoint theSecond, uint16_t theFlags,
                      int* theSelect) override;
    // A channel stays chosen until another is.
    void DeselectAll() override {}

    // The item viewer the target is shown in; null without ITEMVIEWPORT or such a viewer.
    virtual zVWItem* GetItemViewPort() const;
    // Makes the target the current channel (nothing when it is already, or there is no port or
    // target). A port that cannot show it puts the previous channel back.
    void Activate();
    // Takes the channel away: no longer chosen, no arrow.
    void ClearChoice();
    bool IsPressed() const { return IsState(kPressedState); }
    // Shows the button pressed or not.
    void SetPressed(bool thePressed);
    bool IsActivationPending() const { return myIsActivationPending; }

    class zChannelChangerLinkPane* GetChannelPane() const;
    // The changer at the top of the button's tree; null when the button stands elsewhere.
    zVWChannelChanger* GetChanger() const;

private:
    // Posts the first-channel activation when no channel is chosen and this button is the one
    // [Preferences] FirstChannel names.
    void CheckFirstChannel();
    // Moves the icon to the right of the face, and the title to its left when it stood after the
    // icon.
    void PlaceIconAtTheRight(zChannelChangerLinkPane& thePane);
    void PlaceArrow();

    bool myIsActivationPending = false;
};

// The button's pane: its face (three frames of one bitmap), the icon with its silhouette, the
// link text and the arrow pane while the button is the current channel.
class zChannelChangerLinkPane : public zLinkPane {
    OV_CLASS(zChannelChangerLinkPane, zLinkPane)

    static constexpr uint16_t kFaceBitmap = 8596, kIconMaskBitmap = 8608;
    static constexpr int32_t kFrameCount = 3;

    zChannelChangerLinkPane(cView* theEnclosure, zVWLinkChannelButton& theButton, const cPaneGeometry& theGeometry);
    ~zChannelChangerLinkPane() override;

    zVWLinkChannelButton& GetButton() const { return *myButton; }
    int32_t GetFaceWidth() const;
    int32_t GetFaceHeight() const;
    // 0 raised, 1 pressed, 2 chosen.
    int32_t GetFaceFrame() const;
    zChannelChangerArrowPane* GetArrowPane() const { return myArrowPane.get(); }
    // Destroys the arrow pane held before.
    void SetArrowPane(std::unique_ptr<zChannelChangerArrowPane> theArrow);

    void Draw(cDeviceContext& theDC, const cRect& theUpdateRect) override;
    int OnDoubleClick(const cPoint&, uint16_t) override { return 1; }
    int TakeFocus() override { return 0; }

protected:
    void OnKillFocus() override {}

private:
    zVWLinkChannelButton* myButton;
    std::unique_ptr<cBitmap> myFace;
    std::unique_ptr<cBitmap> myIconMask;
    std::unique_ptr<zChannelChangerArrowPane> myArrowPane;
};

// Follows a press on a channel button: pressed while the pointer is over it, the channel chosen
// when the button goes up over it. The capture goes with the button-up and with its loss.
class zChannelChangerMouseAction : public cMouseAction {
    OV_CLASS(zChannelChangerMouseAction, cMouseAction)

    zChannelChangerMouseAction(cPane& thePane, zVWLinkChannelButton& theButton)
        : cMouseAction(thePane), myButton(&theButton) {}

    void Start() override;
    void Cancel() override;
    void MouseMoved(int32_t theX, int32_t theY) override;
    void ButtonReleased(int32_t theX, int32_t theY) override;

private:
    bool IsOver(int32_t theX, int32_t theY) const;

    zVWLinkChannelButton* myButton;
};
