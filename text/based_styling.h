#pragma once
// A styling that may be based on another of its kind. A root has a named style's number and no
// base; a based styling names its root (holding a reference on it) and stores only what differs,
// every other attribute at its inherit marker; an anonymous root has neither (the viewers' default
// stylings).
//
// Stored record: one 16-bit word, the base's table index when there is a base, else the style id.

#include "text/styling.h"

#include <vector>

class zDecompressor;

class zBasedStyling : public zStyling {
    OV_CLASS(zBasedStyling, zStyling)

    explicit zBasedStyling(uint16_t theStyleId = 0, zBasedStyling* theBase = nullptr);
    zBasedStyling(const zBasedStyling& theOther);
    zBasedStyling& operator=(const zBasedStyling& theOther);
    ~zBasedStyling() override;
    // From a stream. Without theBased the word is the style id. With it the word numbers the base:
    // 0 is theDefaultBase, any other an earlier entry of theRead, which must be of theKind; a
    // number that names nothing of that kind is refused (the linear form's reading error).
    zBasedStyling(zDecompressor& theSource, const std::vector<zStyling*>& theRead, bool theBased, uint16_t theKind,
                  zBasedStyling* theDefaultBase);

    uint16_t GetKind() const override { return BasedKind; }
    int32_t GetStyleId() const override { return myStyleId; }
    zStyling* GetBaseRaw() const override { return myBase; }
    void DetachBase() override { SetBase(nullptr); }
    void Linearize(zLinearizer& theLinearizer) const override;
    bool EqualBase(const zStyling& theOther) const override;

    void SetStyleId(uint16_t theId) { myStyleId = theId; }
    bool IsRoot() const { return myStyleId != 0 && myBase == nullptr; }
    bool HasBase() const { return myBase != nullptr; }

protected:
    // Same kind, same style and the same base object.
    bool SameStyleAndBase(const zStyling& theOther) const;
    void SetBase(zBasedStyling* theBase);

    uint16_t myStyleId;
    zBasedStyling* myBase;
};
