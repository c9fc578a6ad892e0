#pragma once
// How characters look: font family code, size, style bits added and removed, colour. A value at
// its inherit marker (family 255, size 0, colour 255) is resolved through the base chain.
//
// Stored record: the based word, then only for a based styling: family (8, as a character),
// size (8), style bits (8), style mask (8), colour (8).

#include "text/based_styling.h"

class zTextStyling : public zBasedStyling {
    OV_CLASS(zTextStyling, zBasedStyling)

    static constexpr uint8_t kInheritFamily = 255;
    static constexpr uint8_t kInheritSize = 0;
    static constexpr uint8_t kInheritColor = 255;
    enum StyleBit : uint8_t { Bold = 1, Italic = 2, Underline = 4, Strikethrough = 8 };
    // The change types of a style command.
    enum Change : uint16_t { Merge = 0, Plain = 1, Revert = 2, Replace = 3, Toggle = 4 };

    zTextStyling(uint16_t theStyleId = 0, zTextStyling* theBase = nullptr, uint8_t theStyleBits = 0,
                 uint8_t theFamily = kInheritFamily, uint8_t theSize = kInheritSize, uint8_t theColor = kInheritColor);
    zTextStyling(const zTextStyling& theOther);
    zTextStyling& operator=(const zTextStyling& theOther);
    zTextStyling(zDecompressor& theSource, const std::vector<zStyling*>& theRead, bool theBased,
                 zTextStyling* theDefaultBase);

    uint16_t GetKind() const override { return TextKind; }
    void Linearize(zLinearizer& theLinearizer) const override;
    bool IsValid() const override { return HasBase() || myStyleMask == 0; }
    bool EqualBase(const zStyling& theOther) const override { return EqualValues(theOther); }

    // A new styling the caller owns: the change of theType with theCommand made to this one.
    zTextStyling* Derive(const zTextStyling& theCommand, uint16_t theType) const;
    // Makes the change of theType (merge, plain, toggle) to theTarget, with this as the command.
    void ApplyTo(zTextStyling& theTarget, uint16_t theType) const;
    bool EqualValues(const zStyling& theOther) const;
    bool EqualResolved(const zTextStyling& theOther) const;
    zTextStyling* GetBase() const { return static_cast<zTextStyling*>(myBase); }

    void SetFamily(uint8_t theFamily) { myFamily = theFamily; }
    uint8_t GetFamily() const;
    void SetSize(uint8_t theSize) { mySize = theSize; }
    uint8_t GetSize() const;
    void SetColor(uint8_t theColor) { myColor = theColor; }
    uint8_t GetColor() const;
    // The bits of the whole chain, less this styling's mask.
    uint8_t GetStyleBits() const { return uint8_t(GetOwnStyleBits() & ~myStyleMask); }
    bool HasStyle(uint8_t theBits) const { return (GetStyleBits() & theBits) == theBits; }
    void ToggleStyle(uint8_t theBits);
    void ClearStyle();
    void SetStyleBits(uint8_t theBits);
    // The OR of the style bits of the chain; the bases' masks are not applied.
    uint8_t GetOwnStyleBits() const;
    uint8_t GetStyleMask() const { return myStyleMask; }
    // The raw bytes, for the dump and the stored record.
    uint8_t GetRawFamily() const { return myFamily; }
    uint8_t GetRawStyleBits() const { return myStyleBits; }

    // The merge of a style command: only the attributes the command sets; bits are only added.
    void MergeFrom(const zTextStyling& theSource);

private:
    // A copy when based; for a root a new styling based on it with every attribute inherited.
    zTextStyling* MakeDerivative() const;

    uint8_t myFamily;
    uint8_t mySize;
    uint8_t myStyleBits;
    uint8_t myStyleMask = 0;
    uint8_t myColor;
};
