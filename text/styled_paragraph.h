#pragma once
// A paragraph with a paragraph styling and runs of text stylings. The runs lie end to end from 0
// to the paragraph's length; with two or more none is empty, and an empty paragraph has one run
// (0, 0). Every edit and style change keeps that, and keeps the styling set's members counted:
// a styling that no run uses any more after a change leaves the set.

#include "text/paragraph.h"

#include <memory>
#include <vector>

class zStyledParagraph : public zParagraph {
    OV_CLASS(zStyledParagraph, zParagraph)

    // Mask bits of GetCommonTextAttributes.
    enum Attribute : uint16_t { FamilyAttribute = 1, SizeAttribute = 2, ColorAttribute = 4, StyleAttribute = 8, StyleIdAttribute = 32 };

    zStyledParagraph(uint16_t theStart, uint16_t theLength, zParagraphStyling* theParagraphStyling,
                     zTextStyling* theTextStyling);
    ~zStyledParagraph() override;

    std::unique_ptr<zParagraph> CopyRange(uint16_t theStart, uint16_t theFrom, uint16_t theTo,
                                          zTextStyling* theDefault = nullptr) override;
    void InsertText(uint16_t thePosition, uint16_t theCount, zTextStyling* theStyling = nullptr,
                    zTextStyling* theDefault = nullptr) override;
    zStyling* DeleteText(uint16_t thePosition, uint16_t theCount, zStylingSet* theSet = nullptr) override;
    std::unique_ptr<zParagraph> Split(uint16_t thePosition, zStylingSet* theSet = nullptr,
                                      zTextStyling* theDefault = nullptr) override;
    void Join(zParagraph& theOther, zStylingSet* theSet = nullptr) override { Append(theOther, theSet); }

    bool CheckRuns() const;
    bool HasRun(size_t theIndex) const { return theIndex < myRuns.size(); }
    size_t GetRunCount() const { return myRuns.size(); }
    // The run holding thePosition; on the border of two runs the earlier one, or with
    // thePreferNext the one that starts there. The run count when none holds it.
    size_t RunIndexAt(uint16_t thePosition, bool thePreferNext) const;
    // As RunIndexAt, but one past the last index unless that run is a text run.
    size_t TextRunIndexAt(uint16_t thePosition, bool thePreferNext) const;
    size_t FirstTextRunFrom(uint16_t thePosition, bool thePreferNext) const;
    size_t NextTextRun(size_t theIndex) const;
    size_t LastRunIndex() const { return myRuns.empty() ? 0 : myRuns.size() - 1; }
    zRun* GetRun(size_t theIndex) const { return theIndex < myRuns.size() ? myRuns[theIndex].get() : nullptr; }

    void SetParagraphStyling(zParagraphStyling* theStyling);
    zParagraphStyling* GetParagraphStyling() const { return myParagraphStyling; }
    // The change of theType to the text styling at thePosition, a new styling the caller owns;
    // null when no text run is there.
    virtual zTextStyling* DeriveStylingAt(uint16_t thePosition, const zTextStyling& theCommand, uint16_t theType) const;
    void ApplyStyling(uint16_t theFrom, uint16_t theTo, const zTextStyling& theCommand, zStylingSet& theSet,
                      uint16_t theType);
    // Copies the masked attributes of the first text run from theFrom into theTarget (unless
    // theSkipFirst) and answers whether every text run that starts before theTo has the same.
    bool GetCommonTextAttributes(uint16_t theFrom, uint16_t theTo, uint16_t theMask, zTextStyling& theTarget,
                                 bool theSkipFirst) const;
    void Append(zParagraph& theOther, zStylingSet* theSet);
    virtual std::unique_ptr<zStyledParagraph> MakeNew(uint16_t theStart, uint16_t theLength,
                                                      zParagraphStyling* theParagraphStyling,
                                                      zTextStyling* theTextStyling) const;
    zRun* InsertRun(size_t theIndex, uint16_t theStart, uint16_t theLength, zStyling* theStyling);
    // Deletes the run; its styling leaves the set when no one counts it any more. Answers the
    // styling (null when it was deleted with the set's removal).
    zStyling* RemoveRun(size_t theIndex, zStylingSet* theSet);
    void ApplyStylingToRun(zRun& theRun, const zTextStyling& theCommand, zStylingSet& theSet, uint16_t theType);

protected:
    // The run searches by styling kind that the text and embedded twins share.
    size_t RunOfKindAt(uint16_t thePosition, bool thePreferNext, uint16_t theKind) const;
    size_t FirstRunOfKindFrom(uint16_t thePosition, bool thePreferNext, uint16_t theKind) const;
    size_t NextRunOfKind(size_t theIndex, uint16_t theKind) const;
    // Sets every run's start to the end of the run before it.
    void Restack(size_t theFrom = 0);
    // Hands the runs from theFrom on to theNew, counted from its start; they leave this one.
    void MoveRunsTo(zStyledParagraph& theNew, size_t theFrom, uint16_t theOffset);
    // Merges neighbouring text runs with equal stylings between the two run indexes.
    void MergeRuns(size_t theFirst, size_t theLast, zStylingSet* theSet);

    zParagraphStyling* myParagraphStyling = nullptr;
    std::vector<std::unique_ptr<zRun>> myRuns;
};
