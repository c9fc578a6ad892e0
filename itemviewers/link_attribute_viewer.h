#pragma once
// zVWLinkAttrib: a link whose target the design gives, by a ZOIDPROP id or, when ZOIDPROP is bound
// to an item attribute of the link type, by that attribute of the viewed item. It has no registry
// entry of its own: the link element factory makes it for an element that names no link element,
// and the channel button is built on it.

#include "viewers/link_viewer.h"

#include <cstdint>

class zVWLinkAttrib : public zVWLink {
    OV_CLASS(zVWLinkAttrib, zVWLink)

    static constexpr const char* kNotAvailableText = "Title Not Available";

    using zVWLink::zVWLink;
    ~zVWLinkAttrib() override;

    // Target, icon and text from the design, the link attribute or the target, then the link's
    // pane.
    void ConstructPane() override;

    const zOID* GetTargetzOID() const override { return &myTarget; }
    uint16_t GetTargetIconID() const override { return myIconID; }
    cDynString GetLinkText() const override { return myText; }
    void SetTargetzOID(const zOID& theTarget) override { myTarget = theTarget; }
    void SetTargetIconID(uint16_t theIcon) override { myIconID = theIcon; }
    void SetLinkText(std::string_view theText) override { myText = cDynString(theText); }
    uint16_t GetExtraValue() const override { return myExtra; }
    void SetExtraValue(uint16_t theValue) override { myExtra = theValue; }

protected:
    // The target, icon and text steps of the pane's construction, without the pane.
    void TakeLinkFromDesign();

private:
    zOID myTarget;
    uint16_t myIconID = 0;
    uint16_t myExtra = 0;
    cDynString myText;
};
