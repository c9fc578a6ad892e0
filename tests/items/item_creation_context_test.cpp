/*
 * Checks how the record of an item's creation is opened, found and released. Begin ties an item id
 * to a folder and a position, Find looks it up in a shared collection, and a Guard releases it at
 * the end of its scope. A lookup that finds nothing answers a shared null entry, so callers get a
 * reference they can use without a null check. The collection outlives the single contexts, so
 * counts depend on each one being released.
 */
#include "items/item_creation_context.h"

#include "store/oid_translator.h"
#include "tests/items/item_model_fixture.h"

#include <gtest/gtest.h>

namespace {

class ItemCreationContextTest : public ItemModelTest {};

TEST_F(ItemCreationContextTest, FindAnswersTheLiveContextOrTheNullEntry)
{
    const zOID item(5u, 4101), folder(6u, 4101), position(7u, 4101);
    zItemCreationContext& null = zItemCreationContextCollection::Find(item);
    EXPECT_TRUE(null.IsNullEntry());
    EXPECT_TRUE(null.IsReleased());
    EXPECT_TRUE(null.GetItem().IsNull());
    {
        zItemCreationContext::Guard context(zItemCreationContext::Begin(item, folder, position));
        zItemCreationContext& found = zItemCreationContextCollection::Find(item);
        // Addresses are compared, so Find must answer the live context itself and not a copy.
        EXPECT_EQ(&found, &*context);
        EXPECT_EQ(found.GetFolder(), folder);
        EXPECT_EQ(found.GetPosition(), position);
        EXPECT_FALSE(found.IsReleased());
        EXPECT_TRUE(zItemCreationContextCollection::IsBeingCreated(item));
        // Being named as the folder of a context does not make an id count as being created.
        EXPECT_FALSE(zItemCreationContextCollection::IsBeingCreated(folder));
    }
    EXPECT_FALSE(zItemCreationContextCollection::IsBeingCreated(item));
    EXPECT_EQ(zItemCreationContextCollection::GetCount(), 0u);
}

TEST_F(ItemCreationContextTest, FindsTheContextOfATemporaryIdAfterItsTranslation)
{
    const zOID temporary = zOID(4101, zOID::kTemporaryOrigin, 300);
    const zOID permanent(300u, 4101);
    zOIDTranslator translator;
    SetStoreTranslator(&translator);
    translator.AddPending(zOID(4101, zOID::kTemporaryOrigin, 301));   // keeps the learned pair
    zItemCreationContext::Guard context(zItemCreationContext::Begin(temporary, zOID(6u, 4101), zOID()));
    translator.LearnPair(temporary, permanent);
    // The context was opened under the temporary id, yet both ids must lead to the same object
    // once the pair is known.
    EXPECT_EQ(&zItemCreationContextCollection::Find(permanent), &*context);
    EXPECT_EQ(&zItemCreationContextCollection::Find(temporary), &*context);
    // The translator is a local variable, so the store has to let go of it before the test
    // returns.
    SetStoreTranslator(nullptr);
}

TEST_F(ItemCreationContextTest, ReleasingTheNullEntryDoesNothing)
{
    zItemCreationContext::GetNullEntry().Release();
    EXPECT_TRUE(zItemCreationContext::GetNullEntry().IsReleased());
    EXPECT_TRUE(zItemCreationContextCollection::Find(zOID()).IsNullEntry());
}

TEST_F(ItemCreationContextTest, ANewItemTakesTheProductOfThePresentFolder)
{
    zItem* folder = NewItem();
    // Set before Begin, because the checks expect the product right after the context is opened.
    folder->SetProduct(zOID(40u, 4101));
    zItem* item = NewItem();
    zItem* elsewhere = NewItem();
    zItemCreationContext::Guard first(zItemCreationContext::Begin(item->GetzOID(), folder->GetzOID(), zOID()));
    EXPECT_EQ(item->GetProduct(), zOID(40u, 4101));
    // A folder that is not in the store gives nothing.
    zItemCreationContext::Guard second(zItemCreationContext::Begin(elsewhere->GetzOID(), zOID(41u, 4101), zOID()));
    EXPECT_TRUE(elsewhere->GetProduct().IsNull());
    EXPECT_EQ(zItemCreationContextCollection::GetCount(), 2u);
}

} // namespace
