#pragma once
// zMetafileElement: the element whose content is a picture in the program's metafile form.

#include "documents/bob_element.h"

#include <memory>

class cFileSpec;

class zMetafileElement : public zBOBElement {
    OV_CLASS(zMetafileElement, zBOBElement)

    static constexpr uint16_t kClassID = 1134;
    using zBOBElement::zBOBElement;
    zMetafileElement(zMetafileElement& theSource) : zBOBElement(theSource) {}

    uint16_t GetClassID() const override { return kClassID; }
    std::unique_ptr<zGenericElement2> Clone() override { return std::make_unique<zMetafileElement>(*this); }
    uint16_t GetDefaultViewerType() const override { return 389; }
    // Copies the file into the content stream; false when it does not open.
    bool ImportFile(const cFileSpec& thePath);
};
