/*
 * Checks how pointer lists hold, save and edit the objects they own. Elements enter as unique
 * pointers and leave through the iterator, either handed back or deleted. WriteObjectList and
 * ReadObjectList carry a whole list through a linearizer and a decompressor. An iterator made with
 * an owner's id also marks that owner's cached object changed when it edits the list, which one
 * made without an id does not.
 */
#include "items/pointer_list.h"

#include "platform/core/dyn_string.h"
#include "platform/core/file_spec.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "tests/fixtures/client/linear_bytes.h"
#include "tests/fixtures/client/test_storable.h"

#include <gtest/gtest.h>

namespace {

std::unique_ptr<cDynString> Text(const char* theText) { return std::make_unique<cDynString>(theText); }

TEST(PointerList, StringsLinearizeAsACountAndStrings)
{
    ListOfcDynString list;
    list.Append(Text("ab"));
    list.Append(Text(""));
    zLinearizer out;
    out.WriteObjectList(list);
    // The count 2, then length 2 and "ab", then length 0 with nothing after it. The count and the
    // lengths are 16-bit, low byte first.
    EXPECT_EQ(HexOf(out), "02 00 02 00 61 62 00 00");

    zDecompressor in(out);
    ListOfcDynString back;
    // An element from before the read: the count of 2 below, not 3, shows that reading replaces
    // the content.
    back.Append(Text("replaced"));
    in.ReadObjectList(back);
    ASSERT_EQ(back.GetCount(), 2u);
    EXPECT_EQ(*back.Get(0), "ab");
    EXPECT_TRUE(back.Get(1)->IsEmpty());
}

TEST(PointerList, FileSpecsRoundTripWithTheirFlags)
{
    ListOfcFileSpec list;
    list.Append(std::make_unique<cFileSpec>("dir/a.txt", cFileSpec::DirectoryMark));
    list.Append(std::make_unique<cFileSpec>("dir/a.txt/b", cFileSpec::MemberMark | cFileSpec::ReadOnly));
    zLinearizer out;
    out.WriteObjectList(list);
    zDecompressor in(out);
    ListOfcFileSpec back;
    in.ReadObjectList(back);
    ASSERT_EQ(back.GetCount(), 2u);
    EXPECT_EQ(back.Get(0)->GetFullPath(), "dir/a.txt");
    EXPECT_EQ(back.Get(0)->GetFlags(), cFileSpec::DirectoryMark);
    EXPECT_EQ(back.Get(1)->GetFlags(), uint32_t(cFileSpec::MemberMark | cFileSpec::ReadOnly));
}

TEST(PointerList, IteratorWalksInsertsAndDeletes)
{
    ListOfcDynString list;
    IterOfcDynString at(list);
    at.Insert(Text("b"));
    // Goes in before "b", as Insert works at the iterator's position, while ToEnd puts the
    // position past the last element so that "c" is appended.
    at.Insert(Text("a"));
    at.ToEnd();
    at.Insert(Text("c"));
    at.First();
    std::string seen;
    for (; !at.IsDone(); at.Next())
        seen += static_cast<cDynString*>(at.GetCurrent())->View();
    EXPECT_EQ(seen, "abc");
    at.SetPosition(1);
    std::unique_ptr<cObject> taken = at.RemoveCurrent();
    EXPECT_EQ(*static_cast<cDynString*>(taken.get()), "b");
    // With "b" gone, position 1 holds "c", so this deletes "c" and leaves "a".
    at.DeleteCurrent();
    EXPECT_EQ(list.GetCount(), 1u);
    at.DeleteAll();
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_EQ(at.RemoveCurrent(), nullptr);
}

TEST(PointerList, EditsThroughAnOwnedIteratorMarkTheOwnerChanged)
{
    ScopedObjectCache cache;
    const zOID owner(4u, uint16_t(4101));
    TestStorable* object = cache.Add(owner);
    ListOfcDynString list;
    struct Case {
        const char* myName;
        std::function<void(zPointerListIterator&)> myEdit;
    } cases[] = {
        {"insert", [](zPointerListIterator& at) { at.Insert(Text("x")); }},
        {"remove", [](zPointerListIterator& at) { at.RemoveCurrent(); }},
        {"delete all", [](zPointerListIterator& at) { at.DeleteAll(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.myName);
        list.Append(Text("y"));
        // Cleared after the append and before the edit, so the flag checked below can come from
        // this case's edit alone.
        object->SetStateFlags(0xFFFF, false);
        auto at = list.CreateIterator(owner, kPrimaryIndex);
        c.myEdit(*at);
        EXPECT_EQ(object->GetState(), zStorable::kMarkChanged);
    }
    // Without an owner nothing is marked.
    object->SetStateFlags(0xFFFF, false);
    auto plain = list.CreateIterator();
    plain->Insert(Text("z"));
    EXPECT_EQ(object->GetState(), 0u);
}

TEST(PointerList, AFullListGrowsByEightSlots)
{
    ListOfcDynString list;
    EXPECT_EQ(list.GetCapacity(), 0u);
    list.Append(Text("1"));
    EXPECT_EQ(list.GetCapacity(), 8u);
    for (int i = 0; i < 8; ++i)
        list.Append(Text("n"));
    // Nine elements no longer fit in 8 slots, so the ninth brings a second block: 8 + 8 = 16.
    EXPECT_EQ(list.GetCapacity(), 16u);
}

} // namespace
