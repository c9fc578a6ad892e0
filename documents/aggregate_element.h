#pragma once
// zAggregateElement: a list of child ids kept in memory and written as the element's content,
// 16 bits an id.
//
// Stored form of an aggregate after the zBOBElement part: child count (16). The ids themselves
// are the content.

#include "documents/objects_element.h"

#include <cstdint>
#include <memory>
#include <vector>

class zAggregateElement : public zObjectsElement {
    OV_CLASS(zAggregateElement, zObjectsElement)

    static constexpr uint16_t kClassID = 1132;
    static constexpr uint16_t kInitialRoom = 24;

    // An empty, loaded list.
    zAggregateElement();
    zAggregateElement(zDocumentSecondary& theBody, uint16_t theRequestedID);
    // The child count only; the list stays empty and not loaded until the element is attached.
    explicit zAggregateElement(zDecompressor& theSource);
    zAggregateElement(zAggregateElement& theSource);

    uint32_t GetSize() const override { return 37; }
    uint16_t GetClassID() const override { return kClassID; }
    void Linearize(zLinearizer& theLinearizer) override;
    uint16_t GetDefaultViewerType() const override { return 384; }
    std::unique_ptr<zGenericElement2> Clone() override { return std::make_unique<zAggregateElement>(*this); }

    // Loads the child list from the stored content when it is not loaded.
    void AttachToBody(zDocumentSecondary* theBody) override;
    // The clipboard record: the stored form, then the children in memory as its content.
    void LinearizeWithContent(zLinearizer& theLinearizer) override;
    // Reads the children that follow the stored form in a clipboard record.
    void ReadContent(zDecompressor& theSource) override;
    uint16_t GetChildCount() const override { return myChildCount; }
    uint16_t GetChild(uint16_t theIndex) const override;
    void WriteChildren(zLinearizer& theLinearizer) const override;
    // Replaces the list with child-count ids; raises the program's error when theSource holds
    // fewer.
    void ReadChildren(zDecompressor& theSource) override;

    bool AddChild(uint16_t theID);
    void SetChild(uint16_t theIndex, uint16_t theID);
    bool InsertChild(uint16_t theID, uint16_t theIndex);
    void RemoveChild(uint16_t theID);
    void RemoveChildAt(uint16_t theIndex);
    bool IsLoaded() const { return myLoaded; }

protected:
    // Entries are 32 bits: the child id in the low word, 0 in the high word.
    std::vector<uint32_t>& GetEntries() { return myChildren; }
    void SetChildCount(uint16_t theCount) { myChildCount = theCount; }

private:
    bool myLoaded = true;
    uint16_t myChildCount = 0;
    std::vector<uint32_t> myChildren;
};
