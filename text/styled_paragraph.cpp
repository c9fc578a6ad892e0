/*
 * Keeps a paragraph's styling as an ordered list of runs that begin at 0, follow one another
 * without gaps and add up to the paragraph's length. Edits adjust run lengths and add, cut or
 * remove runs; Restack then works out the starts again from the lengths. Styling commands cut runs
 * at the ends of their range, exchange the stylings through the styling set and merge neighbours
 * that became equal. Runs count their stylings, and the set is told to drop one that no run
 * counts. An empty paragraph still has one run, of length 0, which holds the styling for text to
 * come.
 */
#include "text/styled_paragraph.h"

#include "text/paragraph_styling.h"
#include "text/run.h"
#include "text/styling_set.h"
#include "text/text_styling.h"

zStyledParagraph::zStyledParagraph(uint16_t theStart, uint16_t theLength, zParagraphStyling* theParagraphStyling,
                                   zTextStyling* theTextStyling)
    : zParagraph(theStart, theLength)
{
    SetParagraphStyling(theParagraphStyling);
    // The run is made even when theLength is 0, because CheckRuns rejects a paragraph without
    // runs.
    InsertRun(0, 0, theLength, theTextStyling);
}

zStyledParagraph::~zStyledParagraph()
{
    myRuns.clear();
    if (myParagraphStyling)
        myParagraphStyling->Release();
}

void zStyledParagraph::SetParagraphStyling(zParagraphStyling* theStyling)
{
    // The new reference is taken before the old one is dropped, so setting the same styling again
    // cannot bring its count to 0 on the way.
    if (theStyling)
        theStyling->AddRef();
    if (myParagraphStyling)
        myParagraphStyling->Release();
    myParagraphStyling = theStyling;
}

bool zStyledParagraph::CheckRuns() const
{
    if (myRuns.empty())
        return false;
    // The sum is 32-bit, so runs that add up to more than 65535 cannot wrap round and seem to
    // match myLength.
    uint32_t theEnd = 0;
    for (const auto& theRun : myRuns) {
        if (theRun->myStart != theEnd || !theRun->IsValid())
            return false;
        // A run of length 0 is valid only as the sole run.
        if (theRun->myLength == 0 && myRuns.size() > 1)
            return false;
        theEnd += theRun->myLength;
    }
    return theEnd == myLength;
}

// A position on a boundary belongs to two runs, and thePreferNext chooses. With runs 0 to 5 and 5
// to 9, position 5 gives index 0, or 1 when the next is preferred; position 9 gives 1 either way.
// A position past the last run gives myRuns.size(), which callers must test for.
size_t zStyledParagraph::RunIndexAt(uint16_t thePosition, bool thePreferNext) const
{
    for (size_t theIndex = 0; theIndex < myRuns.size(); ++theIndex) {
        const zRun& theRun = *myRuns[theIndex];
        if (theRun.myStart > thePosition || theRun.GetEnd() < thePosition)
            continue;
        if (thePosition == theRun.GetEnd() && thePreferNext && theIndex + 1 < myRuns.size())
            continue;
        return theIndex;
    }
    return myRuns.size();
}

// Looks at the one run at thePosition and gives myRuns.size() when it is of another kind, whereas
// FirstRunOfKindFrom goes on searching.
size_t zStyledParagraph::RunOfKindAt(uint16_t thePosition, bool thePreferNext, uint16_t theKind) const
{
    const size_t theIndex = RunIndexAt(thePosition, thePreferNext);
    return theIndex < myRuns.size() && myRuns[theIndex]->myStyling->GetKind() == theKind ? theIndex : myRuns.size();
}

size_t zStyledParagraph::FirstRunOfKindFrom(uint16_t thePosition, bool thePreferNext, uint16_t theKind) const
{
    size_t theIndex = RunIndexAt(thePosition, thePreferNext);
    while (theIndex < myRuns.size() && myRuns[theIndex]->myStyling->GetKind() != theKind)
        ++theIndex;
    return theIndex;
}

size_t zStyledParagraph::NextRunOfKind(size_t theIndex, uint16_t theKind) const
{
    for (++theIndex; theIndex < myRuns.size(); ++theIndex)
        if (myRuns[theIndex]->myStyling->GetKind() == theKind)
            return theIndex;
    return myRuns.size();
}

size_t zStyledParagraph::TextRunIndexAt(uint16_t thePosition, bool thePreferNext) const
{
    return RunOfKindAt(thePosition, thePreferNext, zStyling::TextKind);
}

size_t zStyledParagraph::FirstTextRunFrom(uint16_t thePosition, bool thePreferNext) const
{
    return FirstRunOfKindFrom(thePosition, thePreferNext, zStyling::TextKind);
}

size_t zStyledParagraph::NextTextRun(size_t theIndex) const
{
    return NextRunOfKind(theIndex, zStyling::TextKind);
}

zRun* zStyledParagraph::InsertRun(size_t theIndex, uint16_t theStart, uint16_t theLength, zStyling* theStyling)
{
    auto theRun = std::make_unique<zRun>(theStart, theLength, theStyling);
    zRun* theResult = theRun.get();
    // An index past the end is clamped, so the run is appended. The list holds pointers, so
    // references to other runs stay valid when it grows.
    myRuns.insert(myRuns.begin() + std::ptrdiff_t(std::min(theIndex, myRuns.size())), std::move(theRun));
    return theResult;
}

zStyling* zStyledParagraph::RemoveRun(size_t theIndex, zStylingSet* theSet)
{
    if (theIndex >= myRuns.size())
        return nullptr;
    // Fetched before the erase, which destroys the run and so releases its reference; the count
    // tested below is the one without this run. Null comes back when the set has dropped the
    // styling, so that callers do not go on using it.
    zStyling* theStyling = myRuns[theIndex]->myStyling;
    myRuns.erase(myRuns.begin() + std::ptrdiff_t(theIndex));
    if (theSet && theStyling && theStyling->GetRefCount() <= 0 && theSet->Contains(theStyling)) {
        theSet->Remove(theStyling);
        return nullptr;
    }
    return theStyling;
}

// Lengths are the truth and starts follow from them: lengths 3, 4 and 2 give starts 0, 3 and 7.
// Runs before theFrom must already be right.
void zStyledParagraph::Restack(size_t theFrom)
{
    for (size_t theIndex = theFrom; theIndex < myRuns.size(); ++theIndex)
        myRuns[theIndex]->myStart = theIndex == 0 ? 0 : myRuns[theIndex - 1]->GetEnd();
}

void zStyledParagraph::MoveRunsTo(zStyledParagraph& theNew, size_t theFrom, uint16_t theOffset)
{
    for (size_t theIndex = theFrom; theIndex < myRuns.size(); ++theIndex) {
        // Starts now count from the new paragraph: with theOffset 10, a run that began at 12
        // begins at 2.
        myRuns[theIndex]->myStart = uint16_t(myRuns[theIndex]->myStart - theOffset);
        theNew.myRuns.push_back(std::move(myRuns[theIndex]));
    }
    // The moves left null pointers behind, which must go before other code walks the list.
    myRuns.erase(myRuns.begin() + std::ptrdiff_t(std::min(theFrom, myRuns.size())), myRuns.end());
}

void zStyledParagraph::InsertText(uint16_t thePosition, uint16_t theCount, zTextStyling* theStyling, zTextStyling*)
{
    // At a boundary the run that ends there is chosen, so text inserted without a styling of its
    // own continues the run before it.
    size_t theIndex = RunIndexAt(thePosition, false);
    if (theIndex >= myRuns.size())
        theIndex = LastRunIndex();
    zRun& theRun = *myRuns[theIndex];
    if (theRun.myLength == 0 && theStyling) {
        // An empty paragraph's one run takes the styling, so that no empty run stays beside it.
        theRun.SetStyling(theStyling);
        theRun.myLength = theCount;
    } else if (theStyling && theStyling != theRun.myStyling) {
        if (thePosition == theRun.GetEnd()) {
            InsertRun(theIndex + 1, thePosition, theCount, theStyling);
        } else if (thePosition == theRun.myStart) {
            // On a boundary inside the paragraph RunIndexAt gives the run before, so this case is
            // an insertion at position 0.
            InsertRun(theIndex, thePosition, theCount, theStyling);
        } else {
            // Two characters put at 4 in a run of 0 to 10 give lengths 4, 2 and 6. theRest must be
            // taken before the run is shortened, because GetEnd depends on the length.
            const uint16_t theRest = uint16_t(theRun.GetEnd() - thePosition);
            theRun.myLength = uint16_t(thePosition - theRun.myStart);
            InsertRun(theIndex + 1, thePosition, theCount, theStyling);
            InsertRun(theIndex + 2, uint16_t(thePosition + theCount), theRest, theRun.myStyling);
        }
    } else {
        theRun.myLength = uint16_t(theRun.myLength + theCount);
    }
    Restack(theIndex);
    zParagraph::InsertText(thePosition, theCount);
}

zStyling* zStyledParagraph::DeleteText(uint16_t thePosition, uint16_t theCount, zStylingSet* theSet)
{
    // The start prefers the next run and the end the earlier one, so a run that only touches the
    // range is left out. With runs 0 to 5 and 5 to 9, deleting 5 to 9 gives index 1 for both.
    const size_t theFirst = RunIndexAt(thePosition, true);
    size_t theLast = RunIndexAt(uint16_t(thePosition + theCount), false);
    if (theFirst >= myRuns.size() || theLast >= myRuns.size() || theCount == 0)
        return nullptr;
    // This extra reference keeps the count above 0, so RemoveRun cannot have the set drop the
    // styling that is still needed for an emptied paragraph and for the answer.
    zStyling* theHeld = myRuns[theFirst]->myStyling;
    theHeld->AddRef();   // survives the removals below
    const uint16_t theDeletedEnd = uint16_t(thePosition + theCount);
    if (theFirst == theLast) {
        zRun& theRun = *myRuns[theFirst];
        theRun.myLength = uint16_t(theRun.myLength - theCount);
        if (theRun.myLength == 0) {
            RemoveRun(theFirst, theSet);
            // After the removal theFirst is the index of the run that followed, so the two runs
            // that now meet are compared and joined when equal.
            if (theFirst > 0 && theFirst < myRuns.size() && *myRuns[theFirst - 1]->myStyling == *myRuns[theFirst]->myStyling) {
                myRuns[theFirst - 1]->myLength = uint16_t(myRuns[theFirst - 1]->myLength + myRuns[theFirst]->myLength);
                RemoveRun(theFirst, theSet);
            }
        }
    } else {
        // Runs strictly between the two ends are deleted whole, from the back so that the indices
        // still to come stay right.
        for (size_t theIndex = theLast - 1; theIndex > theFirst; --theIndex)
            RemoveRun(theIndex, theSet);
        theLast = theFirst + 1;
        zRun& theHead = *myRuns[theFirst];
        zRun& theTail = *myRuns[theLast];
        // What is left of the last run: one from 8 to 12 with the deletion ending at 10 keeps 2.
        const uint16_t theTailRest = uint16_t(theTail.GetEnd() - theDeletedEnd);
        if (*theHead.myStyling == *theTail.myStyling) {
            theHead.myLength = uint16_t(thePosition - theHead.myStart + theTailRest);
            RemoveRun(theLast, theSet);
        } else {
            theHead.myLength = uint16_t(thePosition - theHead.myStart);
            theTail.myLength = theTailRest;
            // The tail goes before the head, since removing theFirst would shift theLast.
            if (theTail.myLength == 0)
                RemoveRun(theLast, theSet);
            if (theHead.myLength == 0)
                RemoveRun(theFirst, theSet);
        }
    }
    // When all text is gone, an empty run with the first deleted run's styling takes its place, so
    // later typing keeps that look.
    if (myRuns.empty())
        InsertRun(0, 0, 0, theHeld);
    Restack();
    zParagraph::DeleteText(thePosition, theCount);
    theHeld->Release();   // stays in the set even when no run counts it now
    return theHeld;
}

std::unique_ptr<zStyledParagraph> zStyledParagraph::MakeNew(uint16_t theStart, uint16_t theLength,
                                                            zParagraphStyling* theParagraphStyling,
                                                            zTextStyling* theTextStyling) const
{
    return std::make_unique<zStyledParagraph>(theStart, theLength, theParagraphStyling, theTextStyling);
}

std::unique_ptr<zParagraph> zStyledParagraph::Split(uint16_t thePosition, zStylingSet* theSet, zTextStyling* theDefault)
{
    const size_t theIndex = TextRunIndexAt(thePosition, false);
    zRun* theRun = GetRun(theIndex);
    zTextStyling* theStyling = theRun ? theRun->GetTextStyling() : theDefault;
    // The new paragraph starts with one run over its whole length, which is shortened or removed
    // below once the cut is known.
    auto theNew = MakeNew(thePosition, uint16_t(myLength - thePosition), myParagraphStyling, theStyling ? theStyling : theDefault);
    const uint16_t theOldLength = myLength;
    SplitFlags(*theNew, thePosition);
    // A cut at the end has no runs to move, so the new paragraph keeps its single run of length 0.
    if (!theRun || thePosition == theOldLength)
        return theNew;
    if (thePosition >= theRun->myStart && thePosition < theRun->GetEnd()) {
        // A run from 4 to 10 cut at 7 leaves 3 characters on each side.
        theNew->myRuns[0]->myLength = uint16_t(theRun->GetEnd() - thePosition);
        theRun->myLength = uint16_t(thePosition - theRun->myStart);
    } else {
        // The cut falls at the run's end, so the run made by MakeNew has no text to stand for; the
        // runs moved next take its place.
        theNew->RemoveRun(0, theSet);
    }
    MoveRunsTo(*theNew, theIndex + 1, thePosition);
    theNew->Restack();
    // A run emptied at the cut leaves a paragraph of several runs.
    if (myRuns.size() > 1 && myRuns.back()->myLength == 0)
        RemoveRun(myRuns.size() - 1, theSet);
    return theNew;
}

void zStyledParagraph::Append(zParagraph& theOther, zStylingSet* theSet)
{
    auto* theStyled = dynamic_cast<zStyledParagraph*>(&theOther);
    if (theStyled && theOther.myLength > 0) {
        // Both indices are noted before copying, because they mark the seam where the old runs
        // meet the new ones.
        const size_t theFormerLast = LastRunIndex();
        const size_t theFirstCopied = myRuns.size();
        for (const auto& theRun : theStyled->myRuns)
            if (theRun->myLength > 0)
                InsertRun(myRuns.size(), uint16_t(theRun->myStart + myLength), theRun->myLength, theRun->myStyling);
        if (theFirstCopied < myRuns.size()) {
            // Equal stylings at the seam become one run. Otherwise a last run of length 0, left
            // from an empty paragraph, is removed, as it may not stand beside others.
            if (*myRuns[theFormerLast]->myStyling == *myRuns[theFirstCopied]->myStyling) {
                myRuns[theFormerLast]->myLength = uint16_t(myRuns[theFormerLast]->myLength + myRuns[theFirstCopied]->myLength);
                RemoveRun(theFirstCopied, theSet);
            } else if (myRuns[theFormerLast]->myLength == 0) {
                RemoveRun(theFormerLast, theSet);
            }
        }
        Restack();
    }
    // The paragraph styling comes along only with text that has its end flag set; a fragment
    // without it leaves this paragraph's own.
    if (theStyled && theOther.IsEndFlagSet())
        SetParagraphStyling(theStyled->myParagraphStyling);
    zParagraph::Join(theOther);
}

std::unique_ptr<zParagraph> zStyledParagraph::CopyRange(uint16_t theStart, uint16_t theFrom, uint16_t theTo,
                                                        zTextStyling* theDefault)
{
    zRun* theFirstText = GetRun(FirstTextRunFrom(theFrom, true));
    auto theCopy = MakeNew(theStart, uint16_t(theTo - theFrom), myParagraphStyling,
                           theFirstText ? theFirstText->GetTextStyling() : theDefault);
    // Only a copy of the whole paragraph can carry the end flag.
    theCopy->SetEndFlag(theFrom == 0 && theTo == myLength && IsEndFlagSet());
    // An empty range keeps the run from MakeNew, with the styling of the first text run found from
    // theFrom on, or theDefault.
    if (theTo <= theFrom)
        return theCopy;
    theCopy->myRuns.clear();
    for (const auto& theRun : myRuns) {
        if (theRun->myStart >= theTo || theRun->GetEnd() <= theFrom)
            continue;
        // Each run is clipped to the range and counted from theFrom: a run from 4 to 10 copied for
        // 6 to 9 starts at 0 with length 3. The copy shares the styling and adds its own
        // reference.
        const uint16_t theBegin = std::max(theRun->myStart, theFrom);
        const uint16_t theEnd = std::min(theRun->GetEnd(), theTo);
        theCopy->InsertRun(theCopy->myRuns.size(), uint16_t(theBegin - theFrom), uint16_t(theEnd - theBegin), theRun->myStyling);
    }
    return theCopy;
}

zTextStyling* zStyledParagraph::DeriveStylingAt(uint16_t thePosition, const zTextStyling& theCommand, uint16_t theType) const
{
    zRun* theRun = GetRun(TextRunIndexAt(thePosition, false));
    // Derive hands over a styling that the caller must delete or give to a set, as ApplyStyling
    // and ApplyStylingToRun do. Null means no text run at the position.
    return theRun ? theRun->GetTextStyling()->Derive(theCommand, theType) : nullptr;
}

void zStyledParagraph::ApplyStyling(uint16_t theFrom, uint16_t theTo, const zTextStyling& theCommand, zStylingSet& theSet,
                                    uint16_t theType)
{
    for (size_t theIndex = RunIndexAt(theFrom, true); theIndex < myRuns.size() && myRuns[theIndex]->myStart < theTo; ++theIndex) {
        if (!myRuns[theIndex]->IsText())
            continue;
        // A trial result, deleted at the end of the pass: a run that the command would not change
        // is not cut.
        std::unique_ptr<zTextStyling> theNew(myRuns[theIndex]->GetTextStyling()->Derive(theCommand, theType));
        if (theNew->EqualValues(*myRuns[theIndex]->myStyling))
            continue;
        // For a run from 0 to 10 and a range from 3 to 6, this cuts at 3 and steps to the second
        // part; the next cut, at 6, leaves 3 to 6 to be styled. The rest begins at theTo, which
        // ends the loop.
        if (myRuns[theIndex]->myStart < theFrom) {
            zRun& theRun = *myRuns[theIndex];
            InsertRun(theIndex + 1, theFrom, uint16_t(theRun.GetEnd() - theFrom), theRun.myStyling);
            theRun.myLength = uint16_t(theFrom - theRun.myStart);
            ++theIndex;
        }
        zRun& theRun = *myRuns[theIndex];
        if (theRun.GetEnd() > theTo) {
            InsertRun(theIndex + 1, theTo, uint16_t(theRun.GetEnd() - theTo), theRun.myStyling);
            theRun.myLength = uint16_t(theTo - theRun.myStart);
        }
        ApplyStylingToRun(*myRuns[theIndex], theCommand, theSet, theType);
    }
    const size_t theFirst = RunIndexAt(theFrom, true);
    // Merging starts one run before the range and takes in the run after it, since the changed
    // runs may now equal their outer neighbours.
    MergeRuns(theFirst > 0 ? theFirst - 1 : 0, RunIndexAt(theTo, false) + 1, &theSet);
}

void zStyledParagraph::MergeRuns(size_t theFirst, size_t theLast, zStylingSet* theSet)
{
    for (size_t theIndex = theFirst; theIndex + 1 < myRuns.size() && theIndex < theLast;) {
        zRun& theRun = *myRuns[theIndex];
        zRun& theNext = *myRuns[theIndex + 1];
        if (theRun.IsText() && theNext.IsText() && theRun.GetTextStyling()->EqualValues(*theNext.myStyling)) {
            theRun.myLength = uint16_t(theRun.myLength + theNext.myLength);
            // theIndex stays put after a merge, so equal runs of 2, 3 and 4 become 5 and then 9;
            // theLast shrinks with the list. Embedded runs are not merged.
            RemoveRun(theIndex + 1, theSet);
            if (theLast > 0)
                --theLast;
        } else {
            ++theIndex;
        }
    }
}

void zStyledParagraph::ApplyStylingToRun(zRun& theRun, const zTextStyling& theCommand, zStylingSet& theSet, uint16_t theType)
{
    zTextStyling* theOld = theRun.GetTextStyling();
    if (!theOld)
        return;
    if (theType == zTextStyling::Revert) {
        if (!theOld->HasBase())
            return;
        // Reverting shares the base styling itself and does not use theCommand.
        theRun.SetStyling(theOld->GetBase());
    } else {
        zTextStyling* theNew = theOld->Derive(theCommand, theType);
        if (theNew->EqualValues(*theOld)) {
            delete theNew;
            return;
        }
        // An equal styling already in the set is shared in place of a second copy; otherwise the
        // new one is handed to the set, which keeps it from then on.
        if (zStyling* theExisting = theSet.Find(*theNew)) {
            delete theNew;
            theRun.SetStyling(theExisting);
        } else {
            theSet.Add(theNew);
            theRun.SetStyling(theNew);
        }
    }
    // SetStyling has dropped this run's reference, so only now can the count show that no run uses
    // the old styling.
    if (theOld->GetRefCount() <= 0)
        theSet.Remove(theOld);
}

bool zStyledParagraph::GetCommonTextAttributes(uint16_t theFrom, uint16_t theTo, uint16_t theMask, zTextStyling& theTarget,
                                               bool theSkipFirst) const
{
    size_t theIndex = FirstTextRunFrom(theFrom, true);
    // The test is > and not >=, so an empty range still finds the run that starts at its position.
    // On false here theTarget is unchanged.
    if (theIndex >= myRuns.size() || myRuns[theIndex]->myStart > theTo)
        return false;
    const zTextStyling& theFirst = *myRuns[theIndex]->GetTextStyling();
    if (!theSkipFirst) {
        if (theMask & FamilyAttribute)
            theTarget.SetFamily(theFirst.GetFamily());
        if (theMask & SizeAttribute)
            theTarget.SetSize(theFirst.GetSize());
        if (theMask & ColorAttribute)
            theTarget.SetColor(theFirst.GetColor());
        if (theMask & StyleAttribute) {
            theTarget.ClearStyle();
            theTarget.SetStyleBits(theFirst.GetStyleBits());
        }
        if (theMask & StyleIdAttribute)
            theTarget.SetStyleId(uint16_t(theFirst.GetStyleId()));
    }
    // Embedded runs are passed over, so they do not spoil the agreement of the text around them;
    // attributes outside theMask are not compared.
    for (theIndex = NextTextRun(theIndex); theIndex < myRuns.size() && myRuns[theIndex]->myStart < theTo;
         theIndex = NextTextRun(theIndex)) {
        const zTextStyling& theRun = *myRuns[theIndex]->GetTextStyling();
        if (((theMask & FamilyAttribute) && theRun.GetFamily() != theTarget.GetFamily()) ||
            ((theMask & SizeAttribute) && theRun.GetSize() != theTarget.GetSize()) ||
            ((theMask & ColorAttribute) && theRun.GetColor() != theTarget.GetColor()) ||
            ((theMask & StyleAttribute) && theRun.GetStyleBits() != theTarget.GetStyleBits()) ||
            ((theMask & StyleIdAttribute) && theRun.GetStyleId() != theTarget.GetStyleId()))
            return false;
    }
    return true;
}
