#pragma once
// A styled paragraph that may hold embedded objects: a run of an embedded styling stands for one
// object and covers its one placeholder character (byte 1).

#include "text/styled_paragraph.h"

class zTextAggregateParagraph : public zStyledParagraph {
    OV_CLASS(zTextAggregateParagraph, zStyledParagraph)

    static constexpr char kPlaceholder = 1;

    using zStyledParagraph::zStyledParagraph;

    void InsertText(uint16_t thePosition, uint16_t theCount, zTextStyling* theStyling = nullptr,
                    zTextStyling* theDefault = nullptr) override;
    std::unique_ptr<zParagraph> Split(uint16_t thePosition, zStylingSet* theSet = nullptr,
                                      zTextStyling* theDefault = nullptr) override;
    zTextStyling* DeriveStylingAt(uint16_t thePosition, const zTextStyling& theCommand, uint16_t theType) const override;
    std::unique_ptr<zStyledParagraph> MakeNew(uint16_t theStart, uint16_t theLength, zParagraphStyling* theParagraphStyling,
                                              zTextStyling* theTextStyling) const override;

    size_t EmbeddedRunIndexAt(uint16_t thePosition, bool thePreferNext) const;
    size_t FirstEmbeddedRunFrom(uint16_t thePosition, bool thePreferNext) const;
    size_t NextEmbeddedRun(size_t theIndex) const;
    // Turns the character at thePosition (a placeholder the caller inserted) into a run of the
    // embedded styling; an equal member of the set is used instead when there is one, and
    // theStyling then stays the caller's. Answers the styling the run took.
    zEmbeddedStyling* InsertEmbedded(uint16_t thePosition, zEmbeddedStyling* theStyling, zStylingSet& theSet);
    void DeleteEmbedded(uint16_t thePosition, zStylingSet& theSet, zTextStyling* theDefault);

private:
    // The text styling that characters typed beside the embedded run theIndex take.
    zTextStyling* StylingBeside(size_t theIndex, zTextStyling* theDefault) const;
};
