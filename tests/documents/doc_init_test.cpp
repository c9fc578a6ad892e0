/*
 * Checks that the document classes and attribute tables are in place once the fixture is up. One
 * test stores an article and a highlights document, reopens the store and expects objects of the
 * matching classes; the other compares a sample of attribute descriptors with expected names and
 * value types.
 */
#include "documents/doc_init.h"

#include "documents/article.h"
#include "documents/highlights_document.h"
#include "items/attribute_ids.h"
#include "items/attribute_list.h"
#include "tests/documents/document_fixture.h"

namespace {

using DocumentStartUp = DocumentTest;

TEST_F(DocumentStartUp, StoredArticlesAndHighlightsBodiesComeBackAsTheirClasses)
{
    const zOID theArticle = zArticle::CreateNew(true, 31, 4101);
    const zOID theHighlights = zHighlightsDocument::CreateNew(true, zHighlightsDocument::kClassID, 4102);
    // After the reopen the lockers must get their objects from stored data, so a class that cannot
    // be made again from its stored id fails here.
    ReopenStore();
    zItemLocker theItem(theArticle);
    EXPECT_NE(theItem.GetPtrAs<zArticle>(), nullptr);
    zItemLocker theBody(theHighlights, kSecondaryIndex);
    EXPECT_NE(theBody.GetPtrAs<zHighlightsDocumentSecondary>(), nullptr);
    // Type 7 is the article body, not an article; 56 is no article type.
    EXPECT_FALSE(zArticle::IsArticleClassID(7));
    EXPECT_FALSE(zArticle::IsArticleClassID(56));
}

TEST_F(DocumentStartUp, TheAttributeTablesAreRegistered)
{
    struct Row {
        uint16_t myID;
        const char* myName;
        uint16_t myType;
    };
    const Row kRows[] = {
        {aidDynamic, "aidDynamic", 1}, {aidDocSurcharge, "aidDocSurcharge", 7}, {aidDiscardDate, "aidDiscardDate", 3},
        {aidFileNames, "aidFileNames", 37}, {aidCopyright, "aidCopyright", 2}, {243, "aidText5", 2},
        {248, "aidIndexText12", 2}, {148, "aidIndexNum1", 9},
    };
    for (const Row& theRow : kRows) {
        SCOPED_TRACE(theRow.myName);
        const zAttributeDescriptor* theDescriptor = theAttributeList->GetDescriptor(theRow.myID);
        // A missing descriptor ends the test here, since the next line dereferences it; the trace
        // names the attribute concerned.
        ASSERT_NE(theDescriptor, nullptr);
        EXPECT_EQ(theDescriptor->GetName().View(), theRow.myName);
        EXPECT_EQ(theAttributeList->GetValueType(theRow.myID), theRow.myType);
    }
    EXPECT_TRUE(theAttributeList->IsSecondaryAccessor(aidCopyright));
    EXPECT_TRUE(theAttributeList->IsItemAccessor(aidPublication));
}

} // namespace
