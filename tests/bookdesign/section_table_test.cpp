/*
 * Checks a table that maps section ids to book design ids, read from link elements in documents
 * under one source folder. The fixture creates the table for each test and destroys it afterwards,
 * and a helper writes a document of links and files it in that folder. Lookups build the table on
 * demand. Store changes reach it through posted commands, so a test has to run the queue before it
 * can see their effect.
 */
#include "bookdesign/section_table.h"

#include "bookdesign/bd_item.h"
#include "documents/link_element.h"
#include "items/folder.h"
#include "items/post_do_command.h"
#include "items/registrar.h"
#include "tests/documents/document_fixture.h"

#include <gtest/gtest.h>

namespace {

const zOID kSectionA{1001u, uint16_t(4101)}, kSectionB{1002u, uint16_t(4101)}, kSectionC{1003u, uint16_t(4101)};
const zOID kDesign1 = zBookDesignID(int32_t(6)).GetzOID(), kDesign2 = zBookDesignID(int32_t(24)).GetzOID();

// Runs the commands the registrar posted, as the message loop would.
int RunPostedCommands()
{
    int count = 0;
    // The head is fetched anew on each pass, so commands that a running command posts are drained
    // and counted too.
    while (zPostDoCommand* command = zPostDoCommand::GetHead()) {
        command->Run();
        delete command;
        ++count;
    }
    return count;
}

class SectionTableTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        zSectionTable::Create();
    }
    void TearDown() override
    {
        zSectionTable::Destroy();
        // Runs after the table is gone but before the base fixture is torn down, so no command is
        // left queued for the next test.
        RunPostedCommands();
        DocumentTest::TearDown();
    }

    // A document of link elements with the given targets (ids 1, 2, ...), a child of the table's
    // source folder.
    zOID AddSectionDocument(std::initializer_list<zOID> theTargets)
    {
        const zOID id = NewDocument();
        {
            OpenBody body(id);
            EXPECT_TRUE(body->LoadElements());
            uint16_t element = 1;
            for (const zOID& target : theTargets)
                zElement::CreateIn<zLinkElement>(*body.Get(), element++)->SetTargetzOID(target);
            Commit(id);
        }
        // Only the first document creates the folder; later calls add to the same one.
        if (!zSectionTable::kSourcezOID.IsInStore())
            zFolder::CreateWithzOID(zItem::Secondary::Without, zSectionTable::kSourcezOID);
        zItemLocker folder(zSectionTable::kSourcezOID);
        folder.GetPtrAs<zFolder>()->AddChild(id, zOID());
        zHashTable::GetTable()->WriteBack(zSectionTable::kSourcezOID, kPrimaryIndex);
        // Empties the queue here, so that a test counting commands later does not count those of
        // this setup.
        RunPostedCommands();
        return id;
    }
};

} // namespace

TEST_F(SectionTableTest, WithoutItsSourceTheTableIsEmptyAndStaysStale)
{
    EXPECT_TRUE(zSectionTable::Lookup(kSectionA).IsNull());
    EXPECT_TRUE(zSectionTable::Get()->IsStale());
}

TEST_F(SectionTableTest, PairsOfLinksMapSectionsToDesigns)
{
    // Read in twos: A gives design 1, a null section stands before design 2, B gives design 2, and
    // C is left without a partner.
    AddSectionDocument({kSectionA, kDesign1, zOID(), kDesign2, kSectionB, kDesign2, kSectionC});
    EXPECT_EQ(zSectionTable::Lookup(kSectionA), kDesign1);
    EXPECT_EQ(zSectionTable::Lookup(kSectionB), kDesign2);
    EXPECT_TRUE(zSectionTable::Lookup(kSectionC).IsNull()) << "its design element is missing";
    EXPECT_TRUE(zSectionTable::Lookup(zOID(5u, uint16_t(4101))).IsNull()) << "the item keeps its own design";
    EXPECT_FALSE(zSectionTable::Get()->IsStale());
    // Four lookups have run by now, yet the source is registered for only once.
    EXPECT_EQ(zRegistrar::CountRegistrations(zSectionTable::kSourcezOID), 1u);
}

TEST_F(SectionTableTest, AChangedSectionDocumentRebuildsTheTable)
{
    const zOID document = AddSectionDocument({kSectionA, kDesign1});
    ASSERT_EQ(zSectionTable::Lookup(kSectionA), kDesign1);
    {
        OpenBody body(document);
        ASSERT_TRUE(body->LoadElements());
        // Element ids start at 1, so 2 is the design of the first pair.
        static_cast<zLinkElement*>(body->FindElement(2))->SetTargetzOID(kDesign2);
        body.GetDocument()->Touch();
    }
    Commit(document);
    EXPECT_GE(RunPostedCommands(), 1);
    // Asked before the next lookup, because that lookup rebuilds the table.
    EXPECT_TRUE(zSectionTable::Get()->IsStale());
    EXPECT_EQ(zSectionTable::Lookup(kSectionA), kDesign2);
}

TEST_F(SectionTableTest, AGoneTableIsToldNothing)
{
    const zOID document = AddSectionDocument({kSectionA, kDesign1});
    ASSERT_EQ(zSectionTable::Lookup(kSectionA), kDesign1);
    zHashTable::GetTable()->WriteBack(zSectionTable::kSourcezOID, kPrimaryIndex);
    zItemLocker locker(zSectionTable::kSourcezOID);
    locker.GetPtr()->SetStateFlags(zStorable::kMarkChanged, true);
    zHashTable::GetTable()->WriteBack(zSectionTable::kSourcezOID, kPrimaryIndex);
    // Destroyed between the write-back and the running of the queue, so anything posted for the
    // table is still waiting.
    zSectionTable::Destroy();
    EXPECT_EQ(zRegistrar::CountRegistrations(document), 0u);
    RunPostedCommands();   // would reach a destroyed table if it were delivered
}
