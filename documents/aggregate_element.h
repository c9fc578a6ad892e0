#pragma once
// The elements whose content is a list of other elements of the same body: zObjectsElement (the
// base that answers HasChildList), zAggregateElement (a list of child ids kept in memory and
// written as the content, 16 bits an id) and zMetafileAggregateElement (a picture, child 0, with
// extra children after it).
//
// Stored form of an aggregate after the zBOBElement part: child count (16). The ids themselves
// are the content.

#include "documents/bob_element.h"

#include <cstdint>
#include <memory>
#include <vector>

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
