#pragma once
// zVWFlow: the viewer (type 384) of one named flow of a document's body: the body text, the side
// bar or a further flow. It is a galley whose subviewers are made from the body's elements, not
// from the design: a text element gets one plain-text viewer; an aggregate shows each child with
// the viewer its element asks for. A body without a root gets a root aggregate holding one empty
// text element, so that a new document can be typed into.

#include "itemviewers/galley_viewer.h"

#include <cstdint>
#include <memory>
#include <vector>

class zBDElem;
class zDocumentSecondary;
class zElement;

class zVWFlow : public zVWGalley {
    OV_CLASS(zVWFlow, zVWGalley)

    static constexpr uint16_t kViewerType = 384;

    using zVWGalley::zVWGalley;
    // The subviewers go first: they refer to the elements this viewer made for them.
    ~zVWFlow() override;

    static void RegisterClass();

    // Makes the subviewers from the body; the design index stays where it is, as the flow's own
    // element has no design children it uses.
    void BuildSubviewers(uint8_t theLevel, uint16_t* theIndex) override;
    std::unique_ptr<cPane> CreatePane(cView* theEnclosure, const cPaneGeometry& theGeometry) override;
    cPanorama* CreatePanorama(cScrollerPane& theFrame) override;

private:
    // The design element of one body element: the viewer type, one level below the flow, and its
    // ELEMENTID; it lives as long as this viewer.
    const zBDElem& NewFlowElement(uint16_t theViewerType, uint16_t theElementID);
    // A subviewer of theType for theElementID, when the registry has a factory for it.
    void AddElementViewer(uint16_t theViewerType, uint16_t theElementID);
    // Each child of theAggregate, in order, with the viewer its element asks for.
    void AddChildViewers(zDocumentSecondary& theBody, const zElement& theAggregate);

    std::vector<std::unique_ptr<zBDElem>> myFlowElements;
};
