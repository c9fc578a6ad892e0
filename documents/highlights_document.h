#pragma once
// zHighlightsDocument: a dynamic document shown with the built-in design 9 (class id 57); its
// body, zHighlightsDocumentSecondary (class id 58), is a plain document body under its own id.
// Both store the forms of their bases.

#include "documents/document.h"
#include "documents/document_secondary.h"

class zHighlightsDocument : public zDocument {
    OV_CLASS(zHighlightsDocument, zDocument)

    static constexpr uint16_t kClassID = 57;
    static constexpr uint16_t kIcon = 11364;
    // The built-in "Generic Highlights" design.
    static constexpr int32_t kDesign = 9;

    // Design 9, dynamic.
    zHighlightsDocument(uint16_t theItemType, uint16_t theCatalog);
    explicit zHighlightsDocument(zDecompressor& theSource) : zDocument(theSource) {}

    static zOID CreateNew(bool theMakeBody, uint16_t theItemType, uint16_t theCatalog);

    uint32_t GetSize() const override { return 90; }
    uint16_t GetIconID() const override { return kIcon; }
    bool IsValid() const override { return true; }
};

class zHighlightsDocumentSecondary : public zDocumentSecondary {
    OV_CLASS(zHighlightsDocumentSecondary, zDocumentSecondary)

    static constexpr uint16_t kClassID = 58;

    using zDocumentSecondary::zDocumentSecondary;

    static zOID CreateNew(const zOID& theDocument);

    uint32_t GetSize() const override { return 158; }
    uint16_t GetClassID() const override { return kClassID; }
};
