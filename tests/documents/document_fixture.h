#pragma once
// A store in a fresh home with the document classes and attributes registered, and helpers that
// make documents, put content into elements and read it back.

#include "documents/bob_element.h"
#include "documents/metafile_element.h"
#include "documents/text_element.h"
#include "documents/doc_init.h"
#include "documents/document.h"
#include "documents/document_secondary.h"
#include "items/item_locker.h"
#include "store/object_cache.h"
#include "store/pod.h"
#include "store/pod_reader.h"
#include "store/pod_writer.h"
#include "store/text_stream.h"
#include "tests/store/object_store_fixture.h"
#include "text/text_init.h"

#include <string>
#include <string_view>
#include <vector>

class DocumentTest : public ObjectStoreTest {
protected:
    void SetUp() override
    {
        ObjectStoreTest::SetUp();
        OpenStore();
    }
    void OpenStore()
    {
        Open();
        zDocInit::RegisterClasses();
        zDocInit::RegisterAttributes();
        zTextInit::RegisterClasses();
    }
    // Everything written, the store closed and opened again.
    void ReopenStore()
    {
        Close();
        OpenStore();
    }

public:
    // A new plain document with a body, in the store.
    static zOID NewDocument() { return zDocument::CreateNew(true, zDocument::kItemType, 4101); }

    static std::string ContentOf(zBOBElement& theElement)
    {
        cStream* theStream = theElement.GetContentReader(nullptr, 0);
        if (!theStream)
            return "<none>";
        std::string theBytes(theStream->GetLength(), '\0');
        uint32_t theCount = uint32_t(theBytes.size());
        theStream->Seek(0);
        if (theCount > 0)
            theStream->Read(theBytes.data(), theCount);
        theBytes.resize(theCount);
        return theBytes;
    }
    static void SetContent(zBOBElement& theElement, std::string_view theBytes)
    {
        auto* theStream = static_cast<zTextStream*>(theElement.GetContentStream());
        theStream->SetLength(0);
        uint32_t theCount = uint32_t(theBytes.size());
        theStream->WriteAt(theBytes.data(), theCount, 0);
    }
    // The bytes of a pod of theID, read through a fresh reader.
    static std::vector<uint8_t> PartBytes(const zOID& theID, uint16_t thePart)
    {
        zPodReader theReader(theID, thePart);
        std::vector<uint8_t> theBytes(theReader.GetSize());
        uint32_t theCount = uint32_t(theBytes.size());
        if (theCount > 0)
            theReader.Read(0, theCount, theBytes.data());
        theBytes.resize(theCount);
        return theBytes;
    }
    // Writes raw bytes as part 3 of theID (made when missing).
    static void WritePart(const zOID& theID, const std::vector<uint8_t>& theBytes)
    {
        if (!theID.IsInStore(zBOBElement::kBodyPart)) {
            zPodInfo theInfo;
            ASSERT_NE(CreatePod(theID, zPod::kPlainContent, theInfo), nullptr);
            ASSERT_EQ(theInfo.myPartNumber, zBOBElement::kBodyPart);
        }
        zPodWriter theWriter(theID, zBOBElement::kBodyPart);
        ASSERT_TRUE(theWriter.Open());
        uint32_t theCount = uint32_t(theBytes.size());
        ASSERT_TRUE(theWriter.WriteAt(theBytes.data(), theCount, 0));
    }
    // Commits the document with its body in use, then lets the body go.
    static void Commit(const zOID& theID)
    {
        zItemLocker theLock(theID);
        auto* theDocument = theLock.GetPtrAs<zDocument>();
        ASSERT_NE(theDocument, nullptr);
        ASSERT_EQ(theDocument->Commit(), 1);
    }
    uint16_t NoticeCount(uint16_t theCode) const
    {
        uint16_t theCount = 0;
        for (const auto& theRecord : myNotices.GetRecords())
            theCount += theRecord.myNumber == theCode ? 1 : 0;
        return theCount;
    }
};

// Holds a document's body open while it lives, with the body-in-use flag set.
class OpenBody {
public:
    explicit OpenBody(const zOID& theID, bool theInUse = true) : myDocument(theID)
    {
        auto* theDocument = myDocument.GetPtrAs<zDocument>();
        if (!theDocument)
            return;
        if (theInUse)
            theDocument->SetBusy();
        myBody = theDocument->OpenSecondary();
    }
    ~OpenBody()
    {
        if (auto* theDocument = myDocument.GetPtrAs<zDocument>()) {
            if (myBody)
                theDocument->CloseSecondary();
            theDocument->ClearBusy();
        }
    }
    OpenBody(const OpenBody&) = delete;
    OpenBody& operator=(const OpenBody&) = delete;

    zDocumentSecondary* operator->() const { return myBody; }
    zDocumentSecondary* Get() const { return myBody; }
    zDocument* GetDocument() const { return myDocument.GetPtrAs<zDocument>(); }

private:
    zItemLocker myDocument;
    zDocumentSecondary* myBody = nullptr;
};
