#pragma once
// zAttributeManager: one attribute that a search form offers: the label its row shows, the
// attribute it searches and the widget manager of its value entry (owned; a copy gets a clone).
// ListOfzAttributeManager owns its elements. zAidRecord: a named attribute id, as the design
// tools list the attributes a form may offer.
//
// Stored forms: attribute manager: label (16-bit length and bytes; at most 255 are kept),
// attribute id (16), widget kind code (16), the widget manager's own part. Aid record: name,
// attribute id (16).

#include "items/pointer_list.h"
#include "platform/core/dyn_string.h"
#include "platform/core/object.h"
#include "query/widget_manager.h"
#include "store/forward.h"

#include <cstdint>
#include <memory>
#include <string_view>

class zAttributeManager : public cObject {
    OV_CLASS(zAttributeManager, cObject)

    static constexpr uint32_t kMaxLabel = 255;
    static constexpr uint16_t kDefaultAttribute = 11;   // Keywords

    // "Keywords", attribute 11, a text entry.
    zAttributeManager();
    zAttributeManager(std::string_view theLabel, uint16_t theAttribute, std::unique_ptr<zWidgetManager> theWidget);
    zAttributeManager(const zAttributeManager& theOther);
    zAttributeManager& operator=(const zAttributeManager& theOther);
    ~zAttributeManager() override;

    void Write(zLinearizer& theLinearizer) const;
    // Reads over this manager's values. A widget kind code that names no kind is not this
    // program's data: the reader cannot tell where the next element begins, so it is refused.
    void Read(zDecompressor& theSource);

    const cDynString& GetLabel() const { return myLabel; }
    void SetLabel(std::string_view theLabel);
    uint16_t GetAttributeID() const { return myAttributeID; }
    void SetAttributeID(uint16_t theID) { myAttributeID = theID; }
    zWidgetManager& GetWidgetManager() const { return *myWidgetManager; }
    void SetWidgetManager(std::unique_ptr<zWidgetManager> theWidget);
    // The attribute part of this row's comparisons: the id in decimal and a blank.
    std::string GetAttributePart() const;

private:
    cDynString myLabel;
    uint16_t myAttributeID = kDefaultAttribute;
    std::unique_ptr<zWidgetManager> myWidgetManager;
};

class ListOfzAttributeManager : public zPointerListOf<zAttributeManager> {
    OV_CLASS(ListOfzAttributeManager, zPointerList)
    using zPointerListOf::zPointerListOf;

protected:
    std::unique_ptr<cObject> ReadElement(zDecompressor& theSource) override;
    void WriteElement(zLinearizer& theTarget, const cObject& theElement) const override;
};

class zAidRecord : public cObject {
    OV_CLASS(zAidRecord, cObject)

    static constexpr uint16_t kMaxAttribute = 260;

    zAidRecord() = default;
    zAidRecord(std::string_view theName, uint16_t theAttribute) : myName(theName), myAttributeID(theAttribute) {}
    explicit zAidRecord(zDecompressor& theSource) { Read(theSource); }

    void Write(zLinearizer& theLinearizer) const;
    void Read(zDecompressor& theSource);
    // A name, and an attribute that the item model has (at most 260).
    bool IsValid() const { return !myName.IsEmpty() && myAttributeID <= kMaxAttribute; }

    const cDynString& GetName() const { return myName; }
    uint16_t GetAttributeID() const { return myAttributeID; }

private:
    cDynString myName;
    uint16_t myAttributeID = 0;
};
