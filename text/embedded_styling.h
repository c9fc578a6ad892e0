#pragma once
// The styling of a run that stands for one embedded object: the object's element id in a document
// body (or its place in a scrap's element list), and the viewer that shows it, which is neither
// stored nor compared.
//
// Stored record: object index (16).

#include "text/styling.h"

class zDecompressor;

class zEmbeddedStyling : public zStyling {
    OV_CLASS(zEmbeddedStyling, zStyling)

    zEmbeddedStyling() = default;
    explicit zEmbeddedStyling(zDecompressor& theSource);

    uint16_t GetKind() const override { return EmbeddedKind; }
    int32_t GetStyleId() const override { return -1; }
    void Linearize(zLinearizer& theLinearizer) const override;
    bool EqualBase(const zStyling& theOther) const override;

    void SetObjectIndex(uint16_t theIndex) { myObjectIndex = theIndex; }
    uint16_t GetObjectIndex() const { return myObjectIndex; }
    void SetObjectRef(void* theViewer) { myObjectRef = theViewer; }
    void* GetObjectRef() const { return myObjectRef; }

private:
    uint16_t myObjectIndex = 0;
    void* myObjectRef = nullptr;
};
