#pragma once
// zTextAggregateElement: the element whose content is a styled text in the text engine's linear
// form. It names two other elements of its body: the plain text element it took the place of
// and the aggregate that holds the text's embedded objects.
//
// Stored form after the zBOBElement part: text element id (16), objects element id (16).

#include "documents/bob_element.h"

#include <cstdint>
#include <memory>

class zTextAggregateElement : public zBOBElement {
    OV_CLASS(zTextAggregateElement, zBOBElement)

    static constexpr uint16_t kClassID = 1133;
    static constexpr uint16_t kViewerType = 430;

    zTextAggregateElement() = default;
    zTextAggregateElement(zDocumentSecondary& theBody, uint16_t theRequestedID) : zBOBElement(theBody, theRequestedID) {}
    explicit zTextAggregateElement(zDecompressor& theSource);
    zTextAggregateElement(zTextAggregateElement& theSource);

    uint32_t GetSize() const override { return 33; }
    uint16_t GetClassID() const override { return kClassID; }
    void Linearize(zLinearizer& theLinearizer) override;
    std::unique_ptr<zGenericElement2> Clone() override { return std::make_unique<zTextAggregateElement>(*this); }
    uint16_t GetDefaultViewerType() const override { return kViewerType; }
    // The two ids that are not 0: the objects element first.
    uint16_t GetChildCount() const override;
    uint16_t GetChild(uint16_t theIndex) const override;

    uint16_t GetTextElementId() const { return myTextElementId; }
    void SetTextElement(const zGenericElement2& theElement) { myTextElementId = theElement.GetElementID(); }
    uint16_t GetObjectsElementId() const { return myObjectsElementId; }
    void SetObjectsElement(const zGenericElement2& theElement) { myObjectsElementId = theElement.GetElementID(); }
    // Takes the place of the body's text element named by the text element id, which keeps its
    // content under a fresh id that the text element id then names; false (nothing changed) when
    // the body holds no such text element. theSelf is this element, detached, handed to the body.
    static bool TakePlaceOfTextElement(std::unique_ptr<zTextAggregateElement>& theSelf, zDocumentSecondary& theBody);
    bool IsValid() const { return true; }

private:
    uint16_t myTextElementId = 0;
    uint16_t myObjectsElementId = 0;
};
