#include "text/text_aggregate_viewer.h"

#include "bookdesign/bd_elem.h"
#include "documents/aggregate_element.h"
#include "documents/clipboard_formats.h"
#include "documents/document_secondary.h"
#include "documents/text_element.h"
#include "items/item_locker.h"
#include "platform/core/global_memory.h"
#include "platform/core/stream.h"
#include "platform/frame/error_message.h"
#include "platform/frame/kes_general.h"
#include "platform/ui/clipboard_opener.h"
#include "platform/ui/pane.h"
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
constexpr uint16_t kISEDITABLE = 280, kELEMENTID = 305, kELEMENTNAME = 345, kISVISIBLE = 357;

[[noreturn]] void FailConsistency(const char* theWhat)
{
    throw xKesGeneral(zVWPlainText::kConsistencyNotice, xKesGeneral::KeepRunning, theWhat);
}

// ISVISIBLE of the element, else of the nearest enclosing viewer's element that has it, read in
// the context of the viewer that owns the element where it was found.
bool IsVisibleInChain(zVWCollection* theEnclosure, const zBDElem& theElement)
{
    if (theElement.FindKeyValue(zBDKey(kISVISIBLE)))
        return IsElementVisible(theEnclosure, theElement);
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
    bool myAggregate = false;
    bool myText = false;
};

Designated FindDesignatedText(zVWCollection* theEnclosure, const zBDElem& theElement)
{
    Designated theFound;
    zItemLocker theLocker(theEnclosure->GetItemzOID(), kBodyPart);
    auto* theBody = theLocker.GetPtrAs<zDocumentSecondary>();
    if (!theBody)
        return theFound;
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
    myNewAggregate.reset();
    myAggregate = nullptr;
    myObjects = nullptr;
}

void zVWTextAggregate::RegisterClass()
{
    static bool theIsRegistered = false;
    if (theIsRegistered)
        return;
    theIsRegistered = true;
    zInspectorRegistry::Register("zVWTextAggregate", kViewerType, &Create, zViewClassNode::Collection, 0, 0);
}

std::unique_ptr<zVWView> zVWTextAggregate::Create(zVWCollection* theEnclosure, cBureaucrat* theSupervisor,
                                                  const zBDElem* theElement, uint16_t* theIndex,
                                                  uint16_t theViewerType, zInspectParameters*)
{
    const bool theVisible = !theElement || IsVisibleInChain(theEnclosure, *theElement);
    uint16_t theEditable = 3;   // unresolved counts as editable
    zBDValue theValue;
    if (theElement && ResolveBDElemProperty(*theElement, zBDKey(kISEDITABLE), theValue, theEnclosure, nullptr))
        theEditable = theValue.Get().GetUShort();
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
        if (theElement && theIndex)
            static_cast<zVWCollection&>(theBuilt).BuildSubviewers(theElement->GetLevel(), theIndex);
    });
}

// -- the three elements

zTextElement* zVWTextAggregate::GetTextElement(uint16_t theId)
{
    zTextElement* theText = nullptr;
    FindOrMakeElements(theId, theText);
    return theText;
}

void zVWTextAggregate::FindOrMakeElements(uint16_t theId, zTextElement*& theText)
{
    zDocumentSecondary* theBody = GetBody();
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
        SetChanged(true);
    }
    myNewAggregate = std::make_unique<zTextAggregateElement>();
    myNewAggregate->SetTextElement(*theText);
    myNewAggregate->SetAuxWord(theText->GetAuxWord());
    myAggregate = myNewAggregate.get();
    myAggregateFlags |= NewElement;
}

zAggregateElement* zVWTextAggregate::EnsureObjectsElement()
{
    if (myObjects || !GetBody() || !myAggregate)
        return myObjects;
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

std::unique_ptr<zParagraph> zVWTextAggregate::NewParagraphObject(uint16_t theStart, uint16_t theLength)
{
    return std::make_unique<zTextAggregateParagraph>(theStart, theLength, GetParagraphStyling(), GetTextStyling());
}

zTextAggregateParagraph* zVWTextAggregate::AggregateParagraphAt(size_t theIndex) const
{
    return dynamic_cast<zTextAggregateParagraph*>(ParagraphAt(theIndex));
}

// -- reading and writing the structure

void zVWTextAggregate::RebuildAllLayout()
{
    zVWStyledText::RebuildAllLayout();
    if ((myAggregateFlags & NewElement) || !myAggregate || !GetTextPanorama())
        return;
    // What the last reading made goes: the objects' viewers, the runs and the stylings only
    // they used.
    DestroySubviewers();
    myEmbeddedElements.clear();
    myParagraphs.clear();
    myLines.clear();
    PurgeUnusedStylings();
    if (!LoadLinearText())
        return;   // the consistency check that follows reports it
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
    cStream* theStream = myAggregate->GetContentReader(nullptr, 0);
    std::vector<uint8_t> theBytes(theStream ? theStream->GetLength() : 0);
    uint32_t theCount = uint32_t(theBytes.size());
    if (theStream) {
        theStream->Seek(0);
        if (theCount > 0 && !theStream->Read(theBytes.data(), theCount))
            theCount = 0;
        theStream->Seek(0);
    }
    theBytes.resize(theCount);
    try {
        zDecompressor theSource(theBytes.data(), uint32_t(theBytes.size()), 1);
        ReadLinearText(theSource, myParagraphs, GetStylingSet(), false, GetParagraphStyling(), GetTextStyling());
        return true;
    } catch (const xKesGeneral&) {
        myParagraphs.clear();
        return false;
    }
}

bool zVWTextAggregate::IsPristine() const
{
    return GetStylingSet().GetCount() == 2 && (!myAggregate || myAggregate->GetObjectsElementId() == 0);
}

int zVWTextAggregate::SaveToItem()
{
    const bool theChanged = zVWView::IsChanged();
    const int theSaved = zVWCollection::SaveToItem();
    if (!theChanged && theSaved == 0)
        return theSaved;
    if ((myAggregateFlags & NewElement) && IsPristine())
        return theSaved;
    if (!CheckConsistency() || !myAggregate || !GetBody())
        return theSaved;
    if (!IsPristine())
        OrderObjectsElement();
    // The content goes in before the element joins the body, which then stores it with it.
    StoreLinearText();
    if (myAggregateFlags & NewElement) {
        zTextAggregateElement* theElement = myNewAggregate.get();
        // Refused: the text keeps its plain element and the flag, and this save fails.
        if (!zTextAggregateElement::TakePlaceOfTextElement(myNewAggregate, *GetBody()))
            throw xKesGeneral(kLinearTextWriteError, xKesGeneral::KeepRunning,
                              "the text aggregate element could not take the text element's place");
        myAggregate = theElement;
        myAggregateFlags &= uint16_t(~NewElement);
    }
    myAggregate->SetFlag(zElement::kChanged, true);
    zVWView::SetChanged(false);
    return 1;
}

void zVWTextAggregate::OrderObjectsElement()
{
    zAggregateElement* theObjects = EnsureObjectsElement();
    if (!theObjects || theObjects->GetChildCount() == 0)
        return;
    uint16_t theChild = 0;
    const uint32_t theLength = GetTextLength();
    for (int64_t theAt = FindEmbeddedChar(0, true, theLength); theAt >= 0;
         theAt = FindEmbeddedChar(uint32_t(theAt + 1), true, theLength)) {
        zPosition thePosition;
        OffsetToPosition(uint32_t(theAt), thePosition, true);
        const zEmbeddedStyling* theStyling = EmbeddedStylingAt(thePosition);
        if (theStyling && theChild < theObjects->GetChildCount())
            theObjects->SetChild(theChild++, theStyling->GetObjectIndex());
    }
}

void zVWTextAggregate::StoreLinearText()
{
    zLinearizer theLinearizer(256, 1);
    WriteLinearText(theLinearizer, myParagraphs, GetStylingSet());
    cStream* theStream = myAggregate->GetContentStream();
    if (!theStream)
        throw xKesGeneral(kLinearTextWriteError, xKesGeneral::KeepRunning, "the text aggregate element has no content");
    theStream->SetLength(0);
    theStream->Seek(0);
    uint32_t theCount = theLinearizer.GetLength();
    theStream->Write(theLinearizer.GetBuffer(), theCount);
}

// -- consistency

bool zVWTextAggregate::IsValid() const
{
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
    const size_t thePlaceholders = size_t(std::count(theText.begin(), theText.end(), zTextAggregateParagraph::kPlaceholder));
    if (thePlaceholders != theRuns)
        FailConsistency("a placeholder has no object run");
    if (!myObjects ? theRuns != 0 : theRuns != myObjects->GetChildCount())
        FailConsistency("the objects element does not list the text's objects");
}

// -- embedded objects

bool zVWTextAggregate::CanBreakAfter(uint32_t theOffset) const
{
    const std::string_view theText = GetCharacters();
    if (theOffset < theText.size() && theText[theOffset] == zTextAggregateParagraph::kPlaceholder)
        return true;
    return zVWStyledText::CanBreakAfter(theOffset);
}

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
    for (int64_t theAt = int64_t(std::min<uint64_t>(theStart, theText.size())) - 1; theAt >= int64_t(theLimit); --theAt)
        if (theText[size_t(theAt)] == zTextAggregateParagraph::kPlaceholder)
            return theAt;
    return -1;
}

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
    const zElement* theElement = GetBody() ? GetBody()->FindElement(theStyling.GetObjectIndex()) : nullptr;
    return theElement && theElement->GetClassID() == kLinkClassID;
}

zBDElem& zVWTextAggregate::NewEmbeddedElement(uint16_t theViewerType, uint16_t theElementId)
{
    auto theElement = std::make_unique<zBDElem>(theViewerType, uint8_t(GetElement() ? GetElement()->GetLevel() + 1 : 1));
    theElement->SetUShort(zBDKey(kELEMENTID), theElementId);
    myEmbeddedElements.push_back(std::move(theElement));
    return *myEmbeddedElements.back();
}

zVWView* zVWTextAggregate::EnsureEmbeddedViewer(zEmbeddedStyling& theStyling)
{
    if (theStyling.GetObjectRef())
        return static_cast<zVWView*>(theStyling.GetObjectRef());
    zElement* theObject = GetBody() ? GetBody()->FindElement(theStyling.GetObjectIndex()) : nullptr;
    // A damaged body names an element it lacks: no viewer, and the check reports it.
    if (!theObject)
        return nullptr;
    SetState(VW_BUILDING_SUBVIEWERS_STATE, true);
    std::unique_ptr<zVWView> theViewer;
    try {
        const uint16_t theType = theObject->GetDefaultViewerType();
        int16_t theKind = 0;
        zViewerFactory theFactory = zInspectorRegistry::FindCtor(theType, theKind);
        zBDElem& theElement = NewEmbeddedElement(theType, theStyling.GetObjectIndex());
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
    AddSubviewer(std::move(theViewer));
    theStyling.SetObjectRef(theBuilt);
    if (theBuilt->IsState(VW_PANE_CONSTRUCTED_STATE))
        theBuilt->Update();
    theBuilt->SetState(VW_LAID_OUT_STATE, true);
    ParkEmbeddedViewer(*theBuilt);
    return theBuilt;
}

void zVWTextAggregate::ParkEmbeddedViewer(zVWView& theViewer)
{
    cPane* thePane = theViewer.GetOuterPaneVirtual();
    if (!thePane)
        return;
    cRect theRect = thePane->GetBounds();
    if (theRect.GetLeft() < 0)
        return;
    const int32_t theWidth = theRect.GetWidth(), theHeight = theRect.GetHeight();
    thePane->SetBounds(cRect(-2 * theWidth, -2 * theHeight, -theWidth, -theHeight), 1);
}

void zVWTextAggregate::ParkEmbeddedViewers(size_t theParagraph)
{
    zTextAggregateParagraph* theEntry = AggregateParagraphAt(theParagraph);
    if (!theEntry)
        return;
    for (size_t theRun = theEntry->FirstEmbeddedRunFrom(0, true); theEntry->HasRun(theRun);
         theRun = theEntry->NextEmbeddedRun(theRun))
        if (auto* theViewer = static_cast<zVWView*>(theEntry->GetRun(theRun)->GetEmbeddedStyling()->GetObjectRef()))
            ParkEmbeddedViewer(*theViewer);
}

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
    const uint16_t theCell = uint16_t(theWidth + theCaret);
    if (!theDraw) {
        const int32_t theDescentSoFar = theHeight && theAscent ? theHeight - theAscent - 4 : 0;
        theAscent = uint16_t(std::max<int32_t>(theAscent, theBaseline));
        const int32_t theDescent = std::max<int32_t>(theObjectHeight - theBaseline, theDescentSoFar);
        theHeight = uint16_t(theAscent + theDescent + 4);
        return theCell;
    }
    theRect = cRect(theX, theY, theX + theCell, theY + theHeight);
    const int32_t theLeft = theX + theCaret, theTop = theY + theAscent - theBaseline;
    if (theBounds.GetLeft() != theLeft || theBounds.GetTop() != theTop)
        thePane->SetBounds(cRect(theLeft, theTop, theLeft + theWidth, theTop + theObjectHeight), 1);
    if (theSelected && !theViewer->IsSelected())
        theViewer->Select();
    else if (!theSelected && theViewer->IsSelected())
        theViewer->DeselectAll();
    else
        thePane->Update();
    return theCell;
}

zStyling* zVWTextAggregate::DeleteInParagraph(size_t theParagraph, uint16_t theOffset, uint16_t theCount)
{
    zTextAggregateParagraph* theEntry = AggregateParagraphAt(theParagraph);
    if (!theEntry)
        return nullptr;
    uint16_t theLeft = theCount;
    for (size_t theRun = theEntry->FirstEmbeddedRunFrom(theOffset, true);
         theEntry->HasRun(theRun) && theEntry->GetRun(theRun)->myStart < theOffset + theLeft;
         theRun = theEntry->FirstEmbeddedRunFrom(theOffset, true)) {
        zRun& theEmbedded = *theEntry->GetRun(theRun);
        zEmbeddedStyling* theStyling = theEmbedded.GetEmbeddedStyling();
        const uint16_t theId = theStyling->GetObjectIndex();
        if (auto* theViewer = static_cast<zVWView*>(theStyling->GetObjectRef())) {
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
        theEntry->DeleteEmbedded(theEmbedded.myStart, GetStylingSet(), GetTextStyling());
        --theLeft;
    }
    if (theLeft == 0)
        return nullptr;
    return theEntry->DeleteText(theOffset, theLeft, &GetStylingSet());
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
    return theStart != theEnd && !HasCharacterSelection() && theOffset >= theStart && theOffset < theEnd &&
           FindEmbeddedChar(theOffset, true, theOffset) == int64_t(theOffset);
}

void zVWTextAggregate::SelectEmbeddedViewers(bool theSelect, uint32_t theStart, uint32_t theEnd)
{
    if (GetSubviewerCount() == 0 && theSelect == false)
        return;
    if (theStart >= theEnd)
        return;
    for (int64_t theAt = FindEmbeddedChar(theStart, true, theEnd - 1); theAt >= 0;
         theAt = FindEmbeddedChar(uint32_t(theAt + 1), true, theEnd - 1)) {
        zPosition thePosition;
        OffsetToPosition(uint32_t(theAt), thePosition, true);
        zEmbeddedStyling* theStyling = EmbeddedStylingAt(thePosition);
        zVWView* theViewer = theStyling ? EnsureEmbeddedViewer(*theStyling) : nullptr;
        if (!theViewer)
            continue;
        if (!theSelect && theViewer->IsSelected())
            theViewer->DeselectAll();
        else if (theSelect && !theViewer->IsSelected())
            theViewer->Select();
    }
}

void zVWTextAggregate::CollectSelectedEmbeddedViewers(std::vector<zVWView*>& theViewers)
{
    theViewers.clear();
    uint32_t theStart = 0, theEnd = 0;
    GetSelectionRange(theStart, theEnd);
    if (theStart == theEnd)
        return;
    const uint32_t theLength = GetTextLength();
    for (int64_t theAt = FindEmbeddedChar(0, true, theLength); theAt >= 0;
         theAt = FindEmbeddedChar(uint32_t(theAt + 1), true, theLength)) {
        zPosition thePosition;
        OffsetToPosition(uint32_t(theAt), thePosition, true);
        zEmbeddedStyling* theStyling = EmbeddedStylingAt(thePosition);
        zVWView* theViewer = theStyling ? EnsureEmbeddedViewer(*theStyling) : nullptr;
        if (theViewer && theViewer->IsSelected())
            theViewers.push_back(theViewer);
    }
}

bool zVWTextAggregate::FindLinkInRange(uint32_t theFrom, uint32_t theTo, zPosition& thePosition, bool theForward) const
{
    const uint32_t theLength = GetTextLength();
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
    theScrap.myCharacters.assign(theText.substr(theStart, theEnd - theStart));
    zPosition theFirst, theLast;
    OffsetToPosition(theStart, theFirst, true);
    OffsetToPosition(theEnd, theLast, false);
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
            theClone.release();
            theScrap.myElements.emplace_back(theElement);
            auto* theNumbered = new zEmbeddedStyling();
            theNumbered->SetObjectIndex(theObject++);
            theScrap.AddOwn(theNumbered);
            theEntryRun.SetStyling(theNumbered);
        }
        thePrevious = thePiece.myLength;
        theScrap.myParagraphs.push_back(std::move(thePart));
    }
    theScrap.BuildTagImage();
}

namespace {

// A global block holding theBytes; the clipboard owns it once it takes it.
HGLOBAL NewBlock(std::span<const uint8_t> theBytes)
{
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
    GlobalFree(theBlock);
    return false;
}

// Plain text for other programs: no placeholders, CR LF line ends, one NUL.
std::vector<uint8_t> PlainTextOf(std::string_view theCharacters)
{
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

bool zVWTextAggregate::CopyRange(uint32_t theStart, uint32_t theEnd)
{
    if (theStart >= theEnd)
        return false;
    zTextAggregateScrap theScrap(GetParagraphStyling(), GetTextStyling());
    bool theOk = false;
    try {
        CopyRangeToAggregateScrap(theStart, theEnd, theScrap);
        const size_t theObjects = theScrap.myElements.size();
        cClipboard& theClipboard = cClipboard::Get();
        if (auto* theDeferred = dynamic_cast<zDeferredClipboard*>(&theClipboard))
            theDeferred->Clear();
        cClipboardOpener theOpener(theClipboard);
        theClipboard.Empty();
        theOk = PutBlock(theClipboard, GetProgramClipboardFormat(kTAGClipboardFormat), theScrap.myTagImage);
        if (theOk && theScrap.myCharacters.size() > theObjects)
            theOk = PutBlock(theClipboard, CF_TEXT, PlainTextOf(theScrap.myCharacters));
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
