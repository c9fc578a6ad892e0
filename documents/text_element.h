#pragma once
// zTextElement: the element whose content is a plain text (Windows-1252, CR line ends).

#include "documents/bob_element.h"

#include <memory>

class zTextElement : public zBOBElement {
    OV_CLASS(zTextElement, zBOBElement)

    static constexpr uint16_t kClassID = 1130;
    using zBOBElement::zBOBElement;
    zTextElement(zTextElement& theSource) : zBOBElement(theSource) {}

    uint16_t GetClassID() const override { return kClassID; }
    std::unique_ptr<zGenericElement2> Clone() override { return std::make_unique<zTextElement>(*this); }
    uint16_t GetDefaultViewerType() const override { return 386; }
};
