/*
 * Shows and edits a text in which one placeholder character stands for an embedded object, the
 * object itself being a separate element of the item's body with a child viewer of its own.
 * Placeholder, embedded run (its styling carries the element id and a reference to the viewer) and
 * the id's entry in the objects element must agree, which CheckObjects tests. Loading runs from
 * the aggregate element's stream through LoadLinearText into paragraphs and stylings; SaveToItem
 * goes the way back. Child viewers are built when first needed, parked out of sight, and placed
 * while a line is drawn. Copy and paste go through a zTextAggregateScrap, whose runs number the
 * objects by place instead of by element id.
 */
#include "text/text_aggregate_viewer.h"

#include "bookdesign/bd_elem.h"
#include "documents/aggregate_element.h"
#include "documents/clipboard_formats.h"
#include "documents/document_secondary.h"
#include "documents/metafile_element.h"
#include "documents/text_element.h"
#include "items/item_locker.h"
#include "platform/core/global_memory.h"
#include "platform/core/stream.h"
#include "platform/frame/error_message.h"
#include "platform/frame/kes_general.h"
#include "platform/ui/application.h"
#include "platform/ui/clipboard_opener.h"
#include "platform/ui/command_status.h"
#include "platform/ui/pane.h"
#include "platform/ui/postable.h"
#include "platform/ui/panorama.h"
#include "platform/ui/system_metrics.h"
#include "platform/ui/win_constants.h"
#include "store/text_stream.h"
#include "text/style_commands.h"
#include "shell/command_dict.h"
#include "shell/deferred_clipboard.h"
#include "platform/core/rect.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "text/embedded_styling.h"
#include "text/linear_text.h"
#include "text/run.h"
#include "text/text_aggregate_element.h"
#include "text/text_aggregate_paragraph.h"
#include "text/text_aggregate_scrap.h"
#include "text/text_panorama.h"
#include "viewers/property_lookup.h"
#include "viewers/viewer_factory.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace {

constexpr uint16_t kBodyPart = 1;

// The registry's report that an object's viewer type has no viewer, from the loop.
class cMissingViewerReport : public cPostable {
public:
    // Holds just the type number, so the report can still run after the viewer that posted it is
    // gone.
    explicit cMissingViewerReport(uint16_t theType) : myType(theType) {}
    int Run() override
    {
        zInspectorRegistry::ReportNotFound(myType);
        return 1;
    }

private:
    uint16_t myType;
};
constexpr uint16_t kISEDITABLE = 280, kELEMENTID = 305, kELEMENTNAME = 345, kISVISIBLE = 357;

// Raises the notice of the plain viewer's consistency check. IsValid catches it and answers false;
// in CopyRangeToAggregateScrap it abandons the copy.
[[noreturn]] void FailConsistency(const char* theWhat)
{
    throw xKesGeneral(zVWPlainText::kConsistencyNotice, xKesGeneral::KeepRunning, theWhat);
}

// ISVISIBLE of the element, else of the nearest enclosing viewer's element that has it, read in
// the context of the viewer that owns the element where it was found.
bool IsVisibleInChain(zVWCollection* theEnclosure, const zBDElem& theElement)
{
    // The element's own value wins, even when it says invisible; the enclosing viewers are asked
    // when the element has no such key.
    if (theElement.FindKeyValue(zBDKey(kISVISIBLE)))
        return IsElementVisible(theEnclosure, theElement);
    // Walks outwards and stops at the first holder of the key, whatever its value, so an inner
    // "visible" hides an outer "invisible". With no holder up to the outermost viewer the element
    // counts as visible.
    for (zVWView* theViewer = theEnclosure; theViewer; theViewer = theViewer->GetEnclosure()) {
        const zBDElem* theHolder = theViewer->GetElement();
        if (!theHolder || !theHolder->FindKeyValue(zBDKey(kISVISIBLE)))
            continue;
        return IsElementVisible(theViewer->GetEnclosure() ? theViewer->GetEnclosure() : nullptr, *theHolder);
    }
    return true;
}

// What a read-only element designates in the body of theEnclosure's item.
struct Designated {
    // At most one of the two is true, because the text lookup counts when the aggregate lookup
    // failed. Both stay false when the body is missing or the id names neither class.
    bool myAggregate = false;
    bool myText = false;
};

Designated FindDesignatedText(zVWCollection* theEnclosure, const zBDElem& theElement)
{
    // The answer is two flags and no element pointer, because the body is reached through a locker
    // that ends with this function. theEnclosure must not be null; Create tests that before
    // calling.
    Designated theFound;
    zItemLocker theLocker(theEnclosure->GetItemzOID(), kBodyPart);
    auto* theBody = theLocker.GetPtrAs<zDocumentSecondary>();
    if (!theBody)
        return theFound;
    // The element is chosen in three steps: the ELEMENTID property, then the id looked up from
    // ELEMENTNAME, then the body's root element. Zero means "not found yet" at each step, so an
    // ELEMENTID of 0 falls through to the name as if it were absent.
    uint16_t theId = 0;
    zBDValue theValue;
    if (ResolveBDElemProperty(theElement, zBDKey(kELEMENTID), theValue, theEnclosure, nullptr))
        theId = theValue.Get().GetUShort();
    if (theId == 0 && ResolveBDElemProperty(theElement, zBDKey(kELEMENTNAME), theValue, theEnclosure, nullptr))
        if (const auto* theName = theValue.GetPointer<cDynString>())
            theId = zDocumentSecondary::LookupFlowName(theName->GetText());
    if (theId == 0)
        theId = theBody->GetRootElement();
    if (theId == 0)
        return theFound;
    // The aggregate class is asked for first and rules out the plain one. An id that belongs to an
    // element of some third class leaves both flags false, and Create then builds the dummy.
    theFound.myAggregate = theBody->FindElementOfType(theId, zTextAggregateElement::kClassID) != nullptr;
    theFound.myText = !theFound.myAggregate && theBody->FindElementOfType(theId, zTextElement::kClassID) != nullptr;
    return theFound;
}

}   // namespace

zVWTextAggregate::zVWTextAggregate(zVWCollection* theEnclosure, cBureaucrat* theSupervisor, const zBDElem* theElement,
                                   uint16_t* theIndex, uint16_t theViewerType)
    : zVWStyledText(theEnclosure, theSupervisor, theElement, theIndex, theViewerType)
{
}

zVWTextAggregate::~zVWTextAggregate()
{
    SetState(VW_BEING_DESTROYED_STATE, true);
    // The objects' viewers point to their book-design elements: they go first.
    DestroySubviewers();
    // myAggregate may point at the element held by myNewAggregate, so both are dropped together.
    // An aggregate or objects element already in the body is not deleted here; the pointers are
    // just let go.
    myNewAggregate.reset();
    myAggregate = nullptr;
    myObjects = nullptr;
}

void zVWTextAggregate::RegisterClass()
{
    // The static flag makes later calls do nothing, so the type enters the registry once however
    // often start-up code calls this.
    static bool theIsRegistered = false;
    if (theIsRegistered)
        return;
    theIsRegistered = true;
    zInspectorRegistry::Register("zVWTextAggregate", kViewerType, &Create, zViewClassNode::Collection, 0, 0);
}

// Chooses among three viewers. An editable text gets the aggregate viewer whatever the body holds,
// because objects may still be pasted into it; a read-only one gets the aggregate or the plain
// viewer by what the body holds. An invisible element, or a read-only one that designates no text,
// gets the dummy, which still takes the element's place in the design.
std::unique_ptr<zVWView> zVWTextAggregate::Create(zVWCollection* theEnclosure, cBureaucrat* theSupervisor,
                                                  const zBDElem* theElement, uint16_t* theIndex,
                                                  uint16_t theViewerType, zInspectParameters*)
{
    // A viewer made without a design element has nothing that could hide it and counts as visible.
    const bool theVisible = !theElement || IsVisibleInChain(theEnclosure, *theElement);
    uint16_t theEditable = 3;   // unresolved counts as editable
    zBDValue theValue;
    if (theElement && ResolveBDElemProperty(*theElement, zBDKey(kISEDITABLE), theValue, theEnclosure, nullptr))
        theEditable = theValue.Get().GetUShort();
    // The lookup has to open the item's body, so it is done just for a read-only element with an
    // enclosure. Without an enclosure a read-only element keeps both flags false and ends as a
    // dummy.
    Designated theFound;
    if (theEditable == 0 && theElement && theEnclosure)
        theFound = FindDesignatedText(theEnclosure, *theElement);

    std::unique_ptr<zVWView> theViewer;
    if (theVisible && (theFound.myAggregate || theEditable != 0))
        theViewer = std::make_unique<zVWTextAggregate>(theEnclosure, theSupervisor, theElement, theIndex, theViewerType);
    else if (theVisible && theFound.myText)
        theViewer = std::make_unique<zVWPlainText>(theEnclosure, theSupervisor, theElement, theIndex, theViewerType);
    else
        theViewer = std::make_unique<zVWColDummy>(theEnclosure, theSupervisor, theElement, theIndex, theViewerType);
    // A failed build marks and destroys the half-built viewer, as every other factory does.
    return FinishViewerBuild(std::move(theViewer), [theElement, theIndex](zVWView& theBuilt) {
        // The cast relies on the three viewer classes made above being collections. A further
        // class added to the choice must be one too.
        if (theElement && theIndex)
            static_cast<zVWCollection&>(theBuilt).BuildSubviewers(theElement->GetLevel(), theIndex);
    });
}

// -- the three elements

zTextElement* zVWTextAggregate::GetTextElement(uint16_t theId)
{
    // The caller gets the text element; the aggregate and the objects element found on the way
    // stay in the members. Null comes back when there is no body or when the body is damaged.
    zTextElement* theText = nullptr;
    FindOrMakeElements(theId, theText);
    return theText;
}

// Sets up the three elements for theId. Four cases: id 0 makes a new text and makes it the root;
// an aggregate id is followed to its two parts; a plain text's id gets an aggregate around it; an
// unknown id gets a new text element under that id. In the cases that make an aggregate it stays
// outside the body, in myNewAggregate with the NewElement flag, until SaveToItem needs it.
void zVWTextAggregate::FindOrMakeElements(uint16_t theId, zTextElement*& theText)
{
    zDocumentSecondary* theBody = GetBody();
    // The state of an earlier call is cleared before the body test, so an early return leaves no
    // pointer to an element of a previous body.
    theText = nullptr;
    myAggregate = nullptr;
    myObjects = nullptr;
    myNewAggregate.reset();
    myAggregateFlags &= uint16_t(~NewElement);
    if (!theBody)
        return;
    if (theId == 0) {
        theText = zElement::CreateIn<zTextElement>(*theBody, 0);
        if (!theText)
            return;
        theBody->SetRootElement(theText->GetElementID());
        myNewAggregate = std::make_unique<zTextAggregateElement>();
        myNewAggregate->SetTextElement(*theText);
        myAggregate = myNewAggregate.get();
        myAggregateFlags |= NewElement;
        SetChanged(true);
        return;
    }
    // The aggregate in the body is the one used, so NewElement stays clear and RebuildAllLayout
    // will read the linear form from its stream.
    if (auto* theFound = dynamic_cast<zTextAggregateElement*>(
            theBody->FindElementOfType(theId, zTextAggregateElement::kClassID))) {
        myAggregate = theFound;
        theText = dynamic_cast<zTextElement*>(
            theBody->FindElementOfType(theFound->GetTextElementId(), zTextElement::kClassID));
        if (theFound->GetObjectsElementId() != 0)
            myObjects = dynamic_cast<zAggregateElement*>(
                theBody->FindElementOfType(theFound->GetObjectsElementId(), zAggregateElement::kClassID));
        // An aggregate naming no text element is a damaged body: nothing is made for it.
        return;
    }
    theText = dynamic_cast<zTextElement*>(theBody->FindElementOfType(theId, zTextElement::kClassID));
    if (!theText) {
        if (theBody->FindElement(theId))
            return;   // an element of another class: damaged, nothing is made over it
        theText = zElement::CreateIn<zTextElement>(*theBody, theId);
        if (!theText)
            return;
        // The viewer is marked changed here because the body gained an element. Wrapping a plain
        // text that was already there does not mark it, so merely looking at such a text causes no
        // save.
        SetChanged(true);
    }
    myNewAggregate = std::make_unique<zTextAggregateElement>();
    myNewAggregate->SetTextElement(*theText);
    // The wrapper takes over the text element's aux word, as it is to stand in that element's
    // place after a save.
    myNewAggregate->SetAuxWord(theText->GetAuxWord());
    myAggregate = myNewAggregate.get();
    myAggregateFlags |= NewElement;
}

// Returns the element that lists the objects' ids, making it on first need. Making it gives the
// aggregate a non-zero objects id, and from then on IsPristine is false and the text is saved as
// an aggregate, even if the objects are deleted again.
zAggregateElement* zVWTextAggregate::EnsureObjectsElement()
{
    if (myObjects || !GetBody() || !myAggregate)
        return myObjects;
    // The aggregate may name an objects element that has not been looked up yet. If the id leads
    // nowhere, a new element is made below and its id replaces the dead one.
    if (myAggregate->GetObjectsElementId() != 0) {
        myObjects = dynamic_cast<zAggregateElement*>(
            GetBody()->FindElementOfType(myAggregate->GetObjectsElementId(), zAggregateElement::kClassID));
        if (myObjects)
            return myObjects;
    }
    myObjects = zElement::CreateIn<zAggregateElement>(*GetBody(), 0);
    if (myObjects)
        myAggregate->SetObjectsElement(*myObjects);
    return myObjects;
}

// The paragraph class made here is the one that can hold embedded runs; the casts to
// zTextAggregateParagraph elsewhere depend on it.
std::unique_ptr<zParagraph> zVWTextAggregate::NewParagraphObject(uint16_t theStart, uint16_t theLength)
{
    return std::make_unique<zTextAggregateParagraph>(theStart, theLength, GetParagraphStyling(), GetTextStyling());
}

// Null when the paragraph there is not of the aggregate class; callers test for it and skip the
// paragraph.
zTextAggregateParagraph* zVWTextAggregate::AggregateParagraphAt(size_t theIndex) const
{
    return dynamic_cast<zTextAggregateParagraph*>(ParagraphAt(theIndex));
}

// -- reading and writing the structure

void zVWTextAggregate::RebuildAllLayout()
{
    // The base lays out the characters first. A new aggregate has no stored form yet, so for it
    // the base's paragraphs stand; otherwise they are thrown away below and read again from the
    // aggregate's stream, with their runs and objects.
    zVWStyledText::RebuildAllLayout();
    if ((myAggregateFlags & NewElement) || !myAggregate || !GetTextPanorama())
        return;
    // What the last reading made goes: the objects' viewers, the runs and the stylings only
    // they used.
    DestroySubviewers();
    // The order matters: the viewers go before the design elements they point to, and the
    // paragraphs before the purge, since a styling still used by a run would not count as unused.
    myEmbeddedElements.clear();
    myParagraphs.clear();
    myLines.clear();
    PurgeUnusedStylings();
    if (!LoadLinearText())
        return;   // the consistency check that follows reports it
    // With AppendedMark set the character string holds one character more than the stored linear
    // form, so the last paragraph is made one longer. Without this the paragraph lengths would
    // fall one short of the characters. An empty text first gets an empty paragraph to carry the
    // mark.
    if (IsFlag(AppendedMark)) {
        if (myParagraphs.empty())
            myParagraphs.push_back(NewParagraphObject(0, 0));
        zParagraph& theLast = *myParagraphs.back();
        theLast.SetEndFlag(true);
        theLast.InsertText(theLast.myLength, 1, GetTextStyling(), GetTextStyling());
    }
    RebuildLayout(true);
    if (GetTextPanorama())
        GetTextPanorama()->SetScrollUnits();
}

bool zVWTextAggregate::LoadLinearText()
{
    // Copies the whole stream into memory before parsing. theCount goes in as the wanted size and
    // comes back as what was read; a failed read counts as zero bytes, and the buffer is cut to
    // the count so that the parser cannot run into bytes that were not read.
    cStream* theStream = myAggregate->GetContentReader(nullptr, 0);
    std::vector<uint8_t> theBytes(theStream ? theStream->GetLength() : 0);
    uint32_t theCount = uint32_t(theBytes.size());
    if (theStream) {
        theStream->Seek(0);
        if (theCount > 0 && !theStream->Read(theBytes.data(), theCount))
            theCount = 0;
        // The stream is left at its start for the next reader.
        theStream->Seek(0);
    }
    theBytes.resize(theCount);
    // A malformed form makes the reader throw. The paragraphs read up to then are dropped, so no
    // half-read structure is laid out; the false answer ends RebuildAllLayout early.
    try {
        zDecompressor theSource(theBytes.data(), uint32_t(theBytes.size()), 1);
        ReadLinearText(theSource, myParagraphs, Stylings(), false, GetParagraphStyling(), GetTextStyling());
        // A named style is stored as its number alone: its values come from the design.
        for (zStyling* theMember : Stylings()) {
            // Picks the root stylings other than the viewer's own paragraph and text stylings.
            // Stylings based on another one are passed over here.
            auto* theBased = dynamic_cast<zBasedStyling*>(theMember);
            if (theBased && theBased->IsRoot() && theMember != GetTextStyling() && theMember != GetParagraphStyling())
                ApplyStyleElement(*theBased);
        }
        return true;
    } catch (const xKesGeneral&) {
        myParagraphs.clear();
        return false;
    }
}

// True while the set holds two stylings, the viewer's own paragraph and text stylings, and there
// is no objects element. Such a text says nothing that a plain text element could not hold, and
// SaveToItem then leaves a new aggregate out of the body.
bool zVWTextAggregate::IsPristine() const
{
    return Stylings().GetCount() == 2 && (!myAggregate || myAggregate->GetObjectsElementId() == 0);
}

int zVWTextAggregate::SaveToItem()
{
    // Read before the base call, so that whatever that call does to the flag cannot hide a change.
    // A non-zero answer from the base counts as a reason to write as well.
    const bool theChanged = zVWView::IsChanged();
    const int theSaved = zVWCollection::SaveToItem();
    if (!theChanged && theSaved == 0)
        return theSaved;
    if ((myAggregateFlags & NewElement) && IsPristine())
        return theSaved;
    // A text whose structure fails the check is not written: the body keeps the linear form of the
    // last good save.
    if (!CheckConsistency() || !myAggregate || !GetBody())
        return theSaved;
    // The ids are put in text order before the form is written, so that the list in the body and
    // the stored text describe the same sequence.
    if (!IsPristine())
        OrderObjectsElement();
    // The content goes in before the element joins the body, which then stores it with it.
    StoreLinearText();
    // The raw pointer is taken first, since the call below is handed the owning pointer and may
    // empty it. After that myAggregate refers to the element in the body, and clearing the flag
    // makes later rebuilds read from its stream.
    if (myAggregateFlags & NewElement) {
        zTextAggregateElement* theElement = myNewAggregate.get();
        // Refused: the text keeps its plain element and the flag, and this save fails.
        if (!zTextAggregateElement::TakePlaceOfTextElement(myNewAggregate, *GetBody()))
            throw xKesGeneral(kLinearTextWriteError, xKesGeneral::KeepRunning,
                              "the text aggregate element could not take the text element's place");
        myAggregate = theElement;
        myAggregateFlags &= uint16_t(~NewElement);
    }
    // The element is marked changed so that the body writes it, and the viewer's own mark is
    // cleared last. A throw in the steps before therefore leaves the viewer changed, and the save
    // can be tried again.
    myAggregate->SetFlag(zElement::kChanged, true);
    zVWView::SetChanged(false);
    return 1;
}

// Rewrites the child list in the order in which the objects stand in the text. With children 7, 9
// and a text that shows 9 before 7, the list becomes 9, 7. Pasting appends ids at the end of the
// list, so the two orders drift apart while the text is edited.
void zVWTextAggregate::OrderObjectsElement()
{
    zAggregateElement* theObjects = EnsureObjectsElement();
    if (!theObjects || theObjects->GetChildCount() == 0)
        return;
    uint16_t theChild = 0;
    FindObject(0, GetTextLength(), [&](uint32_t, zEmbeddedStyling& theStyling) {
        // The visitor answers false so that the search goes through the whole text; the test keeps
        // it from writing past the end of the list. The count itself does not change, and
        // CheckObjects has required it to equal the number of object runs.
        if (theChild < theObjects->GetChildCount())
            theObjects->SetChild(theChild++, theStyling.GetObjectIndex());
        return false;
    });
}

void zVWTextAggregate::StoreLinearText()
{
    // The form is built complete in memory first, so the old content is still untouched if
    // building it throws.
    zLinearizer theLinearizer(256, 1);
    WriteLinearText(theLinearizer, myParagraphs, Stylings());
    cStream* theStream = myAggregate->GetContentStream();
    if (!theStream)
        throw xKesGeneral(kLinearTextWriteError, xKesGeneral::KeepRunning, "the text aggregate element has no content");
    // A stream writes only over bytes it holds: it is emptied, sized to the form, then written.
    const uint32_t theLength = theLinearizer.GetLength();
    uint32_t theCount = theLength;
    theStream->SetLength(0);
    theStream->SetLength(theLength);
    theStream->Seek(0);
    // theCount comes back as the number of bytes written; a short write counts as a failure just
    // like a refused one.
    if (!theStream->Write(theLinearizer.GetBuffer(), theCount) || theCount != theLength)
        throw xKesGeneral(kLinearTextWriteError, xKesGeneral::KeepRunning, "the text's linear form could not be stored");
}

// -- consistency

bool zVWTextAggregate::IsValid() const
{
    // Until the Ready flag is set the parts are still being put together and would not agree, so
    // no verdict is given yet.
    if (!IsFlag(Ready))
        return true;
    if (!myAggregate || !zVWStyledText::IsValid())
        return false;
    // The objects' checks belong here: a failed one fails the plain viewer's check, which then
    // shows its notice and keeps the text from being written.
    try {
        CheckObjects();
    } catch (const xKesGeneral&) {
        return false;
    }
    return true;
}

// Throws at the first disagreement among the characters, the object runs, the objects element and
// the body. It changes nothing, so a failed check leaves the state as it was found.
void zVWTextAggregate::CheckObjects() const
{
    zDocumentSecondary* theBody = GetBody();
    if (myObjects && theBody)
        for (int32_t theIndex = int32_t(myObjects->GetChildCount()) - 1; theIndex >= 0; --theIndex)
            if (!theBody->FindElement(myObjects->GetChild(uint16_t(theIndex))))
                FailConsistency("an object's element is missing from the body");
    const std::string_view theText = GetCharacters();
    uint32_t theStart = 0;
    size_t theRuns = 0;
    for (size_t theIndex = 0; theIndex < myParagraphs.size(); ++theIndex) {
        const zParagraph& theEntry = *myParagraphs[theIndex];
        // A paragraph's myStart is its distance from the start of the paragraph before it, so the
        // starts are added up. With myStart 0, 10 and 5 the paragraphs begin at offsets 0, 10 and
        // 15.
        theStart += theEntry.myStart;
        if (!theEntry.IsValid())
            FailConsistency("a paragraph is not valid");
        const auto* theAggregate = dynamic_cast<const zTextAggregateParagraph*>(&theEntry);
        if (!theAggregate)
            continue;
        // Every placeholder has its object run and every object run its placeholder.
        for (size_t theRun = theAggregate->FirstEmbeddedRunFrom(0, true); theAggregate->HasRun(theRun);
             theRun = theAggregate->NextEmbeddedRun(theRun)) {
            const zRun& theEmbedded = *theAggregate->GetRun(theRun);
            const uint32_t theAt = theStart + theEmbedded.myStart;
            if (theAt >= theText.size() || theText[theAt] != zTextAggregateParagraph::kPlaceholder)
                FailConsistency("an object run stands on an ordinary character");
            if (theBody && !theBody->FindElement(theEmbedded.GetEmbeddedStyling()->GetObjectIndex()))
                FailConsistency("an object run names no element of the body");
            ++theRuns;
        }
    }
    // The loop above has shown that the runs stand on placeholders; equal totals then mean that no
    // placeholder is left without a run.
    const size_t thePlaceholders = size_t(std::count(theText.begin(), theText.end(), zTextAggregateParagraph::kPlaceholder));
    if (thePlaceholders != theRuns)
        FailConsistency("a placeholder has no object run");
    // A missing objects element is in order as long as the text has no objects.
    if (!myObjects ? theRuns != 0 : theRuns != myObjects->GetChildCount())
        FailConsistency("the objects element does not list the text's objects");
}

// -- embedded objects

bool zVWTextAggregate::CanBreakAfter(uint32_t theOffset) const
{
    // A line may end after an object even where the plain text rules would allow no break, so a
    // row of objects without blanks can still be wrapped.
    const std::string_view theText = GetCharacters();
    if (theOffset < theText.size() && theText[theOffset] == zTextAggregateParagraph::kPlaceholder)
        return true;
    return zVWStyledText::CanBreakAfter(theOffset);
}

// Finds the next placeholder, or -1. Forwards, theStart and theLimit are both included; backwards,
// theStart is left out and theLimit included. In a text of 5 characters with placeholders at 2 and
// 4, forwards from 3 to 4 finds 4, and backwards from 4 to 0 finds 2. Callers use the difference
// to go on from a hit, passing hit + 1 forwards and the hit itself backwards.
int64_t zVWTextAggregate::FindEmbeddedChar(uint32_t theStart, bool theForward, uint32_t theLimit) const
{
    const std::string_view theText = GetCharacters();
    if (theForward) {
        for (uint64_t theAt = theStart; theAt < theText.size() && theAt <= theLimit; ++theAt)
            if (theText[theAt] == zTextAggregateParagraph::kPlaceholder)
                return int64_t(theAt);
        return -1;
    }
    if (theStart == 0)
        return -1;
    // The start is cut to the text's length and the index is signed, so the loop can run below a
    // limit of 0 and end.
    for (int64_t theAt = int64_t(std::min<uint64_t>(theStart, theText.size())) - 1; theAt >= int64_t(theLimit); --theAt)
        if (theText[size_t(theAt)] == zTextAggregateParagraph::kPlaceholder)
            return theAt;
    return -1;
}

// Calls theVisit for the objects from theFrom to theLimit, both included, in text order. The
// visitor answers true to stop, and that object's offset is returned; when it answers false
// throughout, the result is -1. Callers that want to see the whole range therefore answer false. A
// placeholder without an embedded styling is passed over.
int64_t zVWTextAggregate::FindObject(uint32_t theFrom, uint32_t theLimit,
                                     const std::function<bool(uint32_t, zEmbeddedStyling&)>& theVisit) const
{
    for (int64_t theAt = FindEmbeddedChar(theFrom, true, theLimit); theAt >= 0;
         theAt = FindEmbeddedChar(uint32_t(theAt + 1), true, theLimit)) {
        zPosition thePosition;
        OffsetToPosition(uint32_t(theAt), thePosition, true);
        if (zEmbeddedStyling* theStyling = EmbeddedStylingAt(thePosition); theStyling && theVisit(uint32_t(theAt), *theStyling))
            return theAt;
    }
    return -1;
}

// Returns the styling of the object exactly at thePosition, or null for an ordinary character or a
// paragraph that cannot hold objects. The position must be resolved to a paragraph and an offset
// in it; a bare text offset is not enough.
zEmbeddedStyling* zVWTextAggregate::EmbeddedStylingAt(const zPosition& thePosition) const
{
    zTextAggregateParagraph* theEntry = AggregateParagraphAt(size_t(thePosition.myParagraphIndex));
    if (!theEntry)
        return nullptr;
    zRun* theRun = theEntry->GetRun(theEntry->EmbeddedRunIndexAt(thePosition.myOffsetInParagraph, true));
    return theRun ? theRun->GetEmbeddedStyling() : nullptr;
}

bool zVWTextAggregate::IsLinkObject(const zEmbeddedStyling& theStyling) const
{
    // The class of the element in the body decides, so an id that leads nowhere is simply no link.
    const zElement* theElement = GetBody() ? GetBody()->FindElement(theStyling.GetObjectIndex()) : nullptr;
    return theElement && theElement->GetClassID() == kLinkClassID;
}

// Makes the small design element an object's viewer is built from, one level below this viewer's
// own, or at level 1 when there is none. The list owns it and must outlive the viewer, which keeps
// pointing to it. The elements are held by pointer, so the returned reference stays good when the
// list grows.
zBDElem& zVWTextAggregate::NewEmbeddedElement(uint16_t theViewerType, uint16_t theElementId)
{
    auto theElement = std::make_unique<zBDElem>(theViewerType, uint8_t(GetElement() ? GetElement()->GetLevel() + 1 : 1));
    theElement->SetUShort(zBDKey(kELEMENTID), theElementId);
    myEmbeddedElements.push_back(std::move(theElement));
    return *myEmbeddedElements.back();
}

zVWView* zVWTextAggregate::EnsureEmbeddedViewer(zEmbeddedStyling& theStyling)
{
    // The styling remembers the viewer but does not own it; ownership is with the subviewer list.
    // Code that removes a viewer has to clear this reference first, as DeleteInParagraph does, or
    // the next call would return a dead pointer.
    if (theStyling.GetObjectRef())
        return static_cast<zVWView*>(theStyling.GetObjectRef());
    zElement* theObject = GetBody() ? GetBody()->FindElement(theStyling.GetObjectIndex()) : nullptr;
    // A damaged body names an element it lacks: no viewer, and the check reports it.
    if (!theObject)
        return nullptr;
    const uint16_t theType = theObject->GetDefaultViewerType();
    if (!zInspectorRegistry::HasFactory(theType)) {
        // The object stays an empty place in its line. The registry's box waits for the loop: a
        // modal box inside a layout would paint the text while its lines are being broken.
        if (std::find(myReportedTypes.begin(), myReportedTypes.end(), theType) == myReportedTypes.end()) {
            myReportedTypes.push_back(theType);
            if (cApplication* theApplication = cApplication::GetCurrent())
                theApplication->PostLater(std::make_unique<cMissingViewerReport>(theType));
        }
        return nullptr;
    }
    // The state is on for the time the factory runs and is taken back on both ways out, the normal
    // one and the exception.
    SetState(VW_BUILDING_SUBVIEWERS_STATE, true);
    std::unique_ptr<zVWView> theViewer;
    try {
        int16_t theKind = 0;
        zViewerFactory theFactory = zInspectorRegistry::FindCtor(theType, theKind);
        zBDElem& theElement = NewEmbeddedElement(theType, theStyling.GetObjectIndex());
        // Factories of another kind are not called; theViewer then stays null and the object gets
        // no viewer.
        if (theKind == zViewClassNode::OneElement) {
            uint16_t theCount = 0;
            theViewer = theFactory(this, this, &theElement, &theCount, theType, nullptr);
        }
    } catch (...) {
        SetState(VW_BUILDING_SUBVIEWERS_STATE, false);
        throw;
    }
    SetState(VW_BUILDING_SUBVIEWERS_STATE, false);
    if (!theViewer)
        return nullptr;
    zVWView* theBuilt = theViewer.get();
    // The raw pointer is kept because the list takes the owning one. The styling is told of the
    // viewer after the list has it, so an exception in between leaves no reference to a destroyed
    // viewer.
    AddSubviewer(std::move(theViewer));
    theStyling.SetObjectRef(theBuilt);
    if (theBuilt->IsState(VW_PANE_CONSTRUCTED_STATE))
        theBuilt->Update();
    theBuilt->SetState(VW_LAID_OUT_STATE, true);
    // The new pane has no place in a line yet. It waits out of sight until MeasureOrPlaceEmbedded
    // is called to draw, which moves it to its line.
    ParkEmbeddedViewer(*theBuilt);
    return theBuilt;
}

cPane* zVWTextAggregate::GetSubviewerPane() const
{
    // The objects' panes belong into the pane that shows the text, so that they are shown and
    // scrolled with it; the base's answer serves while there is no panorama.
    if (cPane* thePanorama = GetTextPanorama())
        return thePanorama;
    return zVWStyledText::GetSubviewerPane();
}

void zVWTextAggregate::ParkEmbeddedViewer(zVWView& theViewer)
{
    cPane* thePane = theViewer.GetOuterPaneVirtual();
    if (!thePane)
        return;
    // Parked above and left of the document, where no scrolling shows it.
    const auto* theEnclosure = dynamic_cast<const cPane*>(thePane->GetParent());
    // The pane's bounds are in its parent's window terms, which change with scrolling. They are
    // turned into document terms, tested and moved there, and turned back for SetBounds.
    const cRect theShown = thePane->GetBounds();
    const cRect theRect = theEnclosure ? theEnclosure->ClientToLogical(theShown) : theShown;
    // A left edge below zero is taken as parked already, which saves moving the pane again.
    if (theRect.GetLeft() < 0)
        return;
    const int32_t theWidth = theRect.GetWidth(), theHeight = theRect.GetHeight();
    // A pane of 40 by 20 goes to left -80, top -40, right -40, bottom -20: its size is kept and
    // its nearest corner is still a full width and height away from the origin.
    const cRect thePark(-2 * theWidth, -2 * theHeight, -theWidth, -theHeight);
    thePane->SetBounds(theEnclosure ? theEnclosure->LogicalToClient(thePark) : thePark, 1);
}

void zVWTextAggregate::ParkEmbeddedViewers(size_t theParagraph)
{
    zTextAggregateParagraph* theEntry = AggregateParagraphAt(theParagraph);
    if (!theEntry)
        return;
    // Parks the viewers that exist already; an object whose viewer has not been built is left
    // without one.
    for (size_t theRun = theEntry->FirstEmbeddedRunFrom(0, true); theEntry->HasRun(theRun);
         theRun = theEntry->NextEmbeddedRun(theRun))
        if (auto* theViewer = static_cast<zVWView*>(theEntry->GetRun(theRun)->GetEmbeddedStyling()->GetObjectRef()))
            ParkEmbeddedViewer(*theViewer);
}

// Does two jobs for the line layout. Without theDraw it returns the object's cell width and raises
// the line's height and ascent as needed; with theDraw it takes the finished line's values, moves
// the pane and sets its selection. The measuring must come first, since the place depends on the
// ascent of the whole line. An object without a viewer or pane has width 0 and leaves the line's
// values as they are.
uint16_t zVWTextAggregate::MeasureOrPlaceEmbedded(zEmbeddedStyling& theStyling, cRect& theRect, int32_t theX,
                                                  int32_t theY, uint16_t& theHeight, uint16_t& theAscent, bool theDraw,
                                                  bool theSelected)
{
    zVWView* theViewer = EnsureEmbeddedViewer(theStyling);
    cPane* thePane = theViewer ? theViewer->GetOuterPaneVirtual() : nullptr;
    if (!thePane)
        return 0;
    const cRect theBounds = thePane->GetBounds();
    const int32_t theWidth = theBounds.GetWidth(), theObjectHeight = theBounds.GetHeight();
    // The framework's baseline: the viewer's height, so that the object stands on the line.
    const int32_t theBaseline = theObjectHeight;
    const int32_t theCaret = 2;
    // The cell is 2 wider than the pane. The gap is at the left, where the caret can stand before
    // the object; drawing starts the pane at theX + 2 accordingly.
    const uint16_t theCell = uint16_t(theWidth + theCaret);
    if (!theDraw) {
        // Takes the descent the line already has out of height = ascent + descent + 4, so the 4 is
        // not added again for the next object. With height 20 and ascent 12 the descent is 4; an
        // object 30 high then makes the ascent 30 and the height 30 + 4 + 4 = 38. Zero values mean
        // that nothing on the line has been measured yet.
        const int32_t theDescentSoFar = theHeight && theAscent ? theHeight - theAscent - 4 : 0;
        theAscent = uint16_t(std::max<int32_t>(theAscent, theBaseline));
        const int32_t theDescent = std::max<int32_t>(theObjectHeight - theBaseline, theDescentSoFar);
        theHeight = uint16_t(theAscent + theDescent + 4);
        return theCell;
    }
    theRect = cRect(theX, theY, theX + theCell, theY + theHeight);
    // The object's bottom stands on the baseline. With theY 100, ascent 30 and an object 20 high,
    // the top is 110 and the bottom 130, which is theY plus the ascent.
    const int32_t theLeft = theX + theCaret, theTop = theY + theAscent - theBaseline;
    // The line is laid out in the text's document; the pane stands in its enclosure's window,
    // which shows the document scrolled, and keeps that place in the document as it scrolls.
    const cRect thePlace(theLeft, theTop, theLeft + theWidth, theTop + theObjectHeight);
    const auto* theEnclosure = dynamic_cast<const cPane*>(thePane->GetParent());
    const cRect theShown = theEnclosure ? theEnclosure->LogicalToClient(thePlace) : thePlace;
    // The pane is moved just when its place differs, so redrawing a line that has not moved leaves
    // its objects' windows where they are.
    if (theBounds.GetLeft() != theShown.GetLeft() || theBounds.GetTop() != theShown.GetTop())
        thePane->SetBounds(theShown, 1);
    // The viewer's selection is brought into line with the text's. When they agree already the
    // pane is updated directly, because then nothing else here would repaint it.
    if (theSelected && !theViewer->IsSelected())
        theViewer->Select();
    else if (!theSelected && theViewer->IsSelected())
        theViewer->DeselectAll();
    else
        thePane->Update();
    return theCell;
}

// Deletes theCount characters from theOffset, objects first, because an object also has a viewer,
// an entry in the objects element and an element in the body to be removed. What is left are
// ordinary characters, which DeleteText removes in one go.
zStyling* zVWTextAggregate::DeleteInParagraph(size_t theParagraph, uint16_t theOffset, uint16_t theCount)
{
    zTextAggregateParagraph* theEntry = AggregateParagraphAt(theParagraph);
    if (!theEntry)
        return nullptr;
    uint16_t theLeft = theCount;
    // The search starts at theOffset again after each removal, as the runs behind have moved up by
    // one, and the end shrinks with theLeft. Deleting 5 characters at 10 with objects at 11 and 13
    // removes the one at 11, finds the other now at 12, inside 10 + 4, and leaves 3 characters for
    // DeleteText.
    for (size_t theRun = theEntry->FirstEmbeddedRunFrom(theOffset, true);
         theEntry->HasRun(theRun) && theEntry->GetRun(theRun)->myStart < theOffset + theLeft;
         theRun = theEntry->FirstEmbeddedRunFrom(theOffset, true)) {
        zRun& theEmbedded = *theEntry->GetRun(theRun);
        zEmbeddedStyling* theStyling = theEmbedded.GetEmbeddedStyling();
        // Copied now because the id is still needed after the viewer is gone, and the styling may
        // go with its run at the end of the pass.
        const uint16_t theId = theStyling->GetObjectIndex();
        if (auto* theViewer = static_cast<zVWView*>(theStyling->GetObjectRef())) {
            // The reference is cleared before the viewer is destroyed, and the viewer goes before
            // the element it shows leaves the body.
            theStyling->SetObjectRef(nullptr);
            for (int32_t theIndex = 0; theIndex < GetSubviewerCount(); ++theIndex)
                if (GetSubviewerAt(theIndex) == theViewer) {
                    RemoveSubviewerAt(theIndex);
                    break;
                }
        }
        // An element already gone (a damaged body) is skipped: the run goes all the same, so the
        // characters and the paragraphs stay in step.
        if (zAggregateElement* theObjects = EnsureObjectsElement())
            theObjects->RemoveChild(theId);
        if (GetBody() && GetBody()->FindElement(theId))
            GetBody()->RemoveElement(theId);
        theEntry->DeleteEmbedded(theEmbedded.myStart, Stylings(), GetTextStyling());
        --theLeft;
    }
    // The range held nothing but objects, so there is no text left to delete and no styling to
    // hand back.
    if (theLeft == 0)
        return nullptr;
    return theEntry->DeleteText(theOffset, theLeft, &Stylings());
}

// -- the selection and its objects

bool zVWTextAggregate::HasCharacterSelection() const
{
    uint32_t theStart = 0, theEnd = 0;
    GetSelectionRange(theStart, theEnd);
    const std::string_view theText = GetCharacters();
    for (uint32_t theAt = theStart; theAt < theEnd && theAt < theText.size(); ++theAt)
        if (theText[theAt] != zTextAggregateParagraph::kPlaceholder)
            return true;
    return false;
}

bool zVWTextAggregate::IsSingleObjectSelected() const
{
    uint32_t theStart = 0, theEnd = 0;
    GetSelectionRange(theStart, theEnd);
    // Start and limit are the same offset, so the search looks at that one character.
    return theEnd == theStart + 1 && FindEmbeddedChar(theStart, true, theStart) == int64_t(theStart);
}

bool zVWTextAggregate::IsLinkSelected() const
{
    if (!IsSingleObjectSelected())
        return false;
    uint32_t theStart = 0, theEnd = 0;
    GetSelectionRange(theStart, theEnd);
    zPosition thePosition;
    OffsetToPosition(theStart, thePosition, true);
    const zEmbeddedStyling* theStyling = EmbeddedStylingAt(thePosition);
    return theStyling && IsLinkObject(*theStyling);
}

bool zVWTextAggregate::SelectionIsAllLinks() const
{
    uint32_t theStart = 0, theEnd = 0;
    GetSelectionRange(theStart, theEnd);
    // An empty selection is refused here, because the loop below would otherwise call it all
    // links.
    if (theStart == theEnd || HasCharacterSelection())
        return false;
    for (uint32_t theAt = theStart; theAt < theEnd; ++theAt) {
        zPosition thePosition;
        OffsetToPosition(theAt, thePosition, true);
        const zEmbeddedStyling* theStyling = EmbeddedStylingAt(thePosition);
        if (!theStyling || !IsLinkObject(*theStyling))
            return false;
    }
    return true;
}

bool zVWTextAggregate::IsObjectSelectedAt(uint32_t theOffset) const
{
    uint32_t theStart = 0, theEnd = 0;
    GetSelectionRange(theStart, theEnd);
    // True for an object inside a selection of objects alone. With a character in the selection
    // the answer is false for its objects too.
    return theStart != theEnd && !HasCharacterSelection() && theOffset >= theStart && theOffset < theEnd &&
           FindEmbeddedChar(theOffset, true, theOffset) == int64_t(theOffset);
}

// Selects or deselects the viewers of the objects from theStart up to, but not including, theEnd.
// Viewers already in the wanted state are not told again.
void zVWTextAggregate::SelectEmbeddedViewers(bool theSelect, uint32_t theStart, uint32_t theEnd)
{
    // Deselecting when there are no viewers has nothing to do, and going on would build viewers
    // just to leave them unselected.
    if (GetSubviewerCount() == 0 && theSelect == false)
        return;
    // An empty range must stop here: theEnd - 1 is unsigned and would wrap to the largest offset
    // when theEnd is 0.
    if (theStart >= theEnd)
        return;
    FindObject(theStart, theEnd - 1, [&](uint32_t, zEmbeddedStyling& theStyling) {
        zVWView* theViewer = EnsureEmbeddedViewer(theStyling);
        if (theViewer && !theSelect && theViewer->IsSelected())
            theViewer->DeselectAll();
        else if (theViewer && theSelect && !theViewer->IsSelected())
            theViewer->Select();
        return false;
    });
}

void zVWTextAggregate::CollectSelectedEmbeddedViewers(std::vector<zVWView*>& theViewers)
{
    theViewers.clear();
    uint32_t theStart = 0, theEnd = 0;
    GetSelectionRange(theStart, theEnd);
    if (theStart == theEnd)
        return;
    // Goes through the whole text, not the selected range: the viewer's own state decides, so an
    // object selected on its own account is found as well. The result is in text order.
    FindObject(0, GetTextLength(), [&](uint32_t, zEmbeddedStyling& theStyling) {
        zVWView* theViewer = EnsureEmbeddedViewer(theStyling);
        if (theViewer && theViewer->IsSelected())
            theViewers.push_back(theViewer);
        return false;
    });
}

// Finds the next link from theFrom towards theTo, both included in either direction. thePosition
// is set just when a link is found.
bool zVWTextAggregate::FindLinkInRange(uint32_t theFrom, uint32_t theTo, zPosition& thePosition, bool theForward) const
{
    const uint32_t theLength = GetTextLength();
    // The backward search leaves out its start, hence theFrom + 1: from 8 back to 3 it looks at 8,
    // 7, 6, 5, 4 and 3. Later backward steps pass the hit itself, which is then left out as
    // wanted.
    int64_t theAt = theForward ? FindEmbeddedChar(theFrom, true, theTo) : FindEmbeddedChar(theFrom + 1, false, theTo);
    while (theAt >= 0 && uint64_t(theAt) < theLength) {
        zPosition theCandidate;
        OffsetToPosition(uint32_t(theAt), theCandidate, true);
        if (const zEmbeddedStyling* theStyling = EmbeddedStylingAt(theCandidate); theStyling && IsLinkObject(*theStyling)) {
            thePosition = theCandidate;
            return true;
        }
        theAt = theForward ? FindEmbeddedChar(uint32_t(theAt + 1), true, theTo) : FindEmbeddedChar(uint32_t(theAt), false, theTo);
    }
    return false;
}

// -- the clipboard

void zVWTextAggregate::CopyRangeToAggregateScrap(uint32_t theStart, uint32_t theEnd, zTextAggregateScrap& theScrap)
{
    theScrap.Clear();
    const std::string_view theText = GetCharacters();
    theEnd = std::min<uint32_t>(theEnd, uint32_t(theText.size()));
    if (theStart >= theEnd)
        return;
    theScrap.GetCharacters().assign(theText.substr(theStart, theEnd - theStart));
    zPosition theFirst, theLast;
    OffsetToPosition(theStart, theFirst, true);
    OffsetToPosition(theEnd, theLast, false);
    // thePrevious is the length of the part copied last and becomes the next part's distance from
    // it. Parts of 4, 10 and 6 characters get the starts 0, 4 and 10.
    uint16_t thePrevious = 0, theObject = 0;
    for (int32_t theIndex = theFirst.myParagraphIndex; theIndex <= theLast.myParagraphIndex; ++theIndex) {
        zStyledParagraph* theEntry = StyledParagraphAt(size_t(theIndex));
        if (!theEntry)
            continue;
        const uint16_t theFrom = theIndex == theFirst.myParagraphIndex ? theFirst.myOffsetInParagraph : 0;
        const uint16_t theTo = theIndex == theLast.myParagraphIndex ? theLast.myOffsetInParagraph : theEntry->myLength;
        // An empty part (a selection that ends where a paragraph starts) is no paragraph.
        if (theFrom >= theTo)
            continue;
        std::unique_ptr<zParagraph> thePart = theEntry->CopyRange(thePrevious, theFrom, theTo, GetTextStyling());
        auto& thePiece = static_cast<zStyledParagraph&>(*thePart);
        theScrap.AddShared(thePiece.GetParagraphStyling());
        for (size_t theRun = 0; theRun < thePiece.GetRunCount(); ++theRun) {
            zRun& theEntryRun = *thePiece.GetRun(theRun);
            zEmbeddedStyling* theEmbedded = theEntryRun.GetEmbeddedStyling();
            if (!theEmbedded) {
                theScrap.AddShared(theEntryRun.myStyling);
                continue;
            }
            // The object travels as a clone; the run names its place in the scrap's list, with a
            // styling the scrap makes and owns.
            zElement* theOriginal = GetBody() ? GetBody()->FindElement(theEmbedded->GetObjectIndex()) : nullptr;
            std::unique_ptr<zGenericElement2> theClone = theOriginal ? theOriginal->Clone() : nullptr;
            auto* theElement = dynamic_cast<zElement*>(theClone.get());
            if (!theElement)
                FailConsistency("an object of the selection has no element");
            // The clone came through its generic base, and the scrap owns elements by another
            // type. Ownership is released just after the cast has succeeded; when it fails, the
            // first pointer still deletes the clone.
            theClone.release();
            theScrap.myElements.emplace_back(theElement);
            auto* theNumbered = new zEmbeddedStyling();
            theNumbered->SetObjectIndex(theObject++);
            // The set takes the styling before the run refers to it, so its deletion is settled
            // whatever follows.
            theScrap.AddOwn(theNumbered);
            theEntryRun.SetStyling(theNumbered);
        }
        thePrevious = thePiece.myLength;
        theScrap.GetParagraphs().push_back(std::move(thePart));
    }
    // Comes last, since the image is built from the characters, paragraphs and elements gathered
    // above.
    theScrap.BuildTagImage();
}

namespace {

// A global block holding theBytes; the clipboard owns it once it takes it.
HGLOBAL NewBlock(std::span<const uint8_t> theBytes)
{
    // At least one byte is asked for: a movable block of size 0 would come back as a discarded one
    // without memory.
    HGLOBAL theBlock = GlobalAlloc(GMEM_MOVEABLE, uint32_t(std::max<size_t>(theBytes.size(), 1)));
    if (!theBytes.empty())
        std::memcpy(GlobalLock(theBlock), theBytes.data(), theBytes.size());
    GlobalUnlock(theBlock);
    return theBlock;
}

bool PutBlock(cClipboard& theClipboard, uint16_t theFormat, std::span<const uint8_t> theBytes)
{
    HGLOBAL theBlock = NewBlock(theBytes);
    if (theClipboard.SetData(theFormat, theBlock))
        return true;
    // The system takes over the handle when the data is accepted; a refused one is still ours and
    // has to be freed.
    GlobalFree(theBlock);
    return false;
}

// Plain text for other programs: no placeholders, CR LF line ends, one NUL.
std::vector<uint8_t> PlainTextOf(std::string_view theCharacters)
{
    // The text "A", placeholder, "B", CR becomes the bytes A, B, CR, LF, NUL.
    std::vector<uint8_t> theBytes;
    theBytes.reserve(theCharacters.size() + 1);
    for (const char theChar : theCharacters) {
        if (theChar == zTextAggregateParagraph::kPlaceholder)
            continue;
        theBytes.push_back(uint8_t(theChar));
        if (theChar == '\r')
            theBytes.push_back('\n');
    }
    theBytes.push_back(0);
    return theBytes;
}

}   // namespace

// Puts the range on the clipboard in up to four forms: the tagged image, plain text, the elements
// and the links. The next form is put when those before it were accepted.
bool zVWTextAggregate::CopyRange(uint32_t theStart, uint32_t theEnd)
{
    if (theStart >= theEnd)
        return false;
    zTextAggregateScrap theScrap(GetParagraphStyling(), GetTextStyling());
    bool theOk = false;
    try {
        // The scrap is filled before the clipboard is emptied, so a failure in copying the range
        // leaves the old contents in place.
        CopyRangeToAggregateScrap(theStart, theEnd, theScrap);
        const size_t theObjects = theScrap.myElements.size();
        cClipboard& theClipboard = cClipboard::Get();
        if (auto* theDeferred = dynamic_cast<zDeferredClipboard*>(&theClipboard))
            theDeferred->Clear();
        cClipboardOpener theOpener(theClipboard);
        theClipboard.Empty();
        theOk = PutBlock(theClipboard, GetProgramClipboardFormat(kTAGClipboardFormat), theScrap.myTagImage);
        // The scrap has one placeholder for each element, so more characters than elements means
        // that there is ordinary text. For objects alone no plain text is offered, since it would
        // be empty.
        if (theOk && theScrap.GetCharacters().size() > theObjects)
            theOk = PutBlock(theClipboard, CF_TEXT, PlainTextOf(theScrap.GetCharacters()));
        if (theOk && theObjects > 0) {
            theOk = PutBlock(theClipboard, GetProgramClipboardFormat(kElementsClipboardFormat),
                             theScrap.MakeElementBlock(false));
            if (theOk && theScrap.HasLink())
                theOk = PutBlock(theClipboard, GetProgramClipboardFormat(kLinksClipboardFormat),
                                 theScrap.MakeElementBlock(true));
        }
    } catch (const std::exception&) {
        theOk = false;
    }
    if (!theOk)
        cErrorMessage theNotice(kCopyNotice);
    return theOk;
}

int zVWTextAggregate::Copy()
{
    uint32_t theStart = 0, theEnd = 0;
    GetSelectionRange(theStart, theEnd);
    if (theStart == theEnd)
        return 0;
    return CopyRange(theStart, theEnd) ? 1 : 0;
}

bool zVWTextAggregate::CanPasteAny() const
{
    for (uint16_t theFormat : {kTAGClipboardFormat, kMetafileClipboardFormat, kElementsClipboardFormat, kLinksClipboardFormat})
        if (IsProgramClipboardFormatAvailable(theFormat))
            return true;
    return CanPaste();
}

// Takes the richest form on offer: the tagged image, then a metafile, then elements, then links.
// With none of these it is the base's plain paste. What is read goes into a scrap first, so a bad
// block is refused before the text is touched.
int zVWTextAggregate::Paste()
{
    if (!IsEditable() || !CanPasteAny())
        return 0;
    auto theAvailable = [](uint16_t theFormat) { return IsProgramClipboardFormatAvailable(theFormat) != 0; };
    const bool theTag = theAvailable(kTAGClipboardFormat), theMetafile = theAvailable(kMetafileClipboardFormat),
               theElements = theAvailable(kElementsClipboardFormat), theLinks = theAvailable(kLinksClipboardFormat);
    if (!theTag && !theMetafile && !theElements && !theLinks)
        return zVWStyledText::Paste();
    zTextAggregateScrap theScrap(GetParagraphStyling(), GetTextStyling());
    bool theRead = false;
    try {
        cClipboard& theClipboard = cClipboard::Get();
        cClipboardOpener theOpener(theClipboard);
        if (theTag) {
            // The image is first read into the scrap's own set, where a refused block can leave
            // nothing behind in this viewer. RebindTo then reads the same text again into the
            // viewer's set, because the pasted paragraphs will refer to stylings that must live as
            // long as the viewer.
            theScrap.ReadTagImage(theClipboard.CopyData(GetProgramClipboardFormat(kTAGClipboardFormat)));
            // The block was sound: its text is read again into this viewer's set.
            theScrap.RebindTo(Stylings());
        } else if (theMetafile) {
            const std::vector<uint8_t> theBytes = theClipboard.CopyData(GetProgramClipboardFormat(kMetafileClipboardFormat));
            // A picture comes without text, so the scrap holds one element and no characters;
            // InsertAggregateScrap supplies the placeholder.
            auto thePicture = std::make_unique<zMetafileElement>();
            auto* theStream = static_cast<zTextStream*>(thePicture->GetContentStream());
            uint32_t theCount = uint32_t(theBytes.size());
            if (theCount > 0)
                theStream->WriteAt(theBytes.data(), theCount, 0);
            theScrap.myElements.push_back(std::move(thePicture));
        } else {
            theScrap.ReadElementBlock(theClipboard.CopyData(
                GetProgramClipboardFormat(theElements ? kElementsClipboardFormat : kLinksClipboardFormat)));
        }
        theRead = true;
    } catch (const xKesGeneral&) {
        theRead = false;
    }
    const int theAnswer = theRead ? InsertAggregateScrap(theScrap) : 0;
    // A refusal before the objects are moved into the body leaves them in the scrap, and that is
    // how it is recognised here.
    if (!theRead || (theAnswer == 0 && !theScrap.myElements.empty()))
        cErrorMessage theNotice(kPasteNotice);
    // RebindTo may have entered stylings that a refused or partly merged scrap does not use; they
    // are removed from the set here.
    PurgeUnusedStylings();
    return theAnswer;
}

// Moves the scrap's objects into the body, gives the runs the ids found there, and inserts the
// text. A scrap without objects goes straight to InsertScrap.
int zVWTextAggregate::InsertAggregateScrap(zTextAggregateScrap& theScrap)
{
    zDocumentSecondary* theBody = GetBody();
    if (theScrap.myElements.empty())
        return InsertScrap(theScrap);
    zAggregateElement* theObjects = EnsureObjectsElement();
    if (!theBody || !theObjects)
        return 0;
    // Elements read from an element block or a metafile have no text around them. They get one
    // placeholder each, so three elements become a text of three characters with a paragraph of
    // that length.
    const bool theObjectsOnly = theScrap.GetCharacters().empty();
    if (theObjectsOnly)
        theScrap.GetCharacters().assign(theScrap.myElements.size(), char(zTextAggregateParagraph::kPlaceholder));
    // A paragraph is at most 65535 characters: a scrap that would make a longer one is refused
    // before anything joins the body.
    zPosition theStart, theEnd;
    GetSelection(theStart, theEnd);
    // The part of the last paragraph behind the selection stays and joins the pasted text, as does
    // the part before the selection. With 40 characters before and 40 behind, a single pasted
    // paragraph of 65500 would make 65580, too many for the 16-bit length.
    const zParagraph* theLast = ParagraphAt(size_t(theEnd.myParagraphIndex));
    const uint32_t theTail = theLast ? uint32_t(theLast->myLength - theEnd.myOffsetInParagraph) : 0;
    if (theScrap.LongestParagraphBetween(theStart.myOffsetInParagraph, theTail) > kMaxParagraphLength)
        return 0;

    // The objects join the body; each id is known before any run is given it.
    std::vector<uint16_t> theIds;
    for (auto& theElement : theScrap.myElements) {
        const uint16_t theId = theBody->AddElement(std::move(theElement), 0);
        if (theId == 0) {
            for (uint16_t theAdded : theIds)
                theBody->RemoveElement(theAdded);
            theScrap.myElements.clear();
            return 0;
        }
        theIds.push_back(theId);
        theObjects->AddChild(theId);
    }
    theScrap.myElements.clear();
    if (theObjectsOnly) {
        theScrap.GetParagraphs().clear();
        auto theParagraph = std::make_unique<zTextAggregateParagraph>(0, uint16_t(theIds.size()), GetParagraphStyling(),
                                                                      GetTextStyling());
        // Only placeholders, no CR: the objects join the caret's paragraph and do not end it.
        theParagraph->SetEndFlag(false);
        for (size_t theIndex = 0; theIndex < theIds.size(); ++theIndex) {
            // These stylings go into the viewer's own set, as the pasted text will belong to it.
            auto* theObject = new zEmbeddedStyling();
            theObject->SetObjectIndex(theIds[theIndex]);
            theParagraph->InsertEmbedded(uint16_t(theIndex), theObject, Stylings());
        }
        theScrap.GetParagraphs().push_back(std::move(theParagraph));
    } else {
        // The runs name places in the scrap's list (checked when the block was read): they take
        // the ids the body gave.
        for (auto& theParagraph : theScrap.GetParagraphs())
            if (auto* theEntry = dynamic_cast<zTextAggregateParagraph*>(theParagraph.get()))
                for (size_t theRun = theEntry->FirstEmbeddedRunFrom(0, true); theEntry->HasRun(theRun);
                     theRun = theEntry->NextEmbeddedRun(theRun)) {
                    zEmbeddedStyling* theObject = theEntry->GetRun(theRun)->GetEmbeddedStyling();
                    // With the ids 12 and 15, a run that names place 1 now names element 15. This
                    // works once per styling, so two object runs must not share one: the second
                    // pass would take the new id for a place.
                    theObject->SetObjectIndex(theIds.at(theObject->GetObjectIndex()));
                }
    }
    return InsertScrap(theScrap);
}

// Objects in the paragraphs behind the selection are about to move, but a pane gets its new place
// just when its line is drawn. Parking keeps them from standing over the changed text until then.
// The selection's last paragraph is left alone.
void zVWTextAggregate::ParkObjectsAfterSelection()
{
    zPosition theStart, theEnd;
    GetSelection(theStart, theEnd);
    for (size_t theIndex = size_t(std::max(theEnd.myParagraphIndex, 0)) + 1; theIndex < myParagraphs.size(); ++theIndex)
        ParkEmbeddedViewers(theIndex);
}

int zVWTextAggregate::InsertScrap(zTextScrap& theScrap)
{
    // The selection must still be the old one when the panes are parked, as it says which
    // paragraphs lie behind the insertion.
    ParkObjectsAfterSelection();
    return zVWStyledText::InsertScrap(theScrap);
}

int zVWTextAggregate::InsertChar(uint8_t theChar)
{
    ParkObjectsAfterSelection();
    return zVWStyledText::InsertChar(theChar);
}

// -- the selection, the mouse and the keys

void zVWTextAggregate::SetSelection(const zPosition& theA, const zPosition& theB, bool theRepaint, bool theCaretAtStart)
{
    uint32_t theOldStart = 0, theOldEnd = 0;
    GetSelectionRange(theOldStart, theOldEnd);
    zVWStyledText::SetSelection(theA, theB, theRepaint, theCaretAtStart);
    uint32_t theStart = 0, theEnd = 0;
    GetSelectionRange(theStart, theEnd);
    if (theStart == theOldStart && theEnd == theOldEnd)
        return;
    // The old range is deselected before the new one is selected, so an object that lies in both
    // ends up selected.
    if (theOldStart != theOldEnd)
        SelectEmbeddedViewers(false, theOldStart, theOldEnd);
    if (theStart != theEnd)
        SelectEmbeddedViewers(true, theStart, theEnd);
}

void zVWTextAggregate::CollapseSelection(bool theToStart, bool theClearOthers)
{
    uint32_t theStart = 0, theEnd = 0;
    GetSelectionRange(theStart, theEnd);
    if (theStart == theEnd)
        return;
    // Goes through the viewers rather than the range, which also reaches one that was selected on
    // its own.
    for (int32_t theIndex = 0; theIndex < GetSubviewerCount(); ++theIndex)
        GetSubviewerAt(theIndex)->DeselectAll();
    zVWStyledText::CollapseSelection(theToStart, theClearOthers);
}

bool zVWTextAggregate::HasFocus() const
{
    // The text counts as focused while the focus is inside one of its objects' panes, provided
    // that viewer has been laid out.
    if (zVWStyledText::HasFocus())
        return true;
    if (!IsFlag(Ready))
        return false;
    for (int32_t theIndex = 0; theIndex < GetSubviewerCount(); ++theIndex) {
        const zVWView* theViewer = GetSubviewerAt(theIndex);
        const cPane* thePane = theViewer->GetOuterPaneVirtual();
        if (theViewer->IsState(VW_LAID_OUT_STATE) && thePane && thePane->HasFocusWithin())
            return true;
    }
    return false;
}

int zVWTextAggregate::MouseDown(const cPoint& thePoint, uint16_t theFlags)
{
    // Control on a link leaves the click to the link; every other press is the text's.
    const bool theShift = (theFlags & MK_SHIFT) != 0 || GetKeyState(VK_SHIFT) < 0;
    const bool theControl = (theFlags & MK_CONTROL) != 0 || GetKeyState(VK_CONTROL) < 0;
    if (IsFlag(Selectable) && theControl && !theShift) {
        zPosition thePosition;
        PositionAtPoint(thePoint, thePosition);
        if (const zEmbeddedStyling* theObject = EmbeddedStylingAt(thePosition); theObject && IsLinkObject(*theObject))
            return 0;
    }
    return zVWStyledText::MouseDown(thePoint, theFlags);
}

// Searches the text for the object shown by theViewer and gives its offset, or -1 when the viewer
// is not one of this text's. The stored reference was made from a zVWView pointer, so the address
// compared must be of that type too.
int64_t zVWTextAggregate::OffsetOfEmbeddedViewer(const zVWView& theViewer) const
{
    return FindObject(0, GetTextLength(), [&](uint32_t, const zEmbeddedStyling& theStyling) {
        return theStyling.GetObjectRef() == static_cast<const void*>(&theViewer);
    });
}

// Handles a press reported by an object's viewer; other targets go to the base. The object takes
// one character, so the press is turned into the position before or after it. A shift press
// extends the selection, control on a link is left to the link, and a plain press sets the caret
// and starts a drag.
int zVWTextAggregate::SelectByClick(zVWView* theTarget, zVWView* theSource, cPoint theFirst, cPoint theSecond,
                                    uint16_t theFlags, int* theSelect)
{
    const int64_t theObject = theTarget && theTarget != this ? OffsetOfEmbeddedViewer(*theTarget) : -1;
    if (theObject < 0)
        return zVWStyledText::SelectByClick(theTarget, theSource, theFirst, theSecond, theFlags, theSelect);
    if (theSelect)
        *theSelect = 0;
    // A text without a scroller of its own asks the enclosing viewer first, and its non-zero
    // answer settles the press.
    if (!GetScrollerPane() && GetEnclosure())
        if (int theAnswer = GetEnclosure()->SelectByClick(theTarget, this, theFirst, theSecond, theFlags, theSelect))
            return theAnswer;
    if (!IsFlag(Selectable))
        return 0;
    zTextPanorama* thePanorama = GetTextPanorama();
    if (thePanorama && !thePanorama->HasFocus())
        thePanorama->TakeFocus();
    zPosition theBefore, theAfter;
    OffsetToPosition(uint32_t(theObject), theBefore, true);
    OffsetToPosition(uint32_t(theObject + 1), theAfter, false);
    const zEmbeddedStyling* theStyling = EmbeddedStylingAt(theBefore);
    const bool theOnLink = theStyling && IsLinkObject(*theStyling);
    zPosition theFrom, theTo;
    GetSelection(theFrom, theTo);
    // The old selection is measured before it is cleared or collapsed, because the extending below
    // depends on where it started.
    const uint32_t theStart = std::min(theFrom.myOffset, theTo.myOffset);
    const bool theEmpty = theFrom.myOffset == theTo.myOffset;
    if (theEmpty)
        ClearSelection();
    // Left or right of the object's pane, in the pane's own terms.
    const cPane* thePane = theTarget->GetOuterPaneVirtual();
    const int32_t theWidth = thePane ? thePane->GetBounds().GetWidth() : 0;
    const bool theLeftOf = theFirst.GetX() < 0, theRightOf = theFirst.GetX() >= theWidth;
    const bool theShift = (theFlags & MK_SHIFT) != 0 || GetKeyState(VK_SHIFT) < 0;
    const bool theControl = (theFlags & MK_CONTROL) != 0 || GetKeyState(VK_CONTROL) < 0;
    if (theShift) {
        if (!theControl) {
            // Extending backwards stops before the object unless the press was right of it;
            // forwards it takes the object unless the press was left of it.
            const bool theBackward = theAfter.myOffset <= theStart;
            // With the selection 10 to 14 and an object at 5, a press on the object extends back
            // to 5 and takes it, while a press right of it stops at 6. With the object at 20, a
            // press on it extends to 21 and a press left of it stops at 20.
            ExtendSelectionTo(theBackward ? (theRightOf ? theAfter : theBefore) : (theLeftOf ? theBefore : theAfter), true,
                              theBackward);
        }
        return 1;
    }
    if (theControl && theOnLink)
        return 0;
    if (!theEmpty)
        CollapseSelection(true, true);
    // Control on an object that is no link drops the selection but sets no caret and starts no
    // drag.
    if (!theControl) {
        const zPosition& theCaret = theRightOf ? theAfter : theBefore;
        SetCaret(theCaret);
        if (thePanorama)
            thePanorama->BeginDragSelection(theCaret, theCaret, 0);
    }
    return 1;
}

// In a read-only text the Return key opens the selected link. Otherwise, or when the link has been
// scrolled out of view, the key is the base's.
int zVWTextAggregate::HandleChar(uint8_t theChar, uint16_t theRepeat, uint16_t theFlags)
{
    if (theChar != '\r' || IsEditable() || !IsLinkSelected())
        return zVWStyledText::HandleChar(theChar, theRepeat, theFlags);
    uint32_t theStart = 0, theEnd = 0, theFirst = 0, theLast = 0;
    GetSelectionRange(theStart, theEnd);
    GetVisibleRange(theFirst, theLast);
    if (theStart < theFirst || theStart > theLast)
        return zVWStyledText::HandleChar(theChar, theRepeat, theFlags);
    zPosition thePosition;
    OffsetToPosition(theStart, thePosition, true);
    zEmbeddedStyling* theObject = EmbeddedStylingAt(thePosition);
    zVWView* theLink = theObject ? EnsureEmbeddedViewer(*theObject) : nullptr;
    // Whatever opening the link raises stays there: the key is taken all the same.
    try {
        if (theLink)
            theLink->HandleCommand(kOpenCommand, this, 1);
    } catch (const std::exception&) {
    }
    return 1;
}

int zVWTextAggregate::HandleNavigationKey(uint16_t theKey)
{
    // An editable text moves its caret; a read-only one steps from link to link.
    if (IsEditable())
        return zVWStyledText::HandleNavigationKey(theKey);
    switch (theKey) {
    case VK_HOME: return MoveHomeEndToLink(true);
    case VK_END: return MoveHomeEndToLink(false);
    case VK_PRIOR: return MovePageToLink(true);
    case VK_NEXT: return MovePageToLink(false);
    case VK_UP: return MoveUpDownToLink(true);
    case VK_DOWN: return MoveUpDownToLink(false);
    default: return zVWStyledText::HandleNavigationKey(theKey);
    }
}

uint16_t zVWTextAggregate::HandleOwnCommand(uint16_t theCommand, cObject* theArgument, uint16_t thePhase,
                                           uint16_t* theOut)
{
    return RouteToSelectedObjects(theCommand, theArgument, thePhase, theOut, true);
}

uint16_t zVWTextAggregate::HandleOwnCommandLast(uint16_t theCommand, cObject* theArgument, uint16_t thePhase,
                                               uint16_t* theOut)
{
    return RouteToSelectedObjects(theCommand, theArgument, thePhase, theOut, false);
}

// Offers a command to the viewers of the selected objects in text order. An answer with the lowest
// bit clear ends the round, so of three objects the third is not asked if the second gives one. If
// none does, the last answer is returned, and kNoHandler when there is no selected viewer.
// theOwnFirst chooses which of a viewer's two entry points is used.
uint16_t zVWTextAggregate::RouteToSelectedObjects(uint16_t theCommand, cObject* theArgument, uint16_t thePhase,
                                                 uint16_t* theOut, bool theOwnFirst)
{
    uint32_t theStart = 0, theEnd = 0;
    GetSelectionRange(theStart, theEnd);
    if (theStart == theEnd)
        return kNoHandler;
    // A command that is off where nobody handles it stays off for a selection with characters in
    // it: the objects' answer would not hold for the text around them.
    if (thePhase != 0 && HasCharacterSelection() && zCommandDict::LookupUnhandledFlag(theCommand) != 0) {
        if (theOut)
            *theOut = 0;
        return kNotHandled;
    }
    std::vector<zVWView*> theViewers;
    CollectSelectedEmbeddedViewers(theViewers);
    uint16_t theResult = kNoHandler;
    for (zVWView* theViewer : theViewers) {
        theResult = theOwnFirst ? theViewer->DoCommand(theCommand, theArgument, thePhase, theOut)
                                : theViewer->DoCommandDictionaryFirst(theCommand, theArgument, thePhase, theOut);
        if ((theResult & 1) == 0)
            break;
    }
    return theResult;
}

uint16_t zVWTextAggregate::EnableStyleCommand(cObject* theArgument, uint16_t theCommand, uint16_t theQuery,
                                             uint16_t* theOut)
{
    uint32_t theStart = 0, theEnd = 0;
    GetSelectionRange(theStart, theEnd);
    // An empty selection and one with characters have a text style to work on and are the base's.
    // Objects alone answer that the style command is off.
    if (theStart == theEnd || HasCharacterSelection())
        return zVWStyledText::EnableStyleCommand(theArgument, theCommand, theQuery, theOut);
    if (theOut)
        *theOut = 0;
    return kNotHandled;
}

void zVWTextAggregate::UpdateCommandState(cCommandStatus& theStatus, uint16_t theWord)
{
    // The base sets the states first; the commands switched off below would be overruled if it ran
    // afterwards.
    zVWStyledText::UpdateCommandState(theStatus, theWord);
    // Objects alone carry no text style.
    uint32_t theStart = 0, theEnd = 0;
    GetSelectionRange(theStart, theEnd);
    if (theStart == theEnd || HasCharacterSelection())
        return;
    // The ids between the two ends are not all style commands, so each is tested; the alignment
    // ids are switched off as an unbroken range.
    for (uint16_t theCommand = zStyleCommands::kFirstFamily; theCommand <= zStyleCommands::kLastSize; ++theCommand)
        if (zStyleCommands::IsStyleCommand(theCommand))
            theStatus.Disable(theCommand);
    for (uint16_t theCommand = zStyleCommands::ID_CMD_ALIGN_LEFT; theCommand <= zStyleCommands::ID_CMD_ALIGN_RIGHT; ++theCommand)
        theStatus.Disable(theCommand);
}

// Gives the offsets of the first and the last character on the visible lines, both included, as
// FindLinkInRange expects. A bottom line that starts at 120 with 30 characters gives 149; an empty
// one gives its own start.
void zVWTextAggregate::GetVisibleRange(uint32_t& theFirst, uint32_t& theLast) const
{
    zPosition theTop, theBottom;
    TopVisibleLine(theTop);
    BottomVisibleLine(theBottom);
    theFirst = theTop.myOffset;
    const zLine* theLine = LineAt(size_t(std::max(theBottom.myLineIndex, 0)));
    const uint32_t theLength = theLine ? theLine->myLength : 0;
    theLast = theBottom.myOffset + (theLength > 0 ? theLength - 1 : 0);
}

void zVWTextAggregate::SelectLinkAt(const zPosition& thePosition, bool theBackward)
{
    // A link is one character, so selecting the link at 57 means the range 57 to 58. theBackward
    // puts the caret at the start of that range.
    zPosition theNext = thePosition;
    ShiftPosition(theNext, 1);
    OffsetToPosition(theNext.myOffset, theNext, false);
    SetSelection(thePosition, theNext, true, theBackward);
}

// Brings the selection to a link on the screen after scrolling. A selected link that is still
// visible stays; otherwise the link nearest the top is taken, or nearest the bottom when
// theBackward is set. With no link in view, a selected link outside it is given up.
void zVWTextAggregate::SelectVisibleLink(bool theBackward)
{
    uint32_t theFirst = 0, theLast = 0, theStart = 0, theEnd = 0;
    GetVisibleRange(theFirst, theLast);
    GetSelectionRange(theStart, theEnd);
    if (IsLinkSelected() && theStart >= theFirst && theStart <= theLast)
        return;
    zPosition theFound;
    if (FindLinkInRange(theBackward ? theLast : theFirst, theBackward ? theFirst : theLast, theFound, !theBackward))
        SelectLinkAt(theFound, theBackward);
    else if (IsLinkSelected())
        CollapseSelection(theBackward, true);
}

int zVWTextAggregate::MoveHomeEndToLink(bool theToStart)
{
    // The scroll comes first, because the visible range is worked out from the lines shown
    // afterwards.
    if (zTextPanorama* thePanorama = GetTextPanorama())
        thePanorama->Scroll(SB_VERT, theToStart ? SB_TOP : SB_BOTTOM);
    SelectVisibleLink(theToStart);
    return 1;
}

int zVWTextAggregate::MovePageToLink(bool theUp)
{
    zTextPanorama* thePanorama = GetTextPanorama();
    if (!thePanorama)
        return 0;
    // An unchanged visible rectangle means that the text is already at its end. The answer is then
    // 0 and the selected link stays as it is.
    const cRect theBefore = thePanorama->GetVisibleRect();
    thePanorama->Scroll(SB_VERT, theUp ? SB_PAGEUP : SB_PAGEDOWN);
    if (thePanorama->GetVisibleRect() == theBefore)
        return 0;
    SelectVisibleLink(theUp);
    return 1;
}

// Steps to the neighbouring link while there is one in view, without scrolling. Otherwise the text
// scrolls by a line and SelectVisibleLink decides: the current link stays selected while it
// remains in view, so repeated presses scroll through a stretch without links.
int zVWTextAggregate::MoveUpDownToLink(bool theUp)
{
    uint32_t theFirst = 0, theLast = 0, theStart = 0, theEnd = 0;
    GetVisibleRange(theFirst, theLast);
    GetSelectionRange(theStart, theEnd);
    if (IsLinkSelected() && theStart >= theFirst && theStart <= theLast) {
        zPosition theFound;
        const bool theSearched = theUp ? theStart > theFirst + 1 : theStart + 1 < theLast;
        if (theSearched && FindLinkInRange(theUp ? theStart - 1 : theStart + 1, theUp ? theFirst : theLast, theFound, !theUp)) {
            SelectLinkAt(theFound, theUp);
            return 1;
        }
    }
    if (zTextPanorama* thePanorama = GetTextPanorama())
        thePanorama->Scroll(SB_VERT, theUp ? SB_LINEUP : SB_LINEDOWN);
    SelectVisibleLink(theUp);
    return 1;
}
