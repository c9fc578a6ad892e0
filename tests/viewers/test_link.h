#pragma once
// A link viewer for tests, registered under a test type below type 456.

#include "tests/viewers/viewer_fixture.h"
#include "viewers/link_viewer.h"

inline constexpr uint16_t kTestLink = 486;

// A link viewer that keeps its link's fields itself: the target from the element's ZOIDPROP, the
// text from TITLE, and the stored icon id from ELEMENTID (a number key the design carries along).
class TestLink : public zVWLink {
    OV_CLASS(TestLink, zVWLink)
    using zVWLink::zVWLink;

    void ConstructPane() override
    {
        std::unique_ptr<zOID> target;
        if (GetzOID(zBDKey(kZOIDPROP), target) && target)
            myTarget = *target;
        std::unique_ptr<cDynString> text;
        if (GetString(zBDKey(kTITLE), text) && text)
            myText = *text;
        uint32_t icon = 0;
        if (GetULong(zBDKey(kELEMENTID), icon))
            myIcon = uint16_t(icon);
        BuildPane();
    }
    const zOID* GetTargetzOID() const override { return &myTarget; }
    int16_t GetTargetSurcharge() const override { return mySurcharge; }
    uint16_t GetTargetIconID() const override { return myIcon; }
    cDynString GetLinkText() const override { return myText; }
    void SetTargetzOID(const zOID& theTarget) override { myTarget = theTarget; }
    void SetTargetSurcharge(int16_t theSurcharge) override { mySurcharge = theSurcharge; }
    void SetTargetIconID(uint16_t theIcon) override { myIcon = theIcon; }
    void SetLinkText(std::string_view theText) override { myText = cDynString(theText); }

    zOID myTarget;
    int16_t mySurcharge = 0;
    uint16_t myIcon = 0;
    cDynString myText;
};

inline const TestViewerRegistration theTestLinkRegistration([] {
    zInspectorRegistry::Register("TestLink", kTestLink, &CreateViewer<TestLink>, zViewClassNode::OneElement,
                                 zVWLink::kViewerType, 0);
});

