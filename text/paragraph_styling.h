#pragma once
// How a paragraph looks: alignment, wrap mode with its fixed width, margins and first-line indent.
// A value at its inherit marker (alignment 0, line type 0, margins 255, indent -128, fixed width
// 65535) is resolved through the base chain.
//
// Stored record: the based word, then only for a based styling: alignment (low 8), line type
// (low 8), left margin (8), right margin (8), first indent (8, as a character), fixed width (16).

#include "text/based_styling.h"

class zParagraphStyling : public zBasedStyling {
    OV_CLASS(zParagraphStyling, zBasedStyling)

    static constexpr uint16_t kInheritAlignment = 0;
    static constexpr uint16_t kInheritLineType = 0;
    static constexpr uint8_t kInheritMargin = 255;
    static constexpr int8_t kInheritIndent = -128;
    static constexpr uint16_t kInheritLineTypeValue = 0xFFFF;
    enum Alignment : uint16_t { Left = 1, Centre = 2, Right = 3 };
    enum LineType : uint16_t { WrapAtPane = 1, NoBreak = 2, WrapAtWidth = 3 };

    explicit zParagraphStyling(uint16_t theStyleId = 0, zParagraphStyling* theBase = nullptr);
    zParagraphStyling(const zParagraphStyling& theOther);
    zParagraphStyling& operator=(const zParagraphStyling& theOther);
    zParagraphStyling(zDecompressor& theSource, const std::vector<zStyling*>& theRead, bool theBased,
                      zParagraphStyling* theDefaultBase);

    uint16_t GetKind() const override { return ParagraphKind; }
    void Linearize(zLinearizer& theLinearizer) const override;
    bool EqualBase(const zStyling& theOther) const override { return EqualValues(theOther); }

    // A new styling the caller owns for a merge or a replace; null for the other change types.
    zParagraphStyling* Derive(const zParagraphStyling& theCommand, uint16_t theType) const;
    bool EqualValues(const zStyling& theOther) const;
    zParagraphStyling* GetBase() const { return static_cast<zParagraphStyling*>(myBase); }

    void SetAlignment(uint16_t theAlignment) { myAlignment = theAlignment; }
    uint16_t GetAlignment() const;
    void SetLineType(uint16_t theType, uint16_t theValue)
    {
        myLineType = theType;
        myLineTypeValue = theValue;
    }
    uint16_t GetLineType() const;
    uint16_t GetLineTypeValue() const;
    void SetMargins(uint8_t theLeft, uint8_t theRight, int8_t theFirst)
    {
        myLeftMargin = theLeft;
        myRightMargin = theRight;
        myFirstIndent = theFirst;
    }
    // All three from the base when the own left margin is inherited, else all three own values.
    void GetMargins(uint8_t& theLeft, uint8_t& theRight, int8_t& theFirst) const;
    uint8_t GetLeftMargin() const;
    uint8_t GetRightMargin() const;
    int8_t GetFirstIndent() const;

    void MergeFrom(const zParagraphStyling& theSource);

private:
    zParagraphStyling* MakeDerivative() const;

    uint16_t myAlignment = kInheritAlignment;
    uint16_t myLineType = kInheritLineType;
    uint8_t myLeftMargin = kInheritMargin;
    uint8_t myRightMargin = kInheritMargin;
    int8_t myFirstIndent = kInheritIndent;
    uint16_t myLineTypeValue = kInheritLineTypeValue;
};
