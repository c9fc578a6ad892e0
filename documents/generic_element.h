#pragma once
// zGenericElement2: the root of every element of a document body. It carries no data of its own
// (its stored form is the class id alone) and gives every element operation its default, so that
// the body and the viewers can treat any element alike.

#include "items/transferable.h"
#include "documents/forward.h"

#include <cstdint>
#include <memory>

class cStream;

class zGenericElement2 : public zTransferable {
    OV_CLASS(zGenericElement2, zTransferable)

    static constexpr uint16_t kClassID = 1125;
    // The class ids that elements use (1126 is used by none).
    static constexpr uint16_t kFirstElementClassID = 1125;
    static constexpr uint16_t kLastElementClassID = 1135;

    zGenericElement2() = default;
    explicit zGenericElement2(zDecompressor&) {}
    ~zGenericElement2() override = default;

    uint32_t GetSize() const override { return 4; }
    uint16_t GetClassID() const override { return kClassID; }

    virtual int ReservedQuery1() const { return 0; }
    virtual void AttachToBody(zDocumentSecondary* theBody) { (void)theBody; }
    virtual std::unique_ptr<zGenericElement2> Clone() { return nullptr; }
    // The stored form followed by the content bytes (the clipboard's element record).
    virtual void LinearizeWithContent(zLinearizer& theLinearizer) { Linearize(theLinearizer); }
    // Reads the content bytes that follow the stored form in a clipboard record.
    virtual void ReadContent(zDecompressor& theSource) { (void)theSource; }
    virtual uint16_t GetDefaultViewerType() const { return 0; }
    uint16_t GetElementType() const { return GetClassID(); }
    virtual uint16_t GetElementID() const { return 0; }
    virtual uint16_t GetAuxWord() const { return 0; }
    virtual uint16_t SetAuxWord(uint16_t theWord) { return theWord; }
    virtual int ReservedQuery2() const { return 0; }
    virtual uint16_t GetChildCount() const { return 0; }
    virtual uint16_t GetChild(uint16_t theIndex) const { (void)theIndex; return 0; }
    virtual void* GetFieldAddress(uint16_t theIndex) { (void)theIndex; return nullptr; }
    virtual int32_t SetField(uint16_t theIndex, int32_t theValue) { (void)theIndex; return theValue; }
    virtual uint32_t GetContentLength() { return 0; }
    virtual void WriteChildren(zLinearizer& theLinearizer) const { (void)theLinearizer; }
    virtual bool HasChildList() const { return false; }
    // Appends the content at theTarget's position, which becomes the element's position in part
    // thePart of the document.
    virtual void WriteContent(cStream& theTarget, uint16_t thePart) { (void)theTarget; (void)thePart; }
    virtual void ForgetContentStream() {}

    // Whether a class id is one of the element classes.
    static bool IsElementClassID(uint16_t theID) { return theID >= kFirstElementClassID && theID <= kLastElementClassID; }
};
