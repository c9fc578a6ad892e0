/*
 * Keeps a body's elements and links in memory and moves the elements to and from part 3 of the
 * document. Opening takes the locks, loading turns the part's table into objects, and saving
 * builds a whole new part in memory before it writes. The methods that change the element set
 * leave marks that tell the next save whether there is anything to write. Readers belong to an
 * access manager or the unmanaged list and writers to a list of their own; elements hold bare
 * pointers to them, which must be dropped before those lists are cleared.
 */
#include "documents/document_secondary.h"

#include "documents/aggregate_element.h"
#include "documents/bob_element.h"
#include "documents/element.h"
#include "documents/link_element.h"
#include "items/db_constructors.h"
#include "items/item.h"
#include "platform/core/memory_stream.h"
#include "platform/frame/error_message.h"
#include "platform/frame/kes_general.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "store/pod.h"
#include "store/pod_writer.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

struct FlowName {
    std::string_view myName;
    uint16_t myID;
};
// The number in a name is not the id: flow0 is 3 and flow4 is 7, as 1 and 2 belong to the body and
// side bar flows.
constexpr std::array<FlowName, 9> kFlowNames{{
    {"body", 1}, {"side bar", 2}, {"flow0", 3}, {"flow1", 4}, {"flow2", 5},
    {"flow3", 6}, {"flow4", 7}, {"flow5", 8}, {"flow6", 9},
}};

void ShowElementNotice()
{
    cErrorMessage theNotice(zDocumentSecondary::kElementNotice);
}

bool IsBOBElement(const zElement& theElement)
{
    return dynamic_cast<const zBOBElement*>(&theElement) != nullptr;
}

} // namespace

zDocumentSecondary::zDocumentSecondary(const zOID& theDocument) : zItemSecondary(theDocument) {}

zDocumentSecondary::zDocumentSecondary(zDecompressor& theSource) : zItemSecondary(theSource)
{
    myDiscardDate.SetValue(theSource.ReadULong());
    myRootElementID = theSource.ReadUShort();
    theSource.ReadObjectList(myLinks);
    // A stored body hands out no automatic id before its table has been read.
    if (GetPartCount() >= zBOBElement::kBodyPart)
        myNextElementID = 0;
}

zDocumentSecondary::~zDocumentSecondary()
{
    // The streams go first; the elements must not hand them back on their way out.
    for (auto& theElement : myElements) {
        theElement->ForgetContentStream();
        theElement->SetFlag(zElement::kDetached, true);
    }
    myContentWriters.clear();
    myAccessManagers.clear();
    // Works only because a waiter takes itself off myUnmanaged as it is destroyed; otherwise the
    // loop would delete the same entry again.
    while (!myUnmanaged.empty())
        delete myUnmanaged.back();
    myElements.clear();
}

zOID zDocumentSecondary::EnterNew(std::unique_ptr<zDocumentSecondary> theBody)
{
    zStorable* theEntered = zStorable::AddToStore(std::move(theBody));
    theEntered->Unlock();
    return theEntered->GetzOID();
}

zOID zDocumentSecondary::CreateNew(const zOID& theDocument)
{
    return EnterNew(std::make_unique<zDocumentSecondary>(theDocument));
}

void zDocumentSecondary::Linearize(zLinearizer& theLinearizer)
{
    zItemSecondary::Linearize(theLinearizer);
    theLinearizer.WriteULong(myDiscardDate.GetValue());
    theLinearizer.WriteUShort(myRootElementID);
    theLinearizer.WriteObjectList(myLinks);
}

uint16_t zDocumentSecondary::GetPartCount() const
{
    zItemLocker theDocument(GetzOID(), kPrimaryIndex);
    auto* theItem = theDocument.GetPtrAs<zItem>();
    return theItem ? theItem->GetLastPart() : 0;
}

bool zDocumentSecondary::IsDocumentInUse() const
{
    zItemLocker theDocument(GetzOID(), kPrimaryIndex);
    auto* theItem = theDocument.GetPtrAs<zItem>();
    return theItem && theItem->IsBusy();
}

void zDocumentSecondary::MarkChanged()
{
    SetStateFlags(kMarkChanged, true);
}

// Opening and closing.

void zDocumentSecondary::Open()
{
    ++myOpenCount;
    if (myBodyLock)
        return;
    // A body that was closed keeps its elements, and Close made them drop their streams, so they
    // are attached again. A body not yet loaded gets only its reader here, and only when part 3
    // exists: GetBOBReader would otherwise create the part.
    if (myLoaded) {
        for (auto& theElement : myElements)
            theElement->AttachToBody(this);
    } else if (GetPartCount() > 2) {
        GetBOBReader(zBOBElement::kBodyPart);
    }
    myBodyLock = std::make_unique<zItemLocker>(GetzOID(), kSecondaryIndex);
    myDocumentLock = std::make_unique<zItemLocker>(GetzOID(), kPrimaryIndex);
}

void zDocumentSecondary::ReleaseStreams()
{
    // Elements and links let go first, as they hold bare pointers into the lists cleared below.
    // Writers go before the managers, because a writer is made over a reader that a manager may
    // own.
    for (auto& theElement : myElements)
        theElement->ForgetContentStream();
    for (uint16_t theIndex = 0; theIndex < myLinks.GetCount(); ++theIndex)
        myLinks.Get(theIndex)->ForgetContentStream();
    myContentWriters.clear();
    myAccessManagers.clear();
    while (!myUnmanaged.empty())
        delete myUnmanaged.back();
}

void zDocumentSecondary::Close()
{
    if (myOpenCount == 0)
        return;
    if (--myOpenCount > 0)
        return;
    ReleaseStreams();
    // The body lock may hold the last lock on this very object: let it go last.
    myDocumentLock.reset();
    // The local takes the lock out of the member, and its destructor runs when the method ends.
    // Resetting myBodyLock in place could destroy this object while one of its own members is
    // still being written.
    auto theBodyLock = std::move(myBodyLock);
}

void zDocumentSecondary::SetOpen(int theFlag)
{
    if (theFlag == 1) {
        Open();
        LoadElements();
    } else {
        Close();
    }
}

bool zDocumentSecondary::IsOpen() const
{
    // The lock alone is not enough: the document must also carry its busy mark, which
    // zDocument::Commit lowers for the length of the item's write.
    return myBodyLock && IsDocumentInUse();
}

bool zDocumentSecondary::IsValid() const
{
    // An open body is valid while its lock still leads to this very object; after the store has
    // put another in its place the test fails. A closed body has nothing to compare and counts as
    // valid.
    return !myBodyLock || myBodyLock->GetPtr() == this;
}

// Loading.

bool zDocumentSecondary::LoadElements()
{
    // For a new body GetBOBReader first creates an empty part, so loading succeeds with no
    // elements. A second call finds myLoaded set and reads nothing.
    zBOBAccessManager* theReader = GetBOBReader(zBOBElement::kBodyPart);
    if (!theReader)
        return false;
    if (!myLoaded)
        ReadElements(*theReader);
    return true;
}

// The part holds a table size (32), an element count (16), the table and then the contents. The
// size leaves out the 6-byte header: with a table of 40 bytes the contents begin at 46. Entries
// are gathered in theRead, so a malformed one throws while myElements is still untouched; an empty
// part is an empty body.
void zDocumentSecondary::ReadElements(zBOBAccessManager& theReader)
{
    const uint32_t thePartSize = theReader.GetSize();
    std::vector<std::unique_ptr<zElement>> theRead;
    if (thePartSize > 0) {
        uint8_t theHeader[6];
        uint32_t theCount = sizeof theHeader;
        if (thePartSize < sizeof theHeader || !theReader.Read(0, theCount, theHeader) || theCount != sizeof theHeader)
            zDecompressor::RaiseMalformed("a body's element table is short");
        zDecompressor theHead(theHeader, sizeof theHeader, 0);
        const uint32_t theTableSize = theHead.ReadULong();
        const uint16_t theElementCount = theHead.ReadUShort();
        // The header length is subtracted from the part size, which the test above keeps at 6 or
        // more. Adding it to theTableSize instead could wrap: in 32-bit arithmetic 0xFFFFFFFF plus
        // 6 is 5.
        if (theTableSize > kMaxTableSize || theTableSize > thePartSize - sizeof theHeader)
            zDecompressor::RaiseMalformed("a body's element table is larger than its part");
        std::vector<uint8_t> theTable(theTableSize);
        theCount = theTableSize;
        if (theTableSize > 0 && (!theReader.Read(sizeof theHeader, theCount, theTable.data()) || theCount != theTableSize))
            zDecompressor::RaiseMalformed("a body's element table could not be read");
        zDecompressor theSource(theTable.data(), theTableSize, 0);
        for (uint16_t theIndex = 0; theIndex < theElementCount; ++theIndex) {
            std::unique_ptr<zTransferable> theObject = CreateStorable(theSource);
            auto* theElement = dynamic_cast<zElement*>(theObject.get());
            // Links are stored in the body record and not in the part, and id 0 stands for no
            // element, so both are refused here.
            if (!theElement || theElement->IsLink() || theElement->GetElementID() == 0)
                zDecompressor::RaiseMalformed("a body's element table holds an entry that is not an element");
            if (auto* theBOB = dynamic_cast<zBOBElement*>(theElement)) {
                // Summed in 64 bits: position 0xFFFFFFF0 with length 0x20 would wrap to 0x10 in 32
                // bits and seem to lie inside the part.
                const uint64_t theEnd = uint64_t(theBOB->GetPosition()) + theBOB->GetLength();
                if (theBOB->GetPartNumber() != theReader.GetBOBID() || theEnd > thePartSize)
                    zDecompressor::RaiseMalformed("an element's content lies outside its part");
                // Each child id takes two bytes, so five children need a content of at least ten.
                if (theBOB->HasChildList() && theBOB->GetLength() < uint32_t(theBOB->GetChildCount()) * 2)
                    zDecompressor::RaiseMalformed("an aggregate's content is shorter than its children");
            }
            theObject.release();
            theRead.emplace_back(theElement);
        }
    }
    // Only a sound table is taken: attach and list, and take all back when attaching fails.
    uint16_t theHighest = zElement::kLastChosenID;
    const size_t theBefore = myElements.size();
    try {
        for (auto& theElement : theRead) {
            theHighest = std::max(theHighest, theElement->GetElementID());
            theElement->SetFlag(zElement::kDetached, false);
            // Listed before it is attached, so that the handler below also takes back the element
            // whose attaching threw. Elements added before the load lie below theBefore and stay.
            myElements.push_back(std::move(theElement));
            myElements.back()->AttachToBody(this);
        }
    } catch (...) {
        for (size_t theIndex = theBefore; theIndex < myElements.size(); ++theIndex) {
            auto* theBOB = dynamic_cast<zBOBElement*>(myElements[theIndex].get());
            if (theBOB)
                theBOB->DropReader();
        }
        myElements.resize(theBefore);
        throw;
    }
    // Links share the id space with the elements, so the next automatic id must lie above theirs
    // as well. With a highest id of 700 the next one is 701.
    for (uint16_t theIndex = 0; theIndex < myLinks.GetCount(); ++theIndex)
        theHighest = std::max(theHighest, myLinks.Get(theIndex)->GetElementID());
    // Past 65535 the search for a free automatic id takes over.
    myNextElementID = theHighest == 0xFFFF ? kFirstAutomaticID : uint16_t(theHighest + 1);
    myLoaded = true;
    myElementSetChanged = false;
    CheckElementIDs();
}

void zDocumentSecondary::CheckElementIDs() const
{
    std::vector<const zElement*> theAll;
    for (auto& theElement : myElements)
        theAll.push_back(theElement.get());
    for (uint16_t theIndex = 0; theIndex < myLinks.GetCount(); ++theIndex)
        theAll.push_back(myLinks.Get(theIndex));
    for (const zElement* theFirst : theAll)
        for (const zElement* theSecond : theAll)
            if (theFirst != theSecond && theFirst->GetElementID() == theSecond->GetElementID())
                ShowElementNotice();
}

// Saving.

int zDocumentSecondary::SaveElements()
{
    // The links travel in this record: a changed link has the store write the record back.
    if (myBodyLock)
        for (uint16_t theIndex = 0; theIndex < myLinks.GetCount(); ++theIndex)
            if (myLinks.Get(theIndex)->HasFlag(zElement::kChanged)) {
                MarkChanged();
                myLinks.Get(theIndex)->SetFlag(zElement::kChanged, false);
            }
    const bool theAnyChanged = std::any_of(myElements.begin(), myElements.end(),
                                           [](const auto& theElement) { return theElement->HasFlag(zElement::kChanged); });
    // A closed or unloaded body and one without changes have nothing to write, which counts as
    // success, so zDocument::Commit goes on. myElementSetChanged covers a removal, after which no
    // remaining element need be marked.
    if (!myBodyLock || !myLoaded || (!theAnyChanged && !myElementSetChanged))
        return 1;
    CheckElementIDs();

    // The whole part is made in memory first, every content read from the streams as they stand:
    // the old part stays as it was until the new one is complete.
    cMemoryStream theImage;
    uint32_t theTableSize = 0;
    BuildImage(theImage, theTableSize);

    uint16_t thePart = zBOBElement::kBodyPart;
    if (!GetzOID().IsInStore(thePart)) {
        zPodInfo theInfo;
        if (!CreatePod(GetzOID(), zPod::kPlainContent, theInfo) || theInfo.myPartNumber == 0)
            return 0;
        thePart = theInfo.myPartNumber;
    }
    zPodWriter theWriter(GetzOID(), thePart);
    if (!theWriter.Open())
        return 0;
    // What lies past the old end goes first: when growing the part fails, the bytes of the
    // previous body are still all there, and its table still names them.
    const uint32_t theNewSize = theImage.GetLength();
    // With an old part of 100 bytes and a new image of 160, bytes 100 to 159 are written first and
    // 0 to 99 after them. An image of 60 bytes skips the first write and replaces bytes 0 to 59.
    const uint32_t theOldSize = std::min(theWriter.GetSize(), theNewSize);
    if (theNewSize > theOldSize) {
        uint32_t theCount = theNewSize - theOldSize;
        if (!theWriter.WriteAt(theImage.GetData() + theOldSize, theCount, theOldSize) || theCount != theNewSize - theOldSize)
            return 0;
    }
    uint32_t theCount = theOldSize;
    if (theOldSize > 0 && (!theWriter.WriteAt(theImage.GetData(), theCount, 0) || theCount != theOldSize))
        return 0;
    theWriter.Close();

    // Reached only after the writes have succeeded; a save that failed keeps the marks, and the
    // next one tries again.
    for (auto& theElement : myElements)
        theElement->SetFlag(zElement::kChanged, false);
    myElementSetChanged = false;
    // Readers name the old ranges; they are opened again on demand.
    for (auto& theElement : myElements)
        if (auto* theBOB = dynamic_cast<zBOBElement*>(theElement.get()))
            theBOB->DropReader();
    myAccessManagers.clear();
    // A body without a root takes its flow0 aggregate, if it has one. The root id is stored in the
    // body record and not in the part, so the image just written stays right.
    if (myRootElementID == 0)
        if (zElement* theFlow = FindFlowElementOfType("flow0", zAggregateElement::kClassID))
            SetRootElement(theFlow->GetElementID());
    return 1;
}

// Works in three steps, because the contents lie behind the table but the table names their
// positions. The first linearizes each element only to learn the table's size; the second writes
// the contents from 6 plus that size on, which gives the elements their new ranges; the third
// writes the real table into the space kept free. This needs an element's stored form to have the
// same length both times.
void zDocumentSecondary::BuildImage(cMemoryStream& theImage, uint32_t& theTableSize)
{
    zLinearizer theScratch(500, zLinearizer::StoreForm);
    theTableSize = 0;
    for (auto& theElement : myElements) {
        theElement->SetFlag(zElement::kWritten, false);
        theScratch.Reset(500, zLinearizer::StoreForm);
        theElement->Linearize(theScratch);
        theTableSize += theScratch.GetLength();
    }
    if (theTableSize > kMaxTableSize)
        throw xKesGeneral(zLinearizer::kTooLarge, xKesGeneral::KeepRunning, "a body's element table is too large");

    // Contents: the root's tree, the trees of the chosen ids, then the rest.
    theImage.SetLength(6 + theTableSize);
    theImage.Seek(6 + theTableSize);
    std::vector<const zElement*> theWritten;
    if (myRootElementID != 0)
        WriteTree(myRootElementID, theImage, theWritten);
    for (auto& theElement : myElements)
        if (!theElement->HasFlag(zElement::kWritten) && theElement->GetElementID() <= zElement::kLastChosenID)
            WriteTree(theElement->GetElementID(), theImage, theWritten);
    for (auto& theElement : myElements)
        if (!theElement->HasFlag(zElement::kWritten)) {
            // An element with an automatic id is expected to be reached through a parent. One that
            // was not is still written, after the notice, so that its content is not lost.
            ShowElementNotice();
            WriteTree(theElement->GetElementID(), theImage, theWritten);
        }

    // The table, with the new positions, then the header.
    zLinearizer theTable(theTableSize + 8, zLinearizer::StoreForm);
    theTable.WriteULong(theTableSize);
    theTable.WriteUShort(uint16_t(myElements.size()));
    for (auto& theElement : myElements)
        theElement->Linearize(theTable);
    theImage.Seek(0);
    uint32_t theCount = theTable.GetLength();
    theImage.Write(theTable.GetBuffer(), theCount);
}

void zDocumentSecondary::WriteTree(uint16_t theID, cMemoryStream& theImage, std::vector<const zElement*>& theWritten)
{
    zElement* theElement = FindElement(theID);
    if (!theElement) {
        ShowElementNotice();
        return;
    }
    if (!IsBOBElement(*theElement) || theElement->IsLink()) {
        theElement->SetFlag(zElement::kWritten, true);
        return;
    }
    if (theElement->HasFlag(zElement::kWritten))
        return;
    WriteElementContent(*theElement, theImage);
    // Marked before its children are visited, so a child list that leads back here ends at the
    // test above, and a child named by two parents is written once.
    theElement->SetFlag(zElement::kWritten, true);
    for (uint16_t theIndex = 0; theIndex < theElement->GetChildCount(); ++theIndex) {
        const uint16_t theChild = theElement->GetChild(theIndex);
        if (theChild == 0) {
            ShowElementNotice();
            continue;
        }
        WriteTree(theChild, theImage, theWritten);
    }
}

void zDocumentSecondary::WriteElementContent(zElement& theElement, cMemoryStream& theImage)
{
    auto& theBOB = static_cast<zBOBElement&>(theElement);
    if (!theElement.HasChildList()) {
        theBOB.WriteContent(theImage, zBOBElement::kBodyPart);
        return;
    }
    zLinearizer theChildren(kChildBufferSize, zLinearizer::StoreForm);
    theElement.WriteChildren(theChildren);
    const uint32_t thePosition = theImage.GetPosition();
    uint32_t theCount = theChildren.GetLength();
    theImage.Write(theChildren.GetBuffer(), theCount);
    theBOB.SetStoredRange(zBOBElement::kBodyPart, thePosition, theChildren.GetLength());
}

// Element ids.

uint16_t zDocumentSecondary::NewElementID()
{
    // 0 means that the stored table has not been read yet: an id handed out now might already
    // belong to an element in it.
    if (myNextElementID == 0)
        return 0;
    // The ids above the highest may have run out: look for a free one among the automatic ids.
    if (myNextElementID < kFirstAutomaticID || FindElement(myNextElementID)) {
        // The counter has 32 bits so that it can pass 65535 and end the loop; a 16-bit one would
        // wrap to 0 and could take that for a free id.
        for (uint32_t theID = kFirstAutomaticID; theID <= 0xFFFF; ++theID)
            if (!FindElement(uint16_t(theID))) {
                myNextElementID = uint16_t(theID);
                break;
            }
        if (FindElement(myNextElementID))
            return 0;
    }
    const uint16_t theID = myNextElementID;
    // The next call starts above this id even when the caller does not use it. After 65535 it
    // starts at kFirstAutomaticID again, where the search steps over the ids in use.
    myNextElementID = theID == 0xFFFF ? kFirstAutomaticID : uint16_t(theID + 1);
    return theID;
}

// Answers the id the element may have, or 0. A request for 0 gets an automatic id; any other must
// be a free one up to kLastChosenID, so a caller cannot ask for a particular automatic id.
uint16_t zDocumentSecondary::ClaimElementID(uint16_t theID)
{
    if (theID == 0)
        return NewElementID();
    if (theID > zElement::kLastChosenID || FindElement(theID))
        return 0;
    return theID;
}

// Only the element's own id changes: child lists and the root id go on naming the old one. Asking
// for the id the element already has answers 0, because ClaimElementID finds it taken.
uint16_t zDocumentSecondary::RenumberElement(uint16_t theID, uint16_t theNewID)
{
    zElement* theElement = FindElement(theID);
    if (!theElement)
        return 0;
    const uint16_t theGranted = ClaimElementID(theNewID);
    if (theGranted == 0)
        return 0;
    theElement->SetElementID(theGranted);
    theElement->SetFlag(zElement::kChanged, true);
    myElementSetChanged = true;
    MarkChanged();
    return theGranted;
}

// Finding.

zElement* zDocumentSecondary::FindElement(uint16_t theID) const
{
    for (auto& theElement : myElements)
        if (theElement->GetElementID() == theID)
            return theElement.get();
    for (uint16_t theIndex = 0; theIndex < myLinks.GetCount(); ++theIndex)
        if (myLinks.Get(theIndex)->GetElementID() == theID)
            return myLinks.Get(theIndex);
    return nullptr;
}

zElement* zDocumentSecondary::FindElementOfType(uint16_t theID, uint16_t theType) const
{
    zElement* theElement = FindElement(theID);
    return theElement && theElement->GetElementType() == theType ? theElement : nullptr;
}

uint16_t zDocumentSecondary::LookupFlowName(std::string_view theName)
{
    for (const FlowName& theFlow : kFlowNames)
        if (theFlow.myName == theName)
            return theFlow.myID;
    return 0;
}

zElement* zDocumentSecondary::FindFlowElement(std::string_view theName) const
{
    const uint16_t theID = LookupFlowName(theName);
    return theID == 0 ? nullptr : FindElement(theID);
}

zElement* zDocumentSecondary::FindFlowElementOfType(std::string_view theName, uint16_t theType) const
{
    zElement* theElement = FindFlowElement(theName);
    return theElement && theElement->GetElementType() == theType ? theElement : nullptr;
}

void zDocumentSecondary::SetRootElement(uint16_t theID)
{
    // An unknown id is reported but still taken as the root.
    if (!FindElement(theID))
        ShowElementNotice();
    myRootElementID = theID;
}

// Changing the element set.

uint16_t zDocumentSecondary::AddElement(std::unique_ptr<zElement> theElement, uint16_t theRequestedID)
{
    const uint16_t theID = ClaimElementID(theRequestedID);
    if (theID == 0)
        return 0;
    theElement->SetElementID(theID);
    theElement->SetFlag(zElement::kDetached, false);
    theElement->SetFlag(zElement::kChanged, true);
    zElement* theAdded = theElement.get();
    InsertElement(std::move(theElement), theAdded->IsLink());
    theAdded->AttachToBody(this);
    return theID;
}

void zDocumentSecondary::InsertElement(std::unique_ptr<zElement> theElement, bool theIsLink)
{
    theElement->SetFlag(zElement::kDetached, false);
    if (theIsLink)
        myLinks.Append(std::unique_ptr<zLinkElement>(static_cast<zLinkElement*>(theElement.release())));
    else
        myElements.push_back(std::move(theElement));
    myElementSetChanged = true;
    MarkChanged();
}

void zDocumentSecondary::RemoveElement(uint16_t theID)
{
    zElement* theElement = FindElement(theID);
    if (!theElement) {
        ShowElementNotice();
        return;
    }
    std::unique_ptr<zElement> theRemoved;
    if (theElement->IsLink()) {
        theRemoved = myLinks.Remove(static_cast<zLinkElement&>(*theElement));
    } else {
        // Children first; a child list that names the element itself is not followed again.
        std::vector<uint16_t> theChildren;
        for (uint16_t theIndex = 0; theIndex < theElement->GetChildCount(); ++theIndex)
            theChildren.push_back(theElement->GetChild(theIndex));
        auto theAt = std::find_if(myElements.begin(), myElements.end(),
                                  [&](const auto& theEntry) { return theEntry.get() == theElement; });
        theRemoved = std::move(*theAt);
        myElements.erase(theAt);
        // A child named twice is gone by the second time and is passed over without a notice; only
        // id 0 is reported.
        for (uint16_t theChild : theChildren) {
            if (theChild == 0)
                ShowElementNotice();
            else if (FindElement(theChild))
                RemoveElement(theChild);
        }
    }
    theRemoved->SetFlag(zElement::kDetached, true);
    // The set changed: the save must write it even when no remaining element changed.
    myElementSetChanged = true;
    MarkChanged();
}

// The new element takes the old one's id, so child lists and the root id lead to it, while the old
// one stays in the body under a fresh automatic id, which is the answer. With theOld at 5 and a
// fresh id of 700, 5 is now theNew and 700 theOld. theNew is taken by reference: a refused call
// answers 0 and leaves it with the caller.
uint16_t zDocumentSecondary::ReplaceElement(std::unique_ptr<zElement>& theNew, zElement& theOld)
{
    if (FindElement(theOld.GetElementID()) != &theOld || !theNew || !theNew->IsDetached())
        return 0;
    const uint16_t theFresh = NewElementID();
    if (theFresh == 0)
        return 0;
    theNew->SetElementID(theOld.GetElementID());
    theNew->SetFlag(zElement::kChanged, true);
    theOld.SetElementID(theFresh);
    theOld.SetFlag(zElement::kChanged, true);
    zElement* theAdded = theNew.get();
    InsertElement(std::move(theNew), theAdded->IsLink());
    theAdded->AttachToBody(this);
    return theFresh;
}

void zDocumentSecondary::SetDiscardDate(const cTimeStamp& theDate)
{
    myDiscardDate = theDate;
    MarkChanged();
}

// Validation.

const zDocumentSecondary::ValidationEntry* zDocumentSecondary::FindEntry(const ValidationEntry* theTable,
                                                                      uint16_t theID) const
{
    for (const ValidationEntry* theEntry = theTable; theEntry && theEntry->myTypes; ++theEntry)
        if (theEntry->myID == theID)
            return theEntry;
    return nullptr;
}

// Entry id 0 stands for the root, whatever its real id. An element that is absent is no mismatch;
// one that is there must have a type from the list, which ends with 0.
const zElement* zDocumentSecondary::FindMismatch(const ValidationEntry& theEntry) const
{
    const zElement* theElement = FindElement(theEntry.myID == 0 ? myRootElementID : theEntry.myID);
    if (!theElement)
        return nullptr;
    for (const uint16_t* theType = theEntry.myTypes; *theType != 0; ++theType)
        if (*theType == theElement->GetElementType())
            return nullptr;
    return theElement;
}

// The root is looked up as 0 and not by its own id: with root 3, an entry for 3 does not count for
// it. Automatic ids pass without an entry.
bool zDocumentSecondary::IsReferenced(const ValidationEntry* theTable, const zElement& theElement) const
{
    const uint16_t theID = theElement.GetElementID() == myRootElementID ? 0 : theElement.GetElementID();
    return FindEntry(theTable, theID) != nullptr || theElement.GetElementID() > zElement::kLastChosenID;
}

bool zDocumentSecondary::Validate(const ValidationEntry* theTable, uint16_t& theMismatches, uint16_t& theUnreferenced,
                                  std::string* theLog) const
{
    theMismatches = 0;
    theUnreferenced = 0;
    if (!myLoaded)
        return false;
    char theLine[80];
    for (const ValidationEntry* theEntry = theTable; theEntry && theEntry->myTypes; ++theEntry) {
        const zElement* theElement = FindMismatch(*theEntry);
        if (!theElement)
            continue;
        ++theMismatches;
        if (theLog) {
            std::snprintf(theLine, sizeof theLine, "Mismatch: ElementId %d is of type %d\n", theElement->GetElementID(),
                          theElement->GetElementType());
            *theLog += theLine;
        }
    }
    auto theCheck = [&](const zElement& theElement) {
        if (IsReferenced(theTable, theElement))
            return;
        ++theUnreferenced;
        if (theLog) {
            std::snprintf(theLine, sizeof theLine, "Unreferencable: ElementId %d is of type %d\n",
                          theElement.GetElementID(), theElement.GetClassID());
            *theLog += theLine;
        }
    };
    for (auto& theElement : myElements)
        theCheck(*theElement);
    for (uint16_t theIndex = 0; theIndex < myLinks.GetCount(); ++theIndex)
        theCheck(*myLinks.Get(theIndex));
    return theMismatches == 0 && theUnreferenced == 0;
}

// Repairs by removing: an element of a wrong type is not converted. Ids are collected first,
// because RemoveElement changes the lists that the loops walk.
void zDocumentSecondary::Repair(const ValidationEntry* theTable, bool theFixTypes, bool theRemoveUnreferenced)
{
    std::vector<uint16_t> theDoomed;
    if (theFixTypes && IsOpen())
        for (const ValidationEntry* theEntry = theTable; theEntry && theEntry->myTypes; ++theEntry)
            if (const zElement* theElement = FindMismatch(*theEntry))
                theDoomed.push_back(theElement->GetElementID());
    if (theRemoveUnreferenced) {
        for (auto& theElement : myElements)
            if (!IsReferenced(theTable, *theElement))
                theDoomed.push_back(theElement->GetElementID());
        for (uint16_t theIndex = 0; theIndex < myLinks.GetCount(); ++theIndex)
            if (!IsReferenced(theTable, *myLinks.Get(theIndex)))
                theDoomed.push_back(myLinks.Get(theIndex)->GetElementID());
    }
    // An id can be listed twice or have gone as the child of an earlier one, so each is looked up
    // again before the removal; otherwise RemoveElement would show a notice.
    for (uint16_t theID : theDoomed)
        if (FindElement(theID))
            RemoveElement(theID);
}

// Content access.

zBOBAccessManager* zDocumentSecondary::FindAccessManager(uint16_t thePart) const
{
    for (auto& theManager : myAccessManagers)
        if (theManager->GetBOBID() == thePart)
            return theManager.get();
    return nullptr;
}

zBOBAccessManager* zDocumentSecondary::GetBOBReader(uint16_t thePart)
{
    if (zBOBAccessManager* theManager = FindAccessManager(thePart))
        return theManager;
    // Asking for a part that does not exist yet creates it, so this call can change the store. The
    // result is not looked at, because the lock below tells whether the part is there.
    if (GetPartCount() < thePart) {
        zPodInfo theInfo;
        CreatePod(GetzOID(), zPod::kPlainContent, theInfo);
    }
    zItemLocker thePod(GetzOID(), thePart);
    if (!thePod)
        return nullptr;
    myAccessManagers.push_back(std::make_unique<zBOBAccessManager>(thePod, myUnmanaged));
    return myAccessManagers.back().get();
}

bool zDocumentSecondary::IsContentAvailable(zBOBElement& theElement)
{
    zBOBAccessManager* theManager = GetBOBReader(theElement.GetPartNumber());
    return theManager && theManager->IsBodyAvailable(theElement);
}

bool zDocumentSecondary::IsElementContentAvailable(uint16_t theID)
{
    auto* theElement = dynamic_cast<zBOBElement*>(FindElement(theID));
    if (!theElement) {
        ShowElementNotice();
        return false;
    }
    return IsContentAvailable(*theElement);
}

cStream* zDocumentSecondary::OpenContentReader(zBOBElement& theElement, zBOBRequester* theNotifyee, uint16_t theWord)
{
    if (zBOBAccessManager* theManager = GetBOBReader(theElement.GetPartNumber()))
        return theManager->OpenReader(theElement, theNotifyee, theWord);
    return new zBOBReader(theElement, myUnmanaged, theNotifyee, theWord);
}

void zDocumentSecondary::RequestContent(zBOBElement& theElement, zBOBRequester* theNotifyee, uint16_t theWord)
{
    if (theElement.IsContentAvailable()) {
        // Content that is here is reported at once, before this call returns, so the notifyee must
        // be ready for it when it asks.
        if (theNotifyee)
            theNotifyee->ContentArrived(theWord, &theElement, 1);
        return;
    }
    // FindAccessManager and not GetBOBReader: this step neither creates the part nor makes a
    // manager.
    if (zBOBAccessManager* theManager = FindAccessManager(theElement.GetPartNumber())) {
        theManager->OpenWaiterForBody(theElement, theNotifyee, theWord);
        return;
    }
    new zBOBWaiter(theNotifyee, theWord, theElement.GetPartNumber(), myUnmanaged, theElement.GetPosition(),
                   int32_t(theElement.GetLength()));
}

void zDocumentSecondary::RequestElementContent(uint16_t theID, zBOBRequester* theNotifyee, uint16_t theWord)
{
    if (auto* theElement = dynamic_cast<zBOBElement*>(FindElement(theID)))
        RequestContent(*theElement, theNotifyee, theWord);
    else
        ShowElementNotice();
}

zBOBWriter* zDocumentSecondary::GetContentWriter(zBOBElement& theElement)
{
    // One writer per element: a second request gets the open one, so changes made through both
    // meet in one copy.
    for (auto& theWriter : myContentWriters)
        if (theWriter->GetRecord() == &theElement)
            return theWriter.get();
    cStream* theSource = OpenContentReader(theElement, nullptr, 0);
    myContentWriters.push_back(std::make_unique<zBOBWriter>(theSource, this, &theElement));
    return myContentWriters.back().get();
}

bool zDocumentSecondary::HasContentWriter(const zBOBWriter* theWriter) const
{
    return std::any_of(myContentWriters.begin(), myContentWriters.end(),
                       [&](const auto& theEntry) { return theEntry.get() == theWriter; });
}

// Takes ownership. The test keeps a writer from being listed twice, which would destroy it twice.
void zDocumentSecondary::RegisterContentWriter(zBOBWriter* theWriter)
{
    if (!HasContentWriter(theWriter))
        myContentWriters.emplace_back(theWriter);
}

void zDocumentSecondary::ReleaseContentWriter(zBOBWriter* theWriter)
{
    auto theAt = std::find_if(myContentWriters.begin(), myContentWriters.end(),
                              [&](const auto& theEntry) { return theEntry.get() == theWriter; });
    if (theAt != myContentWriters.end())
        myContentWriters.erase(theAt);
}

void zDocumentSecondary::ReleaseReader(cStream* theReader)
{
    // Readers are listed with a manager or as unmanaged; either list is the body's.
    auto* theWaiter = dynamic_cast<zBOBWaiter*>(theReader);
    if (!theWaiter)
        return;
    const bool theListed =
        std::find(myUnmanaged.begin(), myUnmanaged.end(), theWaiter) != myUnmanaged.end() ||
        std::any_of(myAccessManagers.begin(), myAccessManagers.end(), [&](const auto& theManager) {
            const auto& theList = theManager->GetWaiters();
            return std::find(theList.begin(), theList.end(), theWaiter) != theList.end();
        });
    // Only a stream that the body has listed is deleted; any other stays with its owner.
    if (theListed)
        delete theWaiter;
}

// The body has one decompressor for all its elements: the next call loads it anew, so the caller
// must finish reading one element before asking for another.
zBOBDecompressor* zDocumentSecondary::LoadDecompressor(zObjectsElement& theElement)
{
    cStream* theReader = theElement.GetContentReader(nullptr, 0);
    if (!theReader || !myDecompressor.LoadFromStream(*theReader))
        zDecompressor::RaiseMalformed("an element's stored content could not be read");
    return &myDecompressor;
}

zBOBLinearizer* zDocumentSecondary::GetLinearizer()
{
    // Shared by all users of the body, so what one of them wrote holds only until the next call.
    myLinearizer.Reset(0u);
    return &myLinearizer;
}

zBOBWaiter* zDocumentSecondary::OpenBodyWaiter(zBOBRequester* theNotifyee, uint16_t theWord)
{
    if (zBOBAccessManager* theManager = FindAccessManager(zBOBElement::kBodyPart))
        return theManager->OpenWaiter(theNotifyee, theWord, 0, -1);
    return new zBOBWaiter(theNotifyee, theWord, zBOBElement::kBodyPart, myUnmanaged, 0, -1);
}

void zDocumentSecondary::PreparePart(uint16_t thePart, int theFlag)
{
    // Only flag 0 does anything. The manager stays in myAccessManagers for later readers, and a
    // failure is not reported.
    if (theFlag == 0)
        GetBOBReader(thePart);
}
