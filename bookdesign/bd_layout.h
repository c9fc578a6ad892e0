#pragma once
// zBDLayout: the viewer tree of a book design for one output device: a flat list of layout
// elements in pre-order, each with its nesting level, so that the children of an element of level
// n are the elements of level n + 1 that follow it up to the next one of level n or less. The
// layout owns its elements. zBDElemCursor walks one.

#include "bookdesign/bd_elem.h"
#include "platform/core/object.h"
#include "items/pointer_list.h"

#include <cstdint>
#include <memory>

class cString;

class zBDLayout : public cObject {
    OV_CLASS(zBDLayout, cObject)

    enum Device : uint16_t { eConsol = 1, ePrinter = 2 };

    zBDLayout() = default;
    zBDLayout(uint16_t theDevice, uint16_t theNumber) : myDevice(theDevice), myNumber(theNumber) {}
    ~zBDLayout() override;

    uint16_t GetDeviceType() const { return myDevice; }
    void SetDeviceType(uint16_t theDevice) { myDevice = theDevice; }
    uint16_t GetLayoutNumber() const { return myNumber; }
    void SetLayoutNumber(uint16_t theNumber) { myNumber = theNumber; }

    zBDElem* GetFirstElement() const { return myFirst.get(); }
    zBDElem* GetLastElement() const { return myLast; }
    uint16_t CountElements() const;
    // Links the element behind the last one.
    void AppendElement(std::unique_ptr<zBDElem> theElement);
    // Appends a copy of every element to theTarget.
    void CopyElements(zBDLayout& theTarget) const;
    // Each element's text and a newline, in order.
    cString& AsText(int theIndent, cString& theText) const;

private:
    std::unique_ptr<zBDElem> myFirst;
    zBDElem* myLast = nullptr;
    uint16_t myDevice = 0;
    uint16_t myNumber = 0;
};

// A position in a layout's flat element list, starting at its first element.
class zBDElemCursor {
public:
    explicit zBDElemCursor(const zBDLayout& theLayout) : myLayout(&theLayout), myCurrent(theLayout.GetFirstElement()) {}

    zBDElem* GetCurrent() const { return myCurrent; }
    // The current element (null at the end); moves to its successor.
    zBDElem* Next();
    // The element theCount places ahead (0: the current one), moving past it; null when the list
    // ends first.
    zBDElem* NthElement(uint32_t theCount);
    // From the element after a parent of theLevel: the first element of theLevel + 1, with its
    // index in the layout; null when an element of theLevel or lower comes first (theIndex then
    // holds the index reached).
    zBDElem* FirstChild(uint8_t theLevel, uint32_t& theIndex);
    // The next element of theLevel + 1; null at an element of theLevel or lower or at the end.
    zBDElem* NextChild(uint8_t theLevel);

private:
    const zBDLayout* myLayout;
    zBDElem* myCurrent;
};

class ListOfzBDLayout : public zPointerListOf<zBDLayout> {
    OV_CLASS(ListOfzBDLayout, zPointerList)
    using zPointerListOf::zPointerListOf;

protected:
    std::unique_ptr<cObject> ReadElement(zDecompressor&) override { return std::make_unique<zBDLayout>(); }
    void WriteElement(zLinearizer&, const cObject&) const override {}
};

class IterOfzBDLayout : public zPointerListIterator {
    OV_CLASS(IterOfzBDLayout, zPointerListIterator)
    using zPointerListIterator::zPointerListIterator;
    zBDLayout* GetLayout() const { return static_cast<zBDLayout*>(GetCurrent()); }
};
