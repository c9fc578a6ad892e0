/*
 * Drives documents through a store opened afresh for each test and checks both what callers see
 * and what is stored. A test makes an item by id, locks it with a zItemLocker to get the object,
 * and reaches the body through OpenSecondary or by locking the same id with kSecondaryIndex. Where
 * storage matters, it commits or reopens the store and then reads through new locks or raw part
 * bytes. The Attachments tests build real files under myHome and follow a document's file list
 * from measuring to upload names.
 */
#include "documents/article.h"
#include "documents/article_secondary.h"
#include "documents/highlights_document.h"
#include "items/attachment_file_spec.h"
#include "items/attribute_ids.h"
#include "items/attribute_list.h"
#include "store/linearizer.h"
#include "tests/documents/document_fixture.h"
#include "tests/fixtures/client/linear_bytes.h"

#include <filesystem>
#include <fstream>

namespace {

using Documents = DocumentTest;

// The pointer rests on the caller's locker, so it may be used only while theLock still holds this
// item.
zDocument* Locked(zItemLocker& theLock, const zOID& theID)
{
    theLock.Lock(theID);
    return theLock.GetPtrAs<zDocument>();
}

TEST_F(Documents, TheSurchargeCountsFromLevelTwoAndOnlyAPositiveOneSetsFlags)
{
    struct Case {
        int16_t mySurcharge;
        int32_t myFlags;
        int16_t myLevelOne;
        int16_t myLevelTwo;
    };
    // A surcharge counts from level two on: 5 reads as 0 at level one and as 5 at levels two and
    // three. A negative one follows the same levels, so -3 reads as -3 from level two, but it
    // leaves the flags at 0, where 5 gives 0x0A80.
    const Case kCases[] = {{0, 0, 0, 0}, {5, 0x0A80, 0, 5}, {-3, 0, 0, -3}};
    for (const Case& theCase : kCases) {
        SCOPED_TRACE(theCase.mySurcharge);
        zDocument theDocument(zDocument::kItemType, 4101);
        theDocument.SetDocSurcharge(theCase.mySurcharge);
        EXPECT_EQ(theDocument.GetSurchargeFlags(), theCase.myFlags);
        EXPECT_EQ(theDocument.GetSurcharge(1), theCase.myLevelOne);
        EXPECT_EQ(theDocument.GetSurcharge(2), theCase.myLevelTwo);
        EXPECT_EQ(theDocument.GetSurcharge(3), theCase.myLevelTwo);
    }
}

TEST_F(Documents, DynamicSwitchesTheIconAndAnUnchangedValueMarksNothing)
{
    zItemLocker theLock;
    zDocument* theDocument = Locked(theLock, NewDocument());
    // Making the document may have left it marked as changed. With the mark cleared, writing 0
    // over the existing 0 must leave it clear, and the later write of 1 must be what sets it.
    theDocument->SetStateFlags(zStorable::kMarkChanged, false);
    theDocument->SetAttribute(zAttributeValue(0), aidDynamic);
    EXPECT_FALSE(theDocument->HasState(zStorable::kChanged));
    EXPECT_EQ(theDocument->GetIconID(), zDocument::kDocumentIcon);
    theDocument->SetAttribute(zAttributeValue(1), aidDynamic);
    EXPECT_TRUE(theDocument->HasState(zStorable::kChanged));
    EXPECT_EQ(theDocument->GetIconID(), zDocument::kDynamicIcon);
    EXPECT_TRUE(theDocument->GetAttribute(aidDynamic).IsTrue());
}

TEST_F(Documents, HasAttachmentIsReadOnlyAndTheDiscardDateNeedsTheBody)
{
    const zOID theWithout = zDocument::CreateNew(false, zDocument::kItemType, 4101);
    zItemLocker theLock;
    zDocument* theDocument = Locked(theLock, theWithout);
    EXPECT_FALSE(theDocument->GetAttribute(aidHasAttachment).IsTrue());
    myNotices.ClearRecords();
    theDocument->SetAttribute(zAttributeValue(1), aidHasAttachment);
    EXPECT_FALSE(theDocument->GetAttribute(aidHasAttachment).IsTrue());
    EXPECT_FALSE(myNotices.GetRecords().empty());
    EXPECT_TRUE(theDocument->GetAttribute(aidDiscardDate).IsZero());

    // theLock moves on to a second document, so theDocument is not used from here. This one has a
    // body and gives back the date written to it; the bodiless document above answered zero.
    zDocument* theBodied = Locked(theLock, NewDocument());
    cTimeStamp theDate(86400);
    theBodied->SetAttribute(&theDate, aidDiscardDate);
    auto* theRead = theBodied->GetAttribute(aidDiscardDate).GetPointer<cTimeStamp>();
    ASSERT_NE(theRead, nullptr);
    EXPECT_EQ(theRead->GetValue(), 86400u);
}

TEST_F(Documents, ACommitWithoutTheBodyInUseLeavesTheElementsAlone)
{
    const zOID theID = NewDocument();
    {
        OpenBody theBody(theID);
        ASSERT_TRUE(theBody->LoadElements());
        zElement::CreateIn<zTextElement>(*theBody.Get(), 1);
        // Drops just the in-use flag; the body stays open with its new element in memory. The
        // first commit therefore succeeds but writes no body bytes, and the same element, still
        // pending, goes out with the second commit once SetBusy is back.
        theBody.GetDocument()->ClearBusy();
        Commit(theID);
        EXPECT_TRUE(PartBytes(theID, zBOBElement::kBodyPart).empty());
        theBody.GetDocument()->SetBusy();
        Commit(theID);
        EXPECT_FALSE(PartBytes(theID, zBOBElement::kBodyPart).empty());
    }
}

TEST_F(Documents, ARevertReloadsTheBodyAsStored)
{
    const zOID theID = NewDocument();
    {
        zItemLocker theLock(theID);
        auto* theDocument = theLock.GetPtrAs<zDocument>();
        // Neither SetBusy nor OpenSecondary is undone when this scope ends: the locker lets go of
        // the document, yet it stays in use with an open count of one. Revert needs the first to
        // do any work and brings back both.
        theDocument->SetBusy();
        zDocumentSecondary* theBody = theDocument->OpenSecondary();
        ASSERT_TRUE(theBody->LoadElements());
        SetContent(*zElement::CreateIn<zTextElement>(*theBody, 1), "stored");
        Commit(theID);
        SetContent(*static_cast<zTextElement*>(theBody->FindElement(1)), "edited");
        zElement::CreateIn<zTextElement>(*theBody, 2);
    }
    // The document and its body are new objects afterwards: nothing may hold their old pointers.
    EXPECT_EQ(zDocument::Revert(theID), 1);
    zItemLocker theLock(theID);
    auto* theDocument = theLock.GetPtrAs<zDocument>();
    ASSERT_NE(theDocument, nullptr);
    EXPECT_TRUE(theDocument->IsBusy());
    zItemLocker theBodyLock(theID, kSecondaryIndex);
    auto* theBody = theBodyLock.GetPtrAs<zDocumentSecondary>();
    ASSERT_NE(theBody, nullptr);
    EXPECT_EQ(theBody->GetOpenCount(), 1);   // it was open, so it is open again
    EXPECT_EQ(theBody->FindElement(2), nullptr);
    auto* theText = dynamic_cast<zTextElement*>(theBody->FindElement(1));
    ASSERT_NE(theText, nullptr);
    EXPECT_EQ(ContentOf(*theText), "stored");
    // Balances the SetBusy and OpenSecondary made before the revert, which carried over to the new
    // objects. With the document no longer in use, the next Revert returns 0 where the first
    // returned 1.
    theDocument->CloseSecondary();
    theDocument->ClearBusy();
    EXPECT_EQ(zDocument::Revert(theID), 0);   // not in use
}

TEST_F(Documents, AnArticleComesBackFromTheStoreWithItsFieldsAndCopyright)
{
    const zOID theID = zArticle::CreateNew(true, 31, 4101);
    {
        zItemLocker theLock(theID);
        auto* theArticle = theLock.GetPtrAs<zArticle>();
        ASSERT_NE(theArticle, nullptr);
        theArticle->SetPublication("Weekly");
        cDynString theAuthor("Ann Writer");
        theArticle->SetAttribute(&theAuthor, aidAuthor);
        theArticle->SetPubDate(cTimeStamp(1000));
        cDynString theCopyright("(c) 1994");
        theArticle->SetAttribute(&theCopyright, aidCopyright);
        cDynString theText("index me");
        theArticle->SetAttribute(&theText, 248);
        myNotices.ClearRecords();
        theArticle->SetAttribute(zAttributeValue(12), aidWordCount);
        EXPECT_EQ(theArticle->GetWordCount(), 0);
    }
    ReopenStore();
    zItemLocker theLock(theID);
    auto* theArticle = theLock.GetPtrAs<zArticle>();
    ASSERT_NE(theArticle, nullptr);
    EXPECT_EQ(theArticle->GetItemType(), 31);
    EXPECT_EQ(theArticle->GetKindName().View(), "Article");
    EXPECT_EQ(theArticle->GetPublication()->View(), "Weekly");
    EXPECT_EQ(theArticle->GetAuthor()->View(), "Ann Writer");
    EXPECT_EQ(theArticle->GetPubDate()->GetValue(), 1000u);
    zItemLocker theBodyLock(theID, kSecondaryIndex);
    auto* theBody = theBodyLock.GetPtrAs<zArticleSecondary>();
    ASSERT_NE(theBody, nullptr);
    EXPECT_EQ(theBody->GetCopyright()->View(), "(c) 1994");
    auto* theText = theArticle->GetAttribute(248).GetPointer<cString>();
    ASSERT_NE(theText, nullptr);
    EXPECT_EQ(theText->View(), "index me");
}

TEST_F(Documents, AnEmptyPublicationAndAuthorStoreTwoZeroLengths)
{
    zArticle theArticle(8, 4101);
    zLinearizer theItemPart;
    // Naming the base class runs its version on the article, which measures where the document's
    // own bytes end. The article adds ten bytes after them, all zero while its fields are empty.
    theArticle.zDocument::Linearize(theItemPart);
    zLinearizer theWhole;
    theArticle.Linearize(theWhole);
    ASSERT_EQ(theWhole.GetLength(), theItemPart.GetLength() + 10);
    const uint8_t* theTail = theWhole.GetBuffer() + theItemPart.GetLength();
    EXPECT_EQ(ToHex(theTail, 10), "00 00 00 00 00 00 00 00 00 00");
}

TEST_F(Documents, AHighlightsDocumentIsDynamicWithDesignNineAndItsOwnBody)
{
    // Nothing here sets the dynamic flag or the design number, so both must come from the class
    // itself.
    const zOID theID = zHighlightsDocument::CreateNew(true, zHighlightsDocument::kClassID, 4102);
    ReopenStore();
    zItemLocker theLock(theID);
    auto* theDocument = theLock.GetPtrAs<zHighlightsDocument>();
    ASSERT_NE(theDocument, nullptr);
    EXPECT_TRUE(theDocument->IsDynamic());
    EXPECT_EQ(theDocument->GetIconID(), 11364);
    EXPECT_EQ(theDocument->GetDesignID(), 9);
    zItemLocker theBody(theID, kSecondaryIndex);
    ASSERT_NE(theBody.GetPtrAs<zHighlightsDocumentSecondary>(), nullptr);
    EXPECT_EQ(theBody.GetPtr()->GetClassID(), 58);
}

class Attachments : public DocumentTest {
protected:
    void MakeFile(const std::filesystem::path& thePath, size_t theSize)
    {
        std::filesystem::create_directories(thePath.parent_path());
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement and has its full size before any measuring.
        std::ofstream(thePath) << std::string(theSize, 'x');
    }
    // A document whose file list holds theEntries.
    zOID DocumentWith(std::initializer_list<zAttachmentFileSpec> theEntries)
    {
        const zOID theID = NewDocument();
        zItemLocker theLock(theID);
        auto* theDocument = theLock.GetPtrAs<zDocument>();
        theDocument->SetAttribute(zAttributeValue(0), aidFileNames);
        // The iterator belongs to the caller, but it works on the document's own list: what is
        // inserted through it shows up in the separate iterator that Entries takes. Moving to the
        // end before each insertion keeps the entries in the order given.
        auto theList = theDocument->GetAttribute(aidFileNames).TakeObject<zPointerListIterator>();
        for (const zAttachmentFileSpec& theEntry : theEntries) {
            theList->ToEnd();
            theList->Insert(std::make_unique<zAttachmentFileSpec>(theEntry));
        }
        return theID;
    }
    static std::vector<std::string> Entries(zDocument& theDocument)
    {
        std::vector<std::string> theNames;
        auto theList = theDocument.GetAttribute(aidFileNames).TakeObject<zPointerListIterator>();
        for (theList->First(); !theList->IsDone(); theList->Next()) {
            auto* theSpec = static_cast<zAttachmentFileSpec*>(theList->GetCurrent());
            theNames.push_back(std::filesystem::path(theSpec->GetFullPath().View()).filename().string() + ":" +
                               std::to_string(theSpec->GetFlags()));
        }
        return theNames;
    }
};

TEST_F(Attachments, MeasuringADirectoryAddsItsFilesOnceHoweverOftenItIsMeasured)
{
    const auto theDirectory = myHome / "attach";
    MakeFile(theDirectory / "a.txt", 10);
    MakeFile(theDirectory / "sub" / "c.txt", 30);
    MakeFile(myHome / "single.txt", 7);
    // The link leads back to its own parent, so a walk that followed it would meet the same files
    // again. The expected 47 is 10 + 30 + 7, with nothing counted through the link.
    std::filesystem::create_directory_symlink(theDirectory, theDirectory / "loop");
    const zOID theID = DocumentWith({zAttachmentFileSpec(theDirectory.string(), zDocument::kDirectoryEntry, 0, 0u, 0),
                                     zAttachmentFileSpec((myHome / "single.txt").string(), 0, 0, 0u, 0)});
    zItemLocker theLock(theID);
    auto* theDocument = theLock.GetPtrAs<zDocument>();
    EXPECT_EQ(theDocument->GetAttachmentsSize(), 47u);
    const auto theFirst = Entries(*theDocument);
    ASSERT_EQ(theFirst.size(), 4u);   // the directory, its two files, the single file
    EXPECT_EQ(theFirst.front(), "attach:8");
    EXPECT_EQ(theFirst.back(), "single.txt:0");
    EXPECT_EQ(theDocument->GetAttachmentsSize(), 47u);
    EXPECT_EQ(Entries(*theDocument), theFirst);
}

TEST_F(Attachments, UploadNamesArePathsBelowTheDirectory)
{
    const auto theDirectory = myHome / "attach";
    MakeFile(theDirectory / "sub" / "c.txt", 3);
    const zOID theID = DocumentWith({zAttachmentFileSpec(theDirectory.string(), zDocument::kDirectoryEntry, 0, 0u, 0)});
    zItemLocker theLock(theID);
    auto* theDocument = theLock.GetPtrAs<zDocument>();
    // Called for its effect, not its result: measuring puts the directory's files into the list,
    // and the upload step works on those entries.
    theDocument->GetAttachmentsSize();
    theDocument->PrepareAttachmentsForUpload();
    auto theList = theDocument->GetAttribute(aidFileNames).TakeObject<zPointerListIterator>();
    ASSERT_EQ(theList->GetCount(), 1);
    theList->First();
    auto* theSpec = static_cast<zAttachmentFileSpec*>(theList->GetCurrent());
    EXPECT_EQ(theSpec->GetText().View(), "sub/c.txt");
    // Of the two bits masked, the entry must now have the directory one and not the walked one;
    // any other flag is ignored. The directory's own entry is gone, which is why the count is one.
    EXPECT_EQ(theSpec->GetFlags() & (zDocument::kDirectoryEntry | zDocument::kWalkedEntry), zDocument::kDirectoryEntry);
}

} // namespace
