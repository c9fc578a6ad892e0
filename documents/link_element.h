#pragma once
// zLinkElement: the element of a body that points at another item, with a copy of what is needed
// to draw and price the link without opening its target: the target's title as the link text,
// its icon and, for documents, its surcharge. A body keeps its links in its own record
// (ListOfzLinkElement), apart from its other elements.
//
// Stored form: class id 1128 (16), aux word (16), element id (16), target zOID (two 32-bit
// values), surcharge (16), icon id (16), link text (16-bit length, characters).

#include "platform/core/dyn_string.h"
#include "items/oid.h"
#include "items/pointer_list.h"
#include "documents/element.h"

#include <cstdint>
#include <memory>
#include <string_view>

class zLinkElement : public zElement {
    OV_CLASS(zLinkElement, zElement)

    static constexpr uint16_t kClassID = 1128;
    static constexpr uint16_t kViewerType = 380;
    // What a link to an item that is not in the store shows.
    static constexpr uint16_t kMissingIcon = 11379;
    static constexpr std::string_view kMissingTitle = "Title Not Available";

    zLinkElement() = default;
    zLinkElement(zDocumentSecondary& theBody, uint16_t theRequestedID) : zElement(theBody, theRequestedID) {}
    // A detached link to theTarget, filled from the item when it is in the store.
    explicit zLinkElement(const zOID& theTarget);
    explicit zLinkElement(zDecompressor& theSource);
    zLinkElement(const zLinkElement& theSource);

    uint32_t GetSize() const override { return 39; }
    uint16_t GetClassID() const override { return kClassID; }
    void Linearize(zLinearizer& theLinearizer) override;
    std::unique_ptr<zGenericElement2> Clone() override { return std::make_unique<zLinkElement>(*this); }
    uint16_t GetDefaultViewerType() const override { return kViewerType; }
    virtual bool IsLinkValid() const { return true; }

    void SetTargetzOID(const zOID& theTarget);
    void SetTargetIconID(uint16_t theIcon);
    void SetLinkText(std::string_view theText);
    void SetTargetSurcharge(int16_t theSurcharge);
    const zOID* GetTargetzOID() const { return &myTarget; }
    uint16_t GetTargetIconID() const { return myIconID; }
    const cDynString* GetLinkText() const { return &myText; }
    int16_t GetTargetSurcharge() const { return mySurcharge; }

private:
    zOID myTarget;
    int16_t mySurcharge = 0;
    uint16_t myIconID = 0;
    cDynString myText;
};

// The links of a body, owned: deleting the list deletes them. Linearized as a 16-bit count, then
// each link's stored form.
class ListOfzLinkElement : public zPointerListOf<zLinkElement> {
    OV_CLASS(ListOfzLinkElement, zPointerList)
    using zPointerListOf::zPointerListOf;

    uint32_t GetElementSize() const override { return 39; }
    // Takes theLink out of the list without deleting it; false when it is not listed.
    std::unique_ptr<zLinkElement> Remove(const zLinkElement& theLink);

protected:
    // Each link is read as the stored form written it, class id first: anything else there is a
    // damaged record.
    std::unique_ptr<cObject> ReadElement(zDecompressor& theSource) override;
    void WriteElement(zLinearizer& theTarget, const cObject& theElement) const override;
};

class IterOfzLinkElement : public zPointerListIterator {
    OV_CLASS(IterOfzLinkElement, zPointerListIterator)
    using zPointerListIterator::zPointerListIterator;

    zLinkElement* GetCurrentLink() const { return static_cast<zLinkElement*>(GetCurrent()); }
};
