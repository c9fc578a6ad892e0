#pragma once
// zMetafileAggregateElement: a picture (child 0, a metafile element of the same body) with extra
// children after it.

#include "documents/aggregate_element.h"

#include <cstdint>
#include <memory>

class zMetafileAggregateElement : public zAggregateElement {
    OV_CLASS(zMetafileAggregateElement, zAggregateElement)

    static constexpr uint16_t kClassID = 1135;

    zMetafileAggregateElement() = default;
    // Also makes a metafile element in the body as child 0.
    zMetafileAggregateElement(zDocumentSecondary& theBody, uint16_t theRequestedID);
    explicit zMetafileAggregateElement(zDecompressor& theSource) : zAggregateElement(theSource) {}
    zMetafileAggregateElement(zMetafileAggregateElement& theSource) : zAggregateElement(theSource) {}

    uint16_t GetClassID() const override { return kClassID; }
    uint16_t GetDefaultViewerType() const override { return 389; }
    std::unique_ptr<zGenericElement2> Clone() override { return std::make_unique<zMetafileAggregateElement>(*this); }

    uint16_t GetPicture() const { return GetChild(0); }
    uint16_t GetExtraChildCount() const { return GetChildCount() == 0 ? 0 : uint16_t(GetChildCount() - 1); }
    uint16_t GetExtraChild(uint16_t theIndex) const;
    void SetExtraChild(uint16_t theIndex, uint16_t theID);
    uint16_t TakeExtraChild(uint16_t theIndex);
};
