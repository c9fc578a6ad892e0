#pragma once
// zDocumentSecondary: the body of a document, its secondary record (part 1). It owns the
// document's elements: the link elements travel in this record, every other element in the
// body pod (part 3) with its content. The body hands out element ids, finds elements by id or by
// flow name, loads the element table once and writes it back, makes the streams through which
// element contents are read and edited, and keeps itself and its document locked while it is
// open.
//
// Stored form after the zItemSecondary part: discard date (32), root element id (16), the link
// list (16-bit count, each link's stored form).
//
// Part 3: table size (32), element count (16), the elements' stored forms (table size bytes),
// then the content area. An empty part is a body without elements. A damaged part is refused as
// a whole: the body stays not loaded, and nothing of it is kept.

#include "platform/frame/time_stamp.h"
#include "items/item_locker.h"
#include "items/item_secondary.h"
#include "documents/link_element.h"
#include "store/bob_streams.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class cMemoryStream;
class zBOBElement;
class zElement;
class zObjectsElement;

class zDocumentSecondary : public zItemSecondary, public zBOBRequester {
    OV_CLASS(zDocumentSecondary, zItemSecondary)

    static constexpr uint16_t kClassID = 5;
    static constexpr uint16_t kFirstAutomaticID = 32768;
    // The notice of a missing or duplicate element.
    static constexpr uint16_t kElementNotice = 13184;
    // The element table is read into one buffer of at most this size.
    static constexpr uint32_t kMaxTableSize = 65535;
    static constexpr uint32_t kChildBufferSize = 16000;

    // A new body for the document theDocument.
    explicit zDocumentSecondary(const zOID& theDocument);
    explicit zDocumentSecondary(zDecompressor& theSource);
    ~zDocumentSecondary() override;

    // A new body for theDocument entered into the store; its id, the null id when none was made.
    static zOID CreateNew(const zOID& theDocument);

    uint32_t GetSize() const override { return 158; }
    uint16_t GetClassID() const override { return kClassID; }
    void Linearize(zLinearizer& theLinearizer) override;
    uint16_t GetCatalogID() const override { return GetzOID().GetType(); }

    // Opening and closing, counted.
    void Open();
    void Close();
    void SetOpen(int theFlag);
    bool IsOpen() const;
    virtual bool IsValid() const;
    uint16_t GetOpenCount() const { return myOpenCount; }
    uint16_t GetPartCount() const;

    // Loading and saving the element table.
    bool LoadElements();
    bool IsLoaded() const { return myLoaded; }
    // Reads the table of part 3 through theReader; the elements are kept only when the whole part
    // is sound. Raises the program's error (zDecompressor::kMalformed) for a damaged part.
    void ReadElements(zBOBAccessManager& theReader);
    // Writes the element table and contents back when the element set or an element changed;
    // answers 1. Nothing is written when part 3 cannot be had.
    virtual int SaveElements();
    void CheckElementIDs() const;

    // Element ids.
    uint16_t NewElementID();
    uint16_t ClaimElementID(uint16_t theID);
    uint16_t RenumberElement(uint16_t theID, uint16_t theNewID);
    uint16_t GetNextElementID() const { return myNextElementID; }

    // Finding elements.
    zElement* FindElement(uint16_t theID) const;
    zElement* FindElementOfType(uint16_t theID, uint16_t theType) const;
    static uint16_t LookupFlowName(std::string_view theName);
    zElement* FindFlowElement(std::string_view theName) const;
    zElement* FindFlowElementOfType(std::string_view theName, uint16_t theType) const;
    uint16_t GetRootElement() const { return myRootElementID; }
    void SetRootElement(uint16_t theID);

    // Changing the element set. Each takes the element and answers its id (0: refused, and the
    // element is deleted).
    uint16_t AddElement(std::unique_ptr<zElement> theElement, uint16_t theRequestedID);
    void InsertElement(std::unique_ptr<zElement> theElement, bool theIsLink);
    void RemoveElement(uint16_t theID);
    // Puts theNew in theOld's place; answers theOld's fresh id, 0 when refused (theNew then stays
    // the caller's).
    uint16_t ReplaceElement(std::unique_ptr<zElement>& theNew, zElement& theOld);
    const std::vector<std::unique_ptr<zElement>>& GetElements() const { return myElements; }
    ListOfzLinkElement& GetLinks() { return myLinks; }
    const ListOfzLinkElement& GetLinks() const { return myLinks; }
    // Whether the element set changed since the last load or save.
    bool IsElementSetChanged() const { return myElementSetChanged; }

    // The discard date (attribute 74).
    void SetDiscardDate(const cTimeStamp& theDate);
    const cTimeStamp* GetDiscardDate() const { return &myDiscardDate; }

    // Validation against a table of entries {id, allowed types ending with 0}; an entry id of 0
    // stands for the root.
    struct ValidationEntry {
        uint16_t myID;
        const uint16_t* myTypes;
    };
    bool Validate(const ValidationEntry* theTable, uint16_t& theMismatches, uint16_t& theUnreferenced,
                  std::string* theLog) const;
    void Repair(const ValidationEntry* theTable, bool theFixTypes, bool theRemoveUnreferenced);

    // Content access for the elements.
    zBOBAccessManager* GetBOBReader(uint16_t thePart);
    bool IsContentAvailable(zBOBElement& theElement);
    bool IsElementContentAvailable(uint16_t theID);
    cStream* OpenContentReader(zBOBElement& theElement, zBOBRequester* theNotifyee, uint16_t theWord);
    void RequestContent(zBOBElement& theElement, zBOBRequester* theNotifyee, uint16_t theWord);
    void RequestElementContent(uint16_t theID, zBOBRequester* theNotifyee, uint16_t theWord);
    zBOBWriter* GetContentWriter(zBOBElement& theElement);
    void RegisterContentWriter(zBOBWriter* theWriter);
    void ReleaseContentWriter(zBOBWriter* theWriter);
    bool HasContentWriter(const zBOBWriter* theWriter) const;
    // Deletes a reader the body made for an element (it unlists itself).
    void ReleaseReader(cStream* theReader);
    zBOBDecompressor* LoadDecompressor(zObjectsElement& theElement);
    zBOBLinearizer* GetLinearizer();
    zBOBWaiter* OpenBodyWaiter(zBOBRequester* theNotifyee, uint16_t theWord);
    virtual void PreparePart(uint16_t thePart, int theFlag);
    // Whether the document's body-in-use flag is set.
    bool IsDocumentInUse() const;

    void ContentArrived(uint16_t, cObject*, int) override {}

protected:
    // Enters a new body into the store; its id.
    static zOID EnterNew(std::unique_ptr<zDocumentSecondary> theBody);

private:
    zBOBAccessManager* FindAccessManager(uint16_t thePart) const;
    void ReleaseStreams();
    void MarkChanged();
    // The save's steps: the sizing pass, the content pass and the table pass, into one image.
    void BuildImage(cMemoryStream& theImage, uint32_t& theTableSize);
    void WriteTree(uint16_t theID, cMemoryStream& theImage, std::vector<const zElement*>& theWritten);
    void WriteElementContent(zElement& theElement, cMemoryStream& theImage);
    // The entry's element when its type is not among the entry's types, else null.
    const zElement* FindMismatch(const ValidationEntry& theEntry) const;
    bool IsReferenced(const ValidationEntry* theTable, const zElement& theElement) const;
    const ValidationEntry* FindEntry(const ValidationEntry* theTable, uint16_t theID) const;

    cTimeStamp myDiscardDate;
    uint16_t myRootElementID = 0;
    ListOfzLinkElement myLinks;
    uint16_t myNextElementID = kFirstAutomaticID;
    std::unique_ptr<zItemLocker> myBodyLock;
    std::unique_ptr<zItemLocker> myDocumentLock;
    uint16_t myOpenCount = 0;
    bool myLoaded = false;
    bool myElementSetChanged = false;
    std::vector<std::unique_ptr<zElement>> myElements;
    std::vector<std::unique_ptr<zBOBAccessManager>> myAccessManagers;
    zBOBWaiterList myUnmanaged;
    std::vector<std::unique_ptr<zBOBWriter>> myContentWriters;
    zBOBDecompressor myDecompressor;
    zBOBLinearizer myLinearizer;
};
