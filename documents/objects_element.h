#pragma once
// zObjectsElement: the base of the elements whose content is a list of other elements of the
// same body; the body writes that list itself, so these elements open no content stream.

#include "documents/bob_element.h"

class zObjectsElement : public zBOBElement {
    OV_CLASS(zObjectsElement, zBOBElement)

    static constexpr uint16_t kClassID = 1131;
    using zBOBElement::zBOBElement;
    zObjectsElement(zObjectsElement& theSource) : zBOBElement(theSource) {}

    uint16_t GetClassID() const override { return kClassID; }
    bool HasChildList() const override { return true; }
    void AttachToBody(zDocumentSecondary* theBody) override;
    virtual void ReadChildren(zDecompressor& theSource) { (void)theSource; }
    // The body's decompressor loaded with this element's stored content; null without a body.
    virtual zDecompressor* GetChildDecompressor();
};
