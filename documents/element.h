#pragma once
// zElement: an element with an identity inside its body: the 16-bit element id, the aux word (the
// element's named-style number) and the flag byte through which the body tracks it.
//
// Stored form: class id (16), aux word (16), element id (16).

#include "documents/generic_element.h"

#include <cstdint>
#include <memory>

class zElement : public zGenericElement2 {
    OV_CLASS(zElement, zGenericElement2)

    static constexpr uint16_t kClassID = 1127;
    enum Flags : uint8_t { kWritten = 0x01, kDetached = 0x02, kChanged = 0x04 };
    // Ids up to this are chosen by callers; automatic ids start above it.
    static constexpr uint16_t kLastChosenID = 32767;

    // Detached and changed, id 0.
    zElement() = default;
    // Claims theRequestedID in the body (0: the next automatic id); changed, attached. The element
    // is not yet in the body's lists: make elements in a body with CreateIn.
    zElement(zDocumentSecondary& theBody, uint16_t theRequestedID);
    // The fields after the class id; detached, unchanged.
    explicit zElement(zDecompressor& theSource);
    // The aux word; id 0, detached and changed.
    zElement(const zElement& theSource);
    zElement& operator=(const zElement&) = delete;
    ~zElement() override = default;

    // A new element of class T made inside theBody and listed there; answers it (the body owns it).
    template <class T>
    static T* CreateIn(zDocumentSecondary& theBody, uint16_t theRequestedID = 0)
    {
        auto theElement = std::make_unique<T>(theBody, theRequestedID);
        T* theResult = theElement.get();
        InsertIntoBody(theBody, std::move(theElement));
        return theResult;
    }

    uint32_t GetSize() const override { return 9; }
    uint16_t GetClassID() const override { return kClassID; }
    void Linearize(zLinearizer& theLinearizer) override;
    std::unique_ptr<zGenericElement2> Clone() override { return std::make_unique<zElement>(*this); }

    uint16_t GetElementID() const override { return myElementID; }
    uint16_t GetAuxWord() const override { return myAuxWord; }
    // Stores the word and marks the element changed.
    uint16_t SetAuxWord(uint16_t theWord) override;
    // Index 0 the element id, 1 the aux word.
    void* GetFieldAddress(uint16_t theIndex) override;
    // Index 1 sets the aux word; other indexes change nothing.
    int32_t SetField(uint16_t theIndex, int32_t theValue) override;

    // The body's bookkeeping.
    void SetElementID(uint16_t theID) { myElementID = theID; }
    uint8_t GetFlags() const { return myFlags; }
    bool HasFlag(uint8_t theFlag) const { return (myFlags & theFlag) != 0; }
    void SetFlag(uint8_t theFlag, bool theOn) { myFlags = theOn ? uint8_t(myFlags | theFlag) : uint8_t(myFlags & ~theFlag); }
    bool IsDetached() const { return HasFlag(kDetached); }
    bool IsLink() const;

private:
    static void InsertIntoBody(zDocumentSecondary& theBody, std::unique_ptr<zElement> theElement);

    uint16_t myAuxWord = 0;
    uint16_t myElementID = 0;
    uint8_t myFlags = kChanged | kDetached;
};
