#pragma once
// zBDStyle: a named style of a book design: one style element under a style number, which other
// elements name through their STYLE key. ListOfzBDStyle holds a design's styles in order.

#include "bookdesign/bd_elem.h"
#include "platform/core/object.h"
#include "items/pointer_list.h"

#include <cstdint>
#include <memory>

class zBDStyle : public cObject {
    OV_CLASS(zBDStyle, cObject)

    explicit zBDStyle(uint16_t theStyleNumber = 0) { myElement.SetNumberWord(uint16_t(theStyleNumber | zBDElem::kStyleBit)); }

    uint16_t GetStyleNumber() const { return myElement.GetStyleNumber(); }
    void SetStyleNumber(uint16_t theNumber) { myElement.SetNumberWord(uint16_t(theNumber | zBDElem::kStyleBit)); }
    zBDElem& GetElement() { return myElement; }
    const zBDElem& GetElement() const { return myElement; }

private:
    zBDElem myElement;
};

// Linearized as a whole the list writes nothing per style and reads one empty style per element:
// the design item keeps its styles in its own stored form.
class ListOfzBDStyle : public zPointerListOf<zBDStyle> {
    OV_CLASS(ListOfzBDStyle, zPointerList)
    using zPointerListOf::zPointerListOf;

protected:
    std::unique_ptr<cObject> ReadElement(zDecompressor&) override { return std::make_unique<zBDStyle>(); }
    void WriteElement(zLinearizer&, const cObject&) const override {}
};

class IterOfzBDStyle : public zPointerListIterator {
    OV_CLASS(IterOfzBDStyle, zPointerListIterator)
    using zPointerListIterator::zPointerListIterator;
    zBDStyle* GetStyle() const { return static_cast<zBDStyle*>(GetCurrent()); }
};
