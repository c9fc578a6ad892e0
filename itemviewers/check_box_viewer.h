#pragma once
// zVWCheckBox: a check box (type 390, CHECKBOX) labelled with TITLE whose state (STATE) can be
// bound to an item attribute; only an editable viewer lets the user change it. zPNCheckBox is its
// control, which keeps clicks and the space key from a read-only viewer's box.

#include "platform/ui/check_box.h"
#include "viewers/view.h"

class zVWCheckBox : public zVWView {
    OV_CLASS(zVWCheckBox, zVWView)

    static constexpr uint16_t kViewerType = 390;
    static constexpr uint16_t kSTATE = 292;

    using zVWView::zVWView;
    ~zVWCheckBox() override;

    static void RegisterClass();
    void ConstructPane() override;
    // STATE: 0 or 1; an indeterminate box leaves the attribute as it is.
    bool GetValueForKey(zBDKey theKey, uint16_t theAttribute, zAttributeValue& theValue) override;

    cCheckBox* GetCheckBox() const { return myBox; }

private:
    cCheckBox* myBox = nullptr;   // a child of the viewer's pane
};

class zPNCheckBox : public cCheckBox {
    OV_CLASS(zPNCheckBox, cCheckBox)

    zPNCheckBox(cView* theParent, const cRect& theRect, std::string_view theLabel, zVWView& theViewer, int theState);

    int FilterMessage(const cWindowMessage& theMessage) override;
    // A change of state marks the viewer changed.
    int Notify(uint16_t theCode, Change theChange = Change::Value) override;

private:
    zVWView* myViewer;
};
