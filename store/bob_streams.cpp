/*
 * Brings an element's stored bytes to its users in two ways: read straight from an opened pod, or
 * edited in a copy held in memory. A waiter or reader starts in a pending list or in a manager's
 * list; making the manager moves the matching ones over, and only then can a pending reader
 * deliver bytes. Poll passes the old and new pod size to the listed waiters, and a plain waiter
 * whose range is complete notifies its requester and deletes itself. The writer's stream
 * operations go through Load or MarkChanged first, so that the source's content is in place before
 * the base stream works on it.
 */
#include "store/bob_streams.h"

#include "documents/bob_element.h"
#include "items/storable.h"

#include <algorithm>
#include <cstring>

zBOBAccessManager::zBOBAccessManager(const zItemLocker& theLockedPart, zBOBWaiterList& thePending)
    : zPodReader(theLockedPart)
{
    Open();
    myBOBID = GetPart();
    mySizeAtCreation = GetSize();
    // Moving changes thePending: collect first.
    zBOBWaiterList theMine;
    for (zBOBWaiter* theWaiter : thePending)
        if (theWaiter->GetBOBID() == myBOBID)
            theMine.push_back(theWaiter);
    for (zBOBWaiter* theWaiter : theMine)
        theWaiter->MoveTo(*this);
    // The old size is still 0 here, so bytes already in the pod count as new and can complete
    // waiters that were just taken over.
    Poll();
}

// Waiters deleted here go without a ContentArrived call.
zBOBAccessManager::~zBOBAccessManager()
{
    // Each waiter takes itself out of the list as it goes.
    while (!myWaiters.empty())
        delete myWaiters.back();
}

bool zBOBAccessManager::Poll()
{
    const uint32_t theOld = myAvailable;
    myAvailable = GetSize();
    // A waiter that completes deletes itself: walk a snapshot, and skip what has gone meanwhile.
    const zBOBWaiterList theSnapshot = myWaiters;
    for (zBOBWaiter* theWaiter : theSnapshot) {
        // The pointer is only compared, not followed, since its waiter may be deleted. Waiters
        // added during the pass are first told by the next poll.
        if (std::find(myWaiters.begin(), myWaiters.end(), theWaiter) == myWaiters.end())
            continue;
        if (theWaiter->DataArrived(theOld, myAvailable))
            return true;
    }
    return false;
}

zBOBWaiter* zBOBAccessManager::OpenReader(zBOBElement& theElement, zBOBRequester* theRequester, uint16_t theCookie)
{
    return new zBOBReader(*this, theElement, theRequester, theCookie);
}

zBOBWaiter* zBOBAccessManager::OpenWaiter(zBOBRequester* theRequester, uint16_t theCookie, uint32_t theStart,
                                          int32_t theLength)
{
    // The constructor lists the waiter, so nothing more is needed here. The pointer is good only
    // until the range completes or the manager goes.
    return new zBOBWaiter(theRequester, theCookie, *this, theStart, theLength);
}

zBOBWaiter* zBOBAccessManager::OpenWaiterForBody(zBOBElement& theElement, zBOBRequester* theRequester,
                                                 uint16_t theCookie)
{
    return OpenWaiter(theRequester, theCookie, theElement.GetPosition(), int32_t(theElement.GetLength()));
}

zBOBWaiter::zBOBWaiter(zBOBRequester* theRequester, uint16_t theCookie, zBOBAccessManager& theManager,
                       uint32_t theStart, int32_t theLength)
    : zTextStream(1), myBOBID(theManager.GetBOBID()), myManager(&theManager), myList(&theManager.GetWaiterList()),
      myRequester(theRequester), myCookie(theCookie)
{
    SetRange(theStart, theLength);
    myList->push_back(this);
}

zBOBWaiter::zBOBWaiter(zBOBRequester* theRequester, uint16_t theCookie, uint16_t theBOBID, zBOBWaiterList& thePending,
                       uint32_t theStart, int32_t theLength)
    : zTextStream(1), myBOBID(theBOBID), myList(&thePending), myRequester(theRequester), myCookie(theCookie)
{
    // myManager stays null until MoveTo; the id is what a new manager matches when it looks for
    // its waiters.
    SetRange(theStart, theLength);
    myList->push_back(this);
}

zBOBWaiter::~zBOBWaiter()
{
    Unlist();
}

void zBOBWaiter::Unlist()
{
    if (!myList)
        return;
    auto at = std::find(myList->begin(), myList->end(), this);
    if (at != myList->end())
        myList->erase(at);
    // Makes a second call harmless, and lets MoveTo set a new list.
    myList = nullptr;
}

void zBOBWaiter::MoveTo(zBOBAccessManager& theManager)
{
    Unlist();
    myManager = &theManager;
    myList = &theManager.GetWaiterList();
    myList->push_back(this);
}

void zBOBWaiter::SetRange(uint32_t theStart, int32_t theLength)
{
    myStart = theStart;
    // The end is inclusive: start 100 and length 50 give 149. A length of -1 leaves it open until
    // DataArrived has a manager to ask.
    myEnd = theLength == -1 ? kToEnd : theStart + uint32_t(theLength) - 1;
}

bool zBOBWaiter::DataArrived(uint32_t theOld, uint32_t theNew)
{
    // An open end becomes the last byte of the pod's size at creation. For size 0 this wraps to
    // 0xFFFFFFFF, and the 64-bit comparison below keeps the end plus one from wrapping to 0 and
    // completing the waiter at once.
    if (myEnd == kToEnd && myManager)
        myEnd = myManager->GetSizeAtCreation() - 1;
    // True while both sizes fall within the range and more is due: for bytes 50 to 149, sizes 60
    // and 100 answer true, while 60 and 150 answer false and complete it. Worked out before the
    // delete, after which no member may be touched.
    const bool theAnswer = myStart <= theOld && theNew <= myEnd;
    // The range is complete once every byte up to its end has arrived: theNew is a count of
    // bytes, so that is one past the end's offset.
    if (uint64_t(theNew) >= uint64_t(myEnd) + 1) {
        // The requester gets a waiter that is still alive and must not delete it, because the
        // delete follows here.
        Notify();
        delete this;
    }
    return theAnswer;
}

void zBOBWaiter::Notify()
{
    if (myRequester)
        myRequester->ContentArrived(myCookie, this, 1);
}

zBOBReader::zBOBReader(zBOBAccessManager& theManager, zBOBElement& theElement, zBOBRequester* theRequester,
                       uint16_t theCookie)
    : zBOBWaiter(theRequester, theCookie, theManager, theElement.GetPosition(), int32_t(theElement.GetLength())),
      myElement(&theElement)
{
    Init();
}

zBOBReader::zBOBReader(zBOBElement& theElement, zBOBWaiterList& thePending, zBOBRequester* theRequester,
                       uint16_t theCookie)
    : zBOBWaiter(theRequester, theCookie, theElement.GetPartNumber(), thePending, theElement.GetPosition(),
                 int32_t(theElement.GetLength())),
      myElement(&theElement)
{
    Init();
}

void zBOBReader::Init()
{
    myPosition = 0;
    myRangeLength = myElement->GetLength();
    // IsEmpty goes by myLength, so it is set although the reader keeps no bytes itself.
    myLength = myRangeLength;
}

uint32_t zBOBReader::Seek(uint32_t thePosition)
{
    myPosition = std::min(thePosition, myRangeLength);
    return myPosition;
}

bool zBOBReader::Read(void* theBuffer, uint32_t& theCount)
{
    bool theWhole = true;
    const uint32_t theLeft = myRangeLength - std::min(myPosition, myRangeLength);
    if (theCount > theLeft) {
        // With a range of 100 and the position at 90, a request for 20 delivers 10 bytes and
        // answers false.
        theCount = theLeft;
        theWhole = false;
    }
    if (theCount == 0)
        return theWhole;
    if (!myManager) {
        theCount = 0;
        return false;
    }
    uint32_t theRead = theCount;
    const bool theOK = myManager->Read(myStart + myPosition, theRead, theBuffer);
    theWhole = theWhole && theOK && theRead == theCount;
    // A failed read counts as 0 bytes and leaves the position; a short one moves it by what came.
    theCount = theOK ? theRead : 0;
    myPosition += theCount;
    return theWhole;
}

bool zBOBReader::ReadAt(void* theBuffer, uint32_t& theCount, uint32_t thePosition)
{
    Seek(thePosition);
    return Read(theBuffer, theCount);
}

uint8_t zBOBReader::ByteAt(uint32_t thePosition)
{
    uint8_t theByte = 0;
    uint32_t theCount = 1;
    ReadAt(&theByte, theCount, thePosition);
    // Past the end or after a failed read the answer is 0, just as for a stored 0 byte.
    return theCount == 1 ? theByte : 0;
}

int32_t zBOBReader::Find(const uint8_t* theSet, uint32_t theSetCount, uint32_t theStart, bool theForward,
                         uint32_t theLimit) const
{
    constexpr uint32_t kWindow = 80;
    // The limit is exclusive going forward and inclusive going backward.
    if (theSetCount == 0 || theStart >= myRangeLength || (!theForward && theStart < theLimit))
        return -1;
    // Reading moves the position, which the search puts back.
    auto& self = const_cast<zBOBReader&>(*this);
    const uint32_t theKept = myPosition;
    const auto isWanted = [&](uint8_t theByte) { return std::memchr(theSet, theByte, theSetCount) != nullptr; };
    uint8_t theWindow[kWindow];
    int32_t theFound = -1;
    if (theForward) {
        const uint32_t theEnd = std::min(theLimit, myRangeLength);
        for (uint32_t theAt = theStart; theAt < theEnd && theFound < 0;) {
            uint32_t theCount = std::min(kWindow, theEnd - theAt);
            if (!self.ReadAt(theWindow, theCount, theAt))
                break;
            for (uint32_t i = 0; i < theCount && theFound < 0; ++i)
                if (isWanted(theWindow[i]))
                    theFound = int32_t(theAt + i);
            theAt += theCount;
        }
    } else {
        // Windows that end at the position, each scanned from its end down to the limit.
        for (uint32_t theLast = theStart;;) {
            // From 200 down to limit 50 the windows are 121 to 200, then 50 to 120.
            const uint32_t theFirst = std::max(theLast >= kWindow - 1 ? theLast - (kWindow - 1) : 0, theLimit);
            uint32_t theCount = theLast - theFirst + 1;
            if (!self.ReadAt(theWindow, theCount, theFirst))
                break;
            for (uint32_t i = theCount; i-- > 0 && theFound < 0;)
                if (isWanted(theWindow[i]))
                    theFound = int32_t(theFirst + i);
            // Stopping at the limit also keeps theFirst - 1 from wrapping when the limit is 0.
            if (theFound >= 0 || theFirst == theLimit)
                break;
            theLast = theFirst - 1;
        }
    }
    self.myPosition = theKept;
    return theFound;
}

zBOBWriter::zBOBWriter(cStream* theSource, zStorable* theOwner, zBOBElement* theElement)
    : zTextStream(512), mySource(theSource), myOwner(theOwner), myElement(theElement),
      myState(!theSource || theSource->GetLength() == 0 ? State::Loaded : State::NotLoaded)
{
}

void zBOBWriter::Load()
{
    // Filling the copy goes through the stream's own operations, which come back here.
    if (myState != State::NotLoaded || myLoading)
        return;
    // While this is set, MarkChanged returns at once, so filling the copy does not count as an
    // edit.
    myLoading = true;
    try {
        mySource->Seek(0);
        InsertFrom(*mySource, false);
    } catch (...) {
        myLoading = false;
        throw;
    }
    myLoading = false;
    // Set only after the fill, so a load that throws leaves the state at NotLoaded.
    myState = State::Loaded;
    zTextStream::Seek(0);
}

void zBOBWriter::MarkNothingToLoad()
{
    mySource = nullptr;
    // Without this the next Load would use the null source.
    if (myState == State::NotLoaded)
        myState = State::Loaded;
}

void zBOBWriter::MarkChanged()
{
    if (myLoading)
        return;
    // Must come before the state changes: Load does nothing once the state is Changed, and the
    // source's content would be missing from the copy.
    Load();
    if (myState != State::Loaded)
        return;
    myState = State::Changed;
    if (myOwner)
        myOwner->SetStateFlags(zStorable::kMarkChanged, true);
    if (myElement)
        myElement->SetFlag(zElement::kChanged, true);
}

// The length and positions are those of the whole content, so the copy loads before it answers.
uint32_t zBOBWriter::GetLength()
{
    Load();
    return zTextStream::GetLength();
}

uint32_t zBOBWriter::Seek(uint32_t thePosition)
{
    Load();
    return zTextStream::Seek(thePosition);
}

bool zBOBWriter::Read(void* theBuffer, uint32_t& theCount)
{
    Load();
    // An empty copy answers false even when 0 bytes are asked for.
    if (IsEmpty()) {
        theCount = 0;
        return false;
    }
    return zTextStream::Read(theBuffer, theCount);
}

bool zBOBWriter::SetLength(uint32_t theLength)
{
    // Marking comes before the base call, whatever that call then answers.
    MarkChanged();
    return zTextStream::SetLength(theLength);
}

bool zBOBWriter::Write(const void* theBuffer, uint32_t& theCount)
{
    MarkChanged();
    return zTextStream::Write(theBuffer, theCount);
}

bool zBOBWriter::MoveTail(uint32_t theTo, uint32_t theFrom)
{
    MarkChanged();
    return zTextStream::MoveTail(theTo, theFrom);
}

bool zBOBWriter::InsertBytes(uint32_t thePosition, const void* theBuffer, uint32_t& theCount)
{
    MarkChanged();
    return zTextStream::InsertBytes(thePosition, theBuffer, theCount);
}

bool zBOBWriter::DeleteBytes(uint32_t thePosition, uint32_t theCount)
{
    MarkChanged();
    return zTextStream::DeleteBytes(thePosition, theCount);
}

void zBOBWriter::Clear()
{
    // Leaves the state at Changed, so no later Load brings the source's content back into the
    // cleared copy.
    MarkChanged();
    zTextStream::Clear();
}

bool zBOBDecompressor::LoadFromStream(cStream& theStream)
{
    mySource = &theStream;
    const uint32_t theLength = theStream.GetLength();
    myOwnBuffer.assign(theLength, 0);
    theStream.Seek(0);
    uint32_t theCount = theLength;
    const bool theWhole = theLength == 0 || (theStream.Read(myOwnBuffer.data(), theCount) && theCount == theLength);
    if (!theWhole)
        myOwnBuffer.clear();
    // Needed after a failure too, since assign may have moved the buffer that an earlier load
    // handed over.
    Init(myOwnBuffer.data(), uint32_t(myOwnBuffer.size()), 0);
    return theWhole;
}

void zBOBLinearizer::Reset(uint32_t theValue)
{
    myValue = theValue;
    // Passing the present capacity and option keeps both as they were.
    zLinearizer::Reset(GetCapacity(), GetOption());
}
