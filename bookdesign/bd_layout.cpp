/*
 * Keeps a layout's elements as one owned chain and finds children in it by nesting level alone.
 * AppendElement maintains the chain and its end pointer, and the cursor moves only forward, so
 * FirstChild is called right after the parent was passed and NextChild continues from there.
 */
#include "bookdesign/bd_layout.h"

#include "bookdesign/consistency.h"
#include "platform/core/string.h"

zBDLayout::~zBDLayout()
{
    myFirst.reset();
    myLast = nullptr;
}

uint16_t zBDLayout::CountElements() const
{
    uint16_t count = 0;
    for (const zBDElem* e = myFirst.get(); e; e = e->GetNext())
        ++count;
    return count;
}

void zBDLayout::AppendElement(std::unique_ptr<zBDElem> theElement)
{
    if (!CheckConsistency(theElement != nullptr, "elem != NULL", "bdelem", __LINE__))
        return;
    zBDElem* added = theElement.get();
    // Drops any followers the element brought along; otherwise myLast would not be the end of the
    // chain.
    added->NextLink().reset();
    if (myLast)
        myLast->NextLink() = std::move(theElement);
    else
        myFirst = std::move(theElement);
    myLast = added;
}

// theTarget must be another layout: appending to this one would lengthen the list being walked
// without end.
void zBDLayout::CopyElements(zBDLayout& theTarget) const
{
    for (const zBDElem* e = myFirst.get(); e; e = e->GetNext()) {
        auto copy = std::make_unique<zBDElem>();
        zBDElem::CopyElement(*e, *copy);
        theTarget.AppendElement(std::move(copy));
    }
}

cString& zBDLayout::AsText(int theIndent, cString& theText) const
{
    for (const zBDElem* e = myFirst.get(); e; e = e->GetNext())
        e->AsText(theIndent, theText) += "\n";
    return theText;
}

zBDElem* zBDElemCursor::Next()
{
    zBDElem* current = myCurrent;
    if (current)
        myCurrent = current->GetNext();
    return current;
}

zBDElem* zBDElemCursor::NthElement(uint32_t theCount)
{
    zBDElem* passed = nullptr;
    for (uint32_t i = 0; i <= theCount; ++i) {
        passed = Next();
        if (!passed)
            return nullptr;
    }
    return passed;
}

zBDElem* zBDElemCursor::FirstChild(uint8_t theLevel, uint32_t& theIndex)
{
    theIndex = 0;
    for (const zBDElem* e = myLayout->GetFirstElement(); e && e != myCurrent; e = e->GetNext())
        ++theIndex;
    while (zBDElem* element = Next()) {
        // This element has already been passed when null is returned.
        if (element->GetLevel() <= theLevel)
            return nullptr;
        if (element->GetLevel() == theLevel + 1)
            return element;
        // Deeper elements are skipped but counted, so theIndex stays a position in the whole
        // layout.
        ++theIndex;
    }
    return nullptr;
}

zBDElem* zBDElemCursor::NextChild(uint8_t theLevel)
{
    while (myCurrent) {
        // Looks before it steps, so the cursor stays on the element that ends the children and
        // further calls give null again. With levels 1, 2, 1, 0 ahead, NextChild(0) returns the
        // first, then the third, then null.
        if (myCurrent->GetLevel() <= theLevel)
            return nullptr;
        zBDElem* element = Next();
        if (element->GetLevel() == theLevel + 1)
            return element;
    }
    return nullptr;
}
