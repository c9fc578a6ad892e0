/*
 * Keeps object runs whole while characters are typed, paragraphs split and objects come and go.
 * InsertText and Split treat only a position that lands on an object run and leave the others to
 * zStyledParagraph. InsertText, InsertEmbedded and DeleteEmbedded edit run lengths directly and
 * call Restack afterwards.
 */
#include "text/text_aggregate_paragraph.h"

#include "text/embedded_styling.h"
#include "text/run.h"
#include "text/styling_set.h"
#include "text/text_styling.h"

std::unique_ptr<zStyledParagraph> zTextAggregateParagraph::MakeNew(uint16_t theStart, uint16_t theLength,
                                                                   zParagraphStyling* theParagraphStyling,
                                                                   zTextStyling* theTextStyling) const
{
    return std::make_unique<zTextAggregateParagraph>(theStart, theLength, theParagraphStyling, theTextStyling);
}

size_t zTextAggregateParagraph::EmbeddedRunIndexAt(uint16_t thePosition, bool thePreferNext) const
{
    return RunOfKindAt(thePosition, thePreferNext, zStyling::EmbeddedKind);
}

size_t zTextAggregateParagraph::FirstEmbeddedRunFrom(uint16_t thePosition, bool thePreferNext) const
{
    return FirstRunOfKindFrom(thePosition, thePreferNext, zStyling::EmbeddedKind);
}

size_t zTextAggregateParagraph::NextEmbeddedRun(size_t theIndex) const
{
    return NextRunOfKind(theIndex, zStyling::EmbeddedKind);
}

zTextStyling* zTextAggregateParagraph::StylingBeside(size_t theIndex, zTextStyling* theDefault) const
{
    const uint16_t theStart = myRuns[theIndex]->myStart;
    zTextStyling* theFound = nullptr;
    for (const auto& theRun : myRuns)
        if (theRun->IsText() && theRun->GetEnd() < theStart)
            theFound = theRun->GetTextStyling();
    // With no run found above, the first text run of the paragraph serves, even one behind the
    // object; theDefault is the last resort.
    if (!theFound)
        if (zRun* theFirst = GetRun(FirstTextRunFrom(0, false)))
            theFound = theFirst->GetTextStyling();
    return theFound ? theFound : theDefault;
}

void zTextAggregateParagraph::InsertText(uint16_t thePosition, uint16_t theCount, zTextStyling* theStyling,
                                         zTextStyling* theDefault)
{
    const size_t theIndex = RunIndexAt(thePosition, false);
    if (theIndex >= myRuns.size() || !myRuns[theIndex]->IsEmbedded()) {
        zStyledParagraph::InsertText(thePosition, theCount, theStyling, theDefault);
        return;
    }
    zTextStyling* theChosen = theStyling ? theStyling : StylingBeside(theIndex, theDefault);
    const zRun& theEmbedded = *myRuns[theIndex];
    size_t theTouched;
    // An object run must stay one character long, so typed characters go beside it. With an object
    // at 4 and text from 5 to 10, three characters at 5 without a styling lengthen that text run
    // from 5 to 8. A styling at another address gets a run of its own, even if equal by value.
    if (thePosition == theEmbedded.GetEnd()) {
        zRun* theNext = GetRun(theIndex + 1);
        if (theNext && theNext->IsText() && (!theStyling || theStyling == theNext->myStyling)) {
            theNext->myLength = uint16_t(theNext->myLength + theCount);
            theTouched = theIndex + 1;
        } else {
            InsertRun(theIndex + 1, thePosition, theCount, theChosen);
            theTouched = theIndex + 1;
        }
    } else {
        zRun* thePrevious = theIndex > 0 ? GetRun(theIndex - 1) : nullptr;
        if (thePrevious && thePrevious->IsText() && (!theStyling || theStyling == thePrevious->myStyling)) {
            thePrevious->myLength = uint16_t(thePrevious->myLength + theCount);
            theTouched = theIndex - 1;
        } else {
            InsertRun(theIndex, thePosition, theCount, theChosen);
            theTouched = theIndex;
        }
    }
    Restack(theTouched);
    zParagraph::InsertText(thePosition, theCount);
}

std::unique_ptr<zParagraph> zTextAggregateParagraph::Split(uint16_t thePosition, zStylingSet* theSet, zTextStyling* theDefault)
{
    const size_t theIndex = RunIndexAt(thePosition, false);
    if (theIndex >= myRuns.size() || !myRuns[theIndex]->IsEmbedded())
        return zStyledParagraph::Split(thePosition, theSet, theDefault);
    const uint16_t theOldLength = myLength;
    auto theNew = MakeNew(thePosition, uint16_t(myLength - thePosition), myParagraphStyling, theDefault);
    SplitFlags(*theNew, thePosition);
    if (thePosition == theOldLength)
        return theNew;
    // MakeNew gave the new paragraph a run of theDefault; it goes before the real runs move in.
    theNew->RemoveRun(0, theSet);
    // An object that ends at thePosition stays here and only the runs after it move; otherwise it
    // moves too. With an object at 5, a split at 6 leaves it in this paragraph.
    const size_t theFrom = thePosition == myRuns[theIndex]->GetEnd() ? theIndex + 1 : theIndex;
    MoveRunsTo(*theNew, theFrom, thePosition);
    // A split before an object that opens the paragraph moves every run away; an empty run keeps a
    // styling here.
    if (myRuns.empty())
        InsertRun(0, 0, 0, theDefault);
    return theNew;
}

zTextStyling* zTextAggregateParagraph::DeriveStylingAt(uint16_t thePosition, const zTextStyling& theCommand,
                                                       uint16_t theType) const
{
    if (zTextStyling* theDerived = zStyledParagraph::DeriveStylingAt(thePosition, theCommand, theType))
        return theDerived;
    // Where the position itself yields no styling, the next text run answers. It is asked at its
    // end because its start may also be the end of an object.
    const zRun* theNext = GetRun(FirstTextRunFrom(thePosition, false));
    return theNext ? zStyledParagraph::DeriveStylingAt(theNext->GetEnd(), theCommand, theType) : nullptr;
}

zEmbeddedStyling* zTextAggregateParagraph::InsertEmbedded(uint16_t thePosition, zEmbeddedStyling* theStyling,
                                                          zStylingSet& theSet)
{
    auto* theUsed = static_cast<zEmbeddedStyling*>(theSet.Find(*theStyling));
    if (!theUsed) {
        theSet.Add(theStyling);
        theUsed = theStyling;
    }
    size_t theIndex = RunIndexAt(thePosition, true);
    if (thePosition >= myLength || theIndex >= myRuns.size())
        return theUsed;
    zRun& theRun = *myRuns[theIndex];
    // A position inside a run cuts it in two. For 10 characters and position 4, the tail takes 6
    // and the head keeps 4; with the object between them the lengths end as 4, 1 and 5. The tail
    // is measured first, since GetEnd depends on the head's length.
    if (thePosition > theRun.myStart) {
        InsertRun(theIndex + 1, thePosition, uint16_t(theRun.GetEnd() - thePosition), theRun.myStyling);
        theRun.myLength = uint16_t(thePosition - theRun.myStart);
        ++theIndex;
    }
    InsertRun(theIndex, thePosition, 1, theUsed);
    // This run still counts the placeholder, so it gives up one character and the paragraph's
    // length stays the same. A run of one character would be left empty and is removed.
    zRun& theFollowing = *myRuns[theIndex + 1];
    if (theFollowing.myLength <= 1)
        RemoveRun(theIndex + 1, &theSet);
    else
        theFollowing.myLength = uint16_t(theFollowing.myLength - 1);
    Restack(theIndex);
    return theUsed;
}

void zTextAggregateParagraph::DeleteEmbedded(uint16_t thePosition, zStylingSet& theSet, zTextStyling* theDefault)
{
    size_t theIndex = myRuns.size();
    for (size_t theRun = 0; theRun < myRuns.size(); ++theRun)
        if (myRuns[theRun]->IsEmbedded() && myRuns[theRun]->myStart == thePosition)
            theIndex = theRun;
    if (theIndex >= myRuns.size())
        return;
    RemoveRun(theIndex, &theSet);
    // With the object gone, neighbours of equal styling become one run: 4 and 5 characters give 9.
    // The comparison is by value, so the addresses may differ.
    if (theIndex > 0 && theIndex < myRuns.size() && *myRuns[theIndex - 1]->myStyling == *myRuns[theIndex]->myStyling) {
        myRuns[theIndex - 1]->myLength = uint16_t(myRuns[theIndex - 1]->myLength + myRuns[theIndex]->myLength);
        RemoveRun(theIndex, &theSet);
    }
    if (myRuns.empty())
        InsertRun(0, 0, 0, theDefault);
    Restack();
    zParagraph::DeleteText(thePosition, 1);
}
