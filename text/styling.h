#pragma once
// A styling says how characters or a paragraph look, or stands for an embedded object. Stylings
// are shared: every run points to one and counts itself in its reference count; the viewer's
// styling set deletes one whose count has fallen to 0 after a change. The table index is the
// number the linear form gave the styling when it was last written.

#include "platform/core/object.h"

#include <cstdint>

class zLinearizer;

class zStyling : public cObject {
    OV_CLASS(zStyling, cObject)

    enum Kind : uint16_t { BasedKind = 0, EmbeddedKind = 1, ParagraphKind = 2, TextKind = 3 };

    zStyling() = default;
    // A copy starts uncounted and unnumbered.
    zStyling(const zStyling&) : zStyling() {}
    zStyling& operator=(const zStyling&) { return *this; }

    // The root's hash is the address; stylings are found by value, so all hash alike.
    uint32_t Hash() const override { return 0; }
    bool IsEqual(const cObject& theOther) const override;

    virtual uint16_t GetKind() const = 0;
    virtual int32_t GetStyleId() const = 0;
    virtual zStyling* GetBaseRaw() const { return nullptr; }
    // Drops the reference on the base, for a set that deletes a base and its dependents together.
    virtual void DetachBase() {}
    virtual void Linearize(zLinearizer& theLinearizer) const = 0;
    virtual bool IsValid() const { return true; }
    // The equality the runs and the sets use: by kind and object for embedded stylings, by style
    // and base for anonymous based ones, by resolved values for text and paragraph stylings.
    virtual bool EqualBase(const zStyling& theOther) const = 0;
    bool operator==(const zStyling& theOther) const { return EqualBase(theOther); }
    bool operator!=(const zStyling& theOther) const { return !EqualBase(theOther); }

    void AddRef() { ++myRefCount; }
    void Release() { --myRefCount; }
    int32_t GetRefCount() const { return myRefCount; }
    void SetTableIndex(uint16_t theIndex) { myTableIndex = theIndex; }
    uint16_t GetTableIndex() const { return myTableIndex; }

private:
    int32_t myRefCount = 0;
    uint16_t myTableIndex = 0;
};
