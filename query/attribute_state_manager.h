#pragma once
// zAttributeStateManager: what one filled-in search-term row held, so that a search can be shown
// again or refined: the row's attribute, the widget's state word and its value text. A results
// folder and the Find dialog keep a list of them (ListOfzAttributeStateManager, which owns them).
//
// Stored form: attribute id (16), state word (16), value text (16-bit length and bytes). A list
// is a 16-bit count and the elements.

#include "items/pointer_list.h"
#include "platform/core/dyn_string.h"
#include "platform/core/object.h"
#include "store/forward.h"

#include <cstdint>
#include <string_view>

class zAttributeStateManager : public cObject {
    OV_CLASS(zAttributeStateManager, cObject)

    zAttributeStateManager() = default;
    zAttributeStateManager(uint16_t theAttribute, uint16_t theState, std::string_view theValue)
        : myAttributeID(theAttribute), myState(theState), myValue(theValue) {}

    void Write(zLinearizer& theLinearizer) const;
    void Read(zDecompressor& theSource);

    uint16_t GetAttributeID() const { return myAttributeID; }
    void SetAttributeID(uint16_t theID) { myAttributeID = theID; }
    uint16_t GetState() const { return myState; }
    void SetState(uint16_t theState) { myState = theState; }
    const cDynString& GetValue() const { return myValue; }
    void SetValue(std::string_view theValue) { myValue = theValue; }
    bool operator==(const zAttributeStateManager& theOther) const
    {
        return myAttributeID == theOther.myAttributeID && myState == theOther.myState
               && myValue.View() == theOther.myValue.View();
    }

private:
    uint16_t myAttributeID = 0;
    uint16_t myState = 0;
    cDynString myValue;
};

class ListOfzAttributeStateManager : public zPointerListOf<zAttributeStateManager> {
    OV_CLASS(ListOfzAttributeStateManager, zPointerList)
    using zPointerListOf::zPointerListOf;

    // Replaces this list's elements with copies of theOther's.
    void CopyFrom(const ListOfzAttributeStateManager& theOther);

protected:
    std::unique_ptr<cObject> ReadElement(zDecompressor& theSource) override;
    void WriteElement(zLinearizer& theTarget, const cObject& theElement) const override;
};
