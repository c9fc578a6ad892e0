#pragma once
// The streams through which a document body reaches its body pods (BOBs): an access manager per
// opened pod, waiters that tell a requester when a byte range has arrived, readers that present
// one element's range as a stream, and writers that hold an element's edited content in memory.
//
// Waiters and readers live in one list at a time, either a manager's or the body's pending list,
// and take themselves out of it when they are deleted; whoever deletes the list's holder deletes
// what it still lists.

#include "store/decompressor.h"
#include "store/linearizer.h"
#include "store/pod_reader.h"
#include "store/text_stream.h"

#include <cstdint>
#include <memory>
#include <vector>

class zBOBElement;
class zBOBWaiter;
class zStorable;

// What a waiter tells when its range has arrived.
class zBOBRequester {
public:
    virtual ~zBOBRequester() = default;
    virtual void ContentArrived(uint16_t theCookie, cObject* theWaiter, int theAvailable) = 0;
};

using zBOBWaiterList = std::vector<zBOBWaiter*>;

class zBOBAccessManager : public zPodReader {
    OV_CLASS(zBOBAccessManager, zPodReader)

    // Opens the locked part at once and takes over the waiters of thePending that wait for it;
    // then polls once.
    zBOBAccessManager(const zItemLocker& theLockedPart, zBOBWaiterList& thePending);
    // Deletes every waiter and reader still listed.
    ~zBOBAccessManager() override;

    uint16_t GetBOBID() const { return myBOBID; }
    uint32_t GetSizeAtCreation() const { return mySizeAtCreation; }
    uint32_t GetAvailable() const { return myAvailable; }
    // Takes the pod's size and tells each listed waiter what arrived; the first waiter that
    // answers true ends the pass.
    virtual bool Poll();

    zBOBWaiter* OpenReader(zBOBElement& theElement, zBOBRequester* theRequester, uint16_t theCookie);
    zBOBWaiter* OpenWaiter(zBOBRequester* theRequester, uint16_t theCookie, uint32_t theStart, int32_t theLength);
    zBOBWaiter* OpenWaiterForBody(zBOBElement& theElement, zBOBRequester* theRequester, uint16_t theCookie);
    bool IsBodyAvailable(const zBOBElement&) const { return true; }
    const zBOBWaiterList& GetWaiters() const { return myWaiters; }
    zBOBWaiterList& GetWaiterList() { return myWaiters; }

private:
    uint16_t myBOBID = 0;
    uint32_t mySizeAtCreation = 0;
    uint32_t myAvailable = 0;
    zBOBWaiterList myWaiters;
};

class zBOBWaiter : public zTextStream {
    OV_CLASS(zBOBWaiter, zTextStream)

    static constexpr uint32_t kToEnd = 0xFFFFFFFF;

    // Listed with theManager (which owns it from then on).
    zBOBWaiter(zBOBRequester* theRequester, uint16_t theCookie, zBOBAccessManager& theManager, uint32_t theStart,
               int32_t theLength);
    // Waiting for BOB theBOBID, listed in thePending until a manager for it is made.
    zBOBWaiter(zBOBRequester* theRequester, uint16_t theCookie, uint16_t theBOBID, zBOBWaiterList& thePending,
               uint32_t theStart, int32_t theLength);
    // Takes itself out of its list.
    ~zBOBWaiter() override;

    // A waiter holds no bytes: every stream operation is refused.
    bool SetLength(uint32_t) override { return false; }
    bool Read(void*, uint32_t& theCount) override { theCount = 0; return false; }
    bool Write(const void*, uint32_t& theCount) override { theCount = 0; return false; }

    // What a poll saw arrive; true when the whole range lies between the sizes. A waiter whose
    // range is complete notifies and deletes itself.
    virtual bool DataArrived(uint32_t theOld, uint32_t theNew);
    virtual void Notify();
    void SetRange(uint32_t theStart, int32_t theLength);

    uint16_t GetBOBID() const { return myBOBID; }
    zBOBAccessManager* GetManager() const { return myManager; }
    uint32_t GetStart() const { return myStart; }
    uint32_t GetEnd() const { return myEnd; }
    // Moves to theManager's list (the manager takes over the pending waiters of its BOB).
    void MoveTo(zBOBAccessManager& theManager);

protected:
    void Unlist();

    uint16_t myBOBID = 0;
    zBOBAccessManager* myManager = nullptr;
    zBOBWaiterList* myList = nullptr;
    zBOBRequester* myRequester = nullptr;
    uint16_t myCookie = 0;
    uint32_t myStart = 0;
    uint32_t myEnd = kToEnd;
};

// One element's stored range as a read-only stream: its length is the range's, its positions
// count from the range's start.
class zBOBReader : public zBOBWaiter {
    OV_CLASS(zBOBReader, zBOBWaiter)

    zBOBReader(zBOBAccessManager& theManager, zBOBElement& theElement, zBOBRequester* theRequester, uint16_t theCookie);
    zBOBReader(zBOBElement& theElement, zBOBWaiterList& thePending, zBOBRequester* theRequester, uint16_t theCookie);

    uint32_t GetLength() override { return myRangeLength; }
    uint32_t Seek(uint32_t thePosition) override;
    // Reads within the range: a count that passes its end is cut, and answers false.
    bool Read(void* theBuffer, uint32_t& theCount) override;
    bool ReadAt(void* theBuffer, uint32_t& theCount, uint32_t thePosition);
    uint8_t ByteAt(uint32_t thePosition);
    // The text stream's search over the range, read through the part in windows of 80 bytes (the
    // reader holds no blocks of its own); -1 also when a read fails.
    int32_t Find(const uint8_t* theSet, uint32_t theSetCount, uint32_t theStart, bool theForward,
                 uint32_t theLimit) const override;
    // A reader is never completed by a poll.
    bool DataArrived(uint32_t, uint32_t) override { return false; }
    zBOBElement* GetElement() const { return myElement; }

private:
    void Init();

    zBOBElement* myElement;
    uint32_t myRangeLength = 0;
};

// The body's editable copy of one element's content: loaded from its source on first use, and on
// its first change marks the owner and the element changed.
class zBOBWriter : public zTextStream {
    OV_CLASS(zBOBWriter, zTextStream)

    enum class State : uint16_t { NotLoaded = 0, Loaded = 1, Changed = 2 };

    // theSource stays its lister's; theElement is the element the copy belongs to.
    zBOBWriter(cStream* theSource, zStorable* theOwner, zBOBElement* theElement);

    uint32_t GetLength() override;
    uint32_t Seek(uint32_t thePosition) override;
    bool SetLength(uint32_t theLength) override;
    bool Read(void* theBuffer, uint32_t& theCount) override;
    bool Write(const void* theBuffer, uint32_t& theCount) override;
    bool MoveTail(uint32_t theTo, uint32_t theFrom) override;
    bool InsertBytes(uint32_t thePosition, const void* theBuffer, uint32_t& theCount) override;
    bool DeleteBytes(uint32_t thePosition, uint32_t theCount) override;
    void Clear() override;

    State GetState() const { return myState; }
    zBOBElement* GetRecord() const { return myElement; }
    // After a save: the content is all in memory, nothing is left to load from the source,
    // which may be gone.
    void MarkNothingToLoad();

private:
    void Load();
    void MarkChanged();

    cStream* mySource;
    zStorable* myOwner;
    zBOBElement* myElement;
    State myState;
    bool myLoading = false;
};

class zBOBDecompressor : public zDecompressor {
    OV_CLASS(zBOBDecompressor, zDecompressor)

    zBOBDecompressor() = default;
    zBOBDecompressor(const void* theBuffer, uint32_t theLength) : zDecompressor(theBuffer, theLength, 0) {}

    // Reads the whole stream into a buffer of the decompressor's own and reads from its start.
    // False (and an empty buffer) when the stream does not deliver its whole length.
    bool LoadFromStream(cStream& theStream);
    cStream* GetSource() const { return mySource; }

private:
    cStream* mySource = nullptr;
    std::vector<uint8_t> myOwnBuffer;
};

class zBOBLinearizer : public zLinearizer {
    OV_CLASS(zBOBLinearizer, zLinearizer)

    zBOBLinearizer() = default;
    zBOBLinearizer(uint32_t theSize, uint16_t theOption) : zLinearizer(theSize, theOption) {}

    // Stores the value and starts again at the buffer's start, keeping the buffer.
    void Reset(uint32_t theValue);
    uint32_t GetValue() const { return myValue; }

private:
    uint32_t myValue = 0;
};
