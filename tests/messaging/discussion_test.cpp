// Notes and discussions in a real store: the stored and service forms read back through the
// constructor table after a restart, the addressee's "All", the branch list kept in the order of
// the children and the branch count with it, the counts of new notes, a note committed into a
// branch that is itself new, the post-note task, and the reply by mail.

#include "items/attribute_ids.h"
#include "items/cmd_id.h"
#include "items/item_creation_context.h"
#include "messaging/discussion_folder.h"
#include "messaging/note_message.h"
#include "platform/core/object_list.h"
#include "protocol/list_response.h"
#include "protocol/replicate_parameters.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "store/object_store.h"
#include "store/oid_translator.h"
#include "tasks/post_note_task.h"
#include "tests/fixtures/client/linear_bytes.h"
#include "tests/messaging/mail_fixture.h"

namespace {

// Address forms, by hand: service code, address text, display name (text, first-name length).
constexpr const char* kDemo = "01 00 04 00 64 65 6D 6F 04 00 64 65 6D 6F 00 00";
// The same layout with a longer name: code 1, then "second" as address and as display name, each
// after its length 6, and first-name length 0, which makes 20 bytes against the 16 of kDemo.
constexpr const char* kSecond = "01 00 06 00 73 65 63 6F 6E 64 06 00 73 65 63 6F 6E 64 00 00";
// The address of nobody is eight zero bytes: code 0, two empty texts and first-name length 0. It
// is what a default zAddress writes.
constexpr const char* kNobody = "00 00 00 00 00 00 00 00";

// Notes and discussions with helpers of two kinds. Note and Discussion use the caller's locker,
// and the reference they return is good only while that locker holds the item. The others lock for
// themselves and let go before they return, so a test can call them between its own steps, even on
// a discussion it holds already.
class DiscussionTest : public MailTest {
protected:
    static zNoteMessage& Note(zItemLocker& theLocker, const zOID& theID) { return Get<zNoteMessage>(theLocker, theID); }
    static zDiscussionFolder& Discussion(zItemLocker& theLocker, const zOID& theID)
    {
        return Get<zDiscussionFolder>(theLocker, theID);
    }

    // A posted note from theFrom to theTo (empty: all), not read yet, as notes arrive.
    static zOID ArrivedNote(std::string_view theFrom, std::string_view theTo = "")
    {
        const zOID id = zNoteMessage::Create();
        zItemLocker locker;
        auto& note = Note(locker, id);
        note.SetFromAddress(zAddress(1, theFrom));
        // An empty theTo gives the default address, which is how a note to everyone is kept; its
        // addressee is then shown as "All".
        note.SetToAddress(theTo.empty() ? zAddress() : zAddress(1, theTo));
        // This makes the note count as unread unless it comes from the user: ArrivedNote("demo")
        // still answers false to IsUnread.
        note.SetRead(false);
        return id;
    }
    static zOID NewDiscussion() { return zDiscussionFolder::Create(zOID()); }
    static void Add(const zOID& theFolder, const zOID& theChild, const zOID& thePosition = kEndPositionzOID)
    {
        zItemLocker locker;
        EXPECT_TRUE(Get<zFolder>(locker, theFolder).AddChild(theChild, thePosition, 1));
    }
    static std::vector<zOID> Branches(const zOID& theDiscussion)
    {
        zItemLocker locker;
        // The span only points into the folder's list, so the ids are copied into the returned
        // vector while the locker still holds the folder.
        const std::span<const zOID> ids = Discussion(locker, theDiscussion).GetBranchList().GetIDs();
        return {ids.begin(), ids.end()};
    }
    static std::vector<zOID> ChildrenOf(const zOID& theFolder)
    {
        zItemLocker locker;
        return Get<zFolder>(locker, theFolder).GetChildIDs();
    }
    // The tests count from the end because the fields of the class itself come last, after an item
    // part whose length changes with the title. theCount must not be greater than the length
    // written, or the start would lie before the buffer.
    static std::string TailHex(const zLinearizer& theWriter, size_t theCount)
    {
        return ToHex(theWriter.GetBuffer() + theWriter.GetLength() - theCount, theCount);
    }
    static std::string Text(zItem& theItem, uint16_t theAttribute)
    {
        auto* text = theItem.GetAttribute(theAttribute).GetPointer<cString>();
        return text ? std::string(text->View()) : "<none>";
    }
};

TEST_F(DiscussionTest, ANoteIsTheSameInBothFormsAndReadsBackAfterARestart)
{
    const zOID id = zNoteMessage::Create();
    EXPECT_EQ(id.GetKind(), zOID::kTemporaryKind);
    EXPECT_EQ(id.GetType(), 1);
    {
        zItemLocker locker;
        zNoteMessage& note = Note(locker, id);
        EXPECT_EQ(note.GetDesignID(), zNoteMessage::kNewNoteDesign);
        EXPECT_EQ(note.GetIconID(), 11380);
        EXPECT_TRUE(zOID(id).IsInStore(kSecondaryIndex)) << "made with its body";
        zLinearizer store(512, zLinearizer::StoreForm);
        note.Linearize(store);
        // The 24 bytes are the 16 of the sender, demo, and the 8 of an addressee not yet set. With
        // "second" as addressee the tail below grows to 16 + 20 = 36.
        EXPECT_EQ(TailHex(store, 24), std::string(kDemo) + " " + kNobody);
        note.SetTitle("Tides");
        note.SetToAddress(zAddress(1, "second"));
        zLinearizer wire(512, zLinearizer::WireForm);
        note.Linearize(wire);
        EXPECT_EQ(TailHex(wire, 36), std::string(kDemo) + " " + kSecond);
    }
    // The block above has ended its lock by now; the note is locked again from the reopened store,
    // and its body separately under the secondary index.
    Reopen();
    zItemLocker locker;
    zNoteMessage& note = Note(locker, id);
    EXPECT_EQ(note.GetTitle().Std(), "Tides");
    EXPECT_EQ(note.GetFromAddress().GetAddress().Std(), "demo");
    EXPECT_EQ(note.GetToDisplay().Std(), "second");
    zItemLocker body(id, kSecondaryIndex);
    EXPECT_NE(body.GetPtrAs<zNoteMessageSecondary>(), nullptr);
}

TEST_F(DiscussionTest, TheAddresseeAllIsAnEmptyDisplayName)
{
    const zOID id = zNoteMessage::Create();
    zItemLocker locker;
    zNoteMessage& note = Note(locker, id);
    // Two attributes show the same addressee: the display one puts "All" in place of an empty
    // name, and the raw one gives the name as it is kept.
    EXPECT_EQ(Text(note, aidNoteMsgToDisplay), "All");
    EXPECT_EQ(Text(note, aidNoteMsgRawToDisplay), "");
    EXPECT_EQ(Text(note, aidNoteMsgFromDisplay), "demo");
    struct Case {
        const char* mySet;
        const char* myShown;
        const char* myRaw;
    };
    // The cases run on the same note, so "Jane Roe" has to come first: only then does "all" show
    // that an addressee already set is cleared. The word is taken in either letter case and is not
    // kept as a member's name.
    for (const Case& c : {Case{"Jane Roe", "Jane Roe", "Jane Roe"}, Case{"all", "All", ""}, Case{"All", "All", ""}}) {
        SCOPED_TRACE(c.mySet);
        const cDynString text(c.mySet);
        note.SetAttribute(zAttributeValue(&text), aidNoteMsgToDisplay);
        EXPECT_EQ(Text(note, aidNoteMsgToDisplay), c.myShown);
        EXPECT_EQ(Text(note, aidNoteMsgRawToDisplay), c.myRaw);
    }
}

TEST_F(DiscussionTest, ANoteIsNewForTheUserOnlyWhenAddressedToTheUser)
{
    const zOID toMe = ArrivedNote("second", "demo");
    const zOID toAll = ArrivedNote("second");
    // Two lockers hold both notes at once. The note to all is unread and still not new for the
    // user, so the two questions have to stay apart.
    zItemLocker a, b;
    EXPECT_TRUE(Note(a, toMe).IsAddressedToMe());
    EXPECT_TRUE(Note(a, toMe).IsNewForMe());
    EXPECT_FALSE(Note(b, toAll).IsAddressedToMe());
    EXPECT_FALSE(Note(b, toAll).IsNewForMe());
    EXPECT_TRUE(Note(b, toAll).IsUnread());
    // The user's own note was read as it was written.
    zItemLocker c;
    EXPECT_FALSE(Note(c, ArrivedNote("demo")).IsUnread());
}

TEST_F(DiscussionTest, ABranchTakesItsPlaceInTheBranchListByTheChildrenBeforeIt)
{
    struct Case {
        const char* myName;
        std::vector<char> myChildren;   // 'n' a note, 'b' a branch
        int myPosition;                 // index of the child it goes after; -1 null, -2 the end
        std::vector<int> myBranchOrder;   // the branches' indexes, 9 the new one
    };
    // The new branch goes behind as many branches as stand among the children up to its position.
    // In the third case the children are branch 0, note 1 and branch 2; after child 0 there is one
    // branch, so the list becomes 0, 9, 2. In the second no branch comes before the note at 0, and
    // the new one leads.
    const Case cases[] = {
        {"after a note that follows two branches", {'b', 'b', 'n'}, 2, {0, 1, 9}},
        {"after a note before every branch", {'n', 'b'}, 0, {9, 1}},
        {"after a branch", {'b', 'n', 'b'}, 0, {0, 9, 2}},
        {"the null position", {'b', 'n'}, -1, {9, 0}},
        {"the end", {'n', 'b', 'n'}, -2, {1, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.myName);
        const zOID discussion = NewDiscussion();
        std::vector<zOID> children;
        for (char kind : c.myChildren) {
            children.push_back(kind == 'n' ? ArrivedNote("second") : NewDiscussion());
            Add(discussion, children.back());
        }
        const zOID branch = NewDiscussion();
        // -1 and -2 cannot be indexes, so they are turned into the null id, which puts the child
        // first, and the end id, which puts it last.
        const zOID position = c.myPosition == -1 ? zOID() : c.myPosition == -2 ? kEndPositionzOID : children[size_t(c.myPosition)];
        Add(discussion, branch, position);
        std::vector<zOID> expected;
        // 9 can stand for the new branch because no case has more than three children.
        for (int at : c.myBranchOrder)
            expected.push_back(at == 9 ? branch : children[size_t(at)]);
        EXPECT_EQ(Branches(discussion), expected);
        zItemLocker locker;
        zDiscussionFolder& folder = Discussion(locker, discussion);
        EXPECT_EQ(folder.GetBranchCount(), expected.size());
        // The branch list says nothing about the notes around a branch, so at the two outer
        // positions the child list is checked as well.
        if (c.myPosition == -1)
            EXPECT_EQ(folder.GetChildIDs().front(), branch);
        if (c.myPosition == -2)
            EXPECT_EQ(folder.GetChildIDs().back(), branch);
    }
}

TEST_F(DiscussionTest, RemovingABranchTakesItOutOfBothListsAndANoteLeavesTheBranchesAlone)
{
    const zOID discussion = NewDiscussion();
    const zOID note = ArrivedNote("second");
    const zOID branch = NewDiscussion();
    Add(discussion, note);
    Add(discussion, branch);
    // The folder stays locked through both removals while Branches locks it again for each look,
    // and it sees the changes at once.
    zItemLocker locker;
    zDiscussionFolder& folder = Discussion(locker, discussion);
    EXPECT_TRUE(folder.RemoveChild(note));
    EXPECT_EQ(Branches(discussion), std::vector<zOID>{branch});
    EXPECT_TRUE(folder.RemoveChild(branch));
    EXPECT_TRUE(Branches(discussion).empty());
    EXPECT_EQ(folder.GetChildCount(), 0);
    EXPECT_EQ(folder.GetBranchCount(), 0);
}

TEST_F(DiscussionTest, CountsOfNotesAndBranchesHoldInBothFormsAndAfterARestart)
{
    const zOID discussion = NewDiscussion();
    // Ten children go in, with a branch at 3, 6 and 9 and a note at the other seven, 0 among them.
    // The counts below follow: 3 branches, and 10 - 3 = 7 notes, all new.
    for (int i = 0; i < 10; ++i)
        Add(discussion, i % 3 == 0 && i > 0 ? NewDiscussion() : ArrivedNote("second"));
    std::vector<uint8_t> wire;
    {
        zItemLocker locker;
        zDiscussionFolder& folder = Discussion(locker, discussion);
        EXPECT_EQ(folder.GetBranchCount(), 3);
        EXPECT_EQ(folder.GetAttribute(aidDiscussionNumNotes).GetUShort(), 7);
        EXPECT_EQ(folder.GetAttribute(aidDiscussionNumNewNotes).GetUShort(), 7);
        zLinearizer store(1024, zLinearizer::StoreForm);
        folder.Linearize(store);
        // Started by demo, 3 branches; then the store's own: 7 new, none for the user, no last
        // note read, the three branches (flag word, count, ids).
        const std::string head = "04 00 64 65 6D 6F 03 00 07 00 00 00 00 00 00 00 00 00 00 00 01 00 03 00";
        // The tail is the 24 bytes of the head and three ids of eight bytes. The ids are taken
        // from the output itself, so the check pins the head and the number of ids after it, not
        // their values.
        EXPECT_EQ(TailHex(store, 24 + 3 * 8), head + " " + ToHex(store.GetBuffer() + store.GetLength() - 24, 24));
        zLinearizer writer(1024, zLinearizer::WireForm);
        folder.Linearize(writer);
        // The form for the service ends with the branch count: six bytes for "demo" and two for
        // the 3. The counts of new notes and the branch list are written only for the store.
        EXPECT_EQ(TailHex(writer, 8), "04 00 64 65 6D 6F 03 00");
        // The bytes are copied because the writer and its buffer go away at the end of the block,
        // while the record is changed and read after it.
        wire.assign(writer.GetBuffer(), writer.GetBuffer() + writer.GetLength());
    }
    // Under a service id, as the service sends it.
    zLinearizer id(8, zLinearizer::WireForm);
    id.WritezOID(zOID(600, 4110));
    // The item's id starts after the first two bytes of the record, so these eight bytes replace
    // the temporary id and nothing else.
    std::copy(id.GetBuffer(), id.GetBuffer() + 8, wire.begin() + 2);
    // Read as the service sends it: no branch list, the service's count stands.
    zDecompressor reader(wire.data(), uint32_t(wire.size()), zLinearizer::WireForm);
    std::unique_ptr<zTransferable> made = CreateStorable(reader);
    auto* received = dynamic_cast<zDiscussionFolder*>(made.get());
    ASSERT_NE(received, nullptr);
    EXPECT_TRUE(received->GetBranchList().GetIDs().empty());
    EXPECT_EQ(received->GetBranchCount(), 3);
    // The service's form carries no count of new notes, so a discussion just read from it starts
    // at 0, although the one written has 7.
    EXPECT_EQ(received->GetNewNoteCount(), 0);
    EXPECT_EQ(received->GetNoteCount(), 7) << "the service's child count less its branch count";
    Reopen();
    zItemLocker locker;
    zDiscussionFolder& folder = Discussion(locker, discussion);
    EXPECT_EQ(folder.GetBranchCount(), 3);
    EXPECT_EQ(folder.GetNoteCount(), 7);
    EXPECT_EQ(folder.GetNewNoteCount(), 7);
}

TEST_F(DiscussionTest, TheReadStatusFollowsTheNewNotesAndReadingThem)
{
    const zOID discussion = NewDiscussion();
    const zOID toAll = ArrivedNote("second");
    const zOID toMe = ArrivedNote("second", "demo");
    zItemLocker locker;
    zDiscussionFolder& folder = Discussion(locker, discussion);
    // The status has three values: 0 with nothing new, 1 with new notes of which none is addressed
    // to the user, and 2 as soon as one is.
    EXPECT_EQ(folder.GetReadStatus(), 0);
    Add(discussion, toAll);
    EXPECT_EQ(folder.GetReadStatus(), 1);
    Add(discussion, toMe);
    EXPECT_EQ(folder.GetReadStatus(), 2);
    EXPECT_EQ(folder.GetNewNoteCount(), 2);
    EXPECT_EQ(folder.GetNewForMeCount(), 1);
    zItemLocker note;
    // Only the note is told that it was read, yet the discussion's counts have to follow. The
    // folder reference taken earlier sees the change, since it names the object the store keeps
    // loaded.
    Note(note, toAll).SetRead(true);
    EXPECT_EQ(folder.GetReadStatus(), 2) << "a new note for the user outweighs the count";
    Note(note, toMe).SetRead(true);
    EXPECT_EQ(folder.GetReadStatus(), 0);
    EXPECT_EQ(folder.GetNewNoteCount(), 0);
}

TEST_F(DiscussionTest, TheServicesBranchListReplacesTheBranchesAndTheirCount)
{
    const zOID discussion = NewDiscussion();
    const zOID one(40, 4110), two(41, 4110);
    zListContentsSM answer(discussion, aidBranches, 7);
    answer.GetIDs().Append(one);
    answer.GetIDs().Append(two);
    zItemLocker locker;
    zDiscussionFolder& folder = Discussion(locker, discussion);
    // A contents answer stands for the whole list and replaces it, while the delta further down
    // takes out the one id it names and leaves the other.
    ASSERT_TRUE(folder.ApplyListResponse(answer));
    EXPECT_EQ(Branches(discussion), (std::vector<zOID>{one, two}));
    EXPECT_EQ(folder.GetBranchCount(), 2);
    EXPECT_EQ(folder.GetChildCount(), 0) << "the child list is another list";
    // No children less two branches would be -2; the note count stops at 0.
    EXPECT_EQ(folder.GetNoteCount(), 0) << "more branches than children never make the note count negative";
    zListDeltaContentsSM delta(discussion, aidBranches, 8);
    delta.GetRemovedList().Append(one);
    ASSERT_TRUE(folder.ApplyListResponse(delta));
    EXPECT_EQ(Branches(discussion), std::vector<zOID>{two});
}

// The service lists a note and a branch under their permanent ids while this store still has them
// under their temporary ones, whose pairs come after: each is then in both lists once, and the
// counts say so, also after a restart.
TEST_F(DiscussionTest, ChildrenListedByTheServiceBeforeTheirIdsAreKnownHereAreListedOnce)
{
    const zOID discussion = NewDiscussion();
    const zOID note = zNoteMessage::Create();
    const zOID branch = NewDiscussion();
    Add(discussion, note);
    Add(discussion, branch);
    // A posted item keeps its type and changes only its number, so the permanent ids are built
    // from the types of the temporary ones.
    const zOID postedNote(60, note.GetType());
    const zOID postedBranch(61, branch.GetType());
    {
        zItemLocker locker;
        zDiscussionFolder& folder = Discussion(locker, discussion);
        zListDeltaContentsSM children(discussion, aidChildren, 7);
        children.GetAddedList().Append(postedNote);
        children.GetAddedList().Append(postedBranch);
        // No pair is known yet, so nothing tells the folder that these ids name children it
        // already has. The doubles can be resolved only when the translator learns the pairs.
        ASSERT_TRUE(folder.ApplyListResponse(children));
        zListDeltaContentsSM branches(discussion, aidBranches, 8);
        branches.GetAddedList().Append(postedBranch);
        ASSERT_TRUE(folder.ApplyListResponse(branches));
    }
    zOIDTranslator& translator = *zObjectStore::Get()->GetTranslator();
    // From here on the temporary and the permanent id name one item, and both lists have to drop
    // the double entry along with its share of the counts.
    ASSERT_TRUE(translator.ApplyNewzOID(note, postedNote));
    ASSERT_TRUE(translator.ApplyNewzOID(branch, postedBranch));
    // The first round looks at the folder in memory, the second at what was stored. No locker is
    // held across Reopen, as the one in the loop ends with each round.
    for (const bool restarted : {false, true}) {
        if (restarted)
            Reopen();
        SCOPED_TRACE(restarted ? "after a restart" : "at once");
        EXPECT_EQ(ChildrenOf(discussion), (std::vector<zOID>{postedNote, postedBranch}));
        EXPECT_EQ(Branches(discussion), std::vector<zOID>{postedBranch});
        zItemLocker locker;
        zDiscussionFolder& folder = Discussion(locker, discussion);
        EXPECT_EQ(folder.GetChildCount(), 2);
        EXPECT_EQ(folder.GetBranchCount(), 1);
        EXPECT_EQ(folder.GetNoteCount(), 1);
    }
}

// A note the service listed under its permanent id, added again by a window that still holds its
// temporary id once the pair is known, stays listed once.
TEST_F(DiscussionTest, AddingAChildUnderItsOldTemporaryIdListsItOnce)
{
    const zOID discussion = NewDiscussion();
    const zOID note = zNoteMessage::Create();
    const zOID posted(62, note.GetType());
    {
        zItemLocker locker;
        zListDeltaContentsSM children(discussion, aidChildren, 7);
        children.GetAddedList().Append(posted);
        ASSERT_TRUE(Discussion(locker, discussion).ApplyListResponse(children));
    }
    ASSERT_TRUE(zObjectStore::Get()->GetTranslator()->ApplyNewzOID(note, posted));
    zItemLocker locker;
    // The temporary id is not in the list itself. The folder has to translate it first, finds the
    // posted id already there and answers false without adding.
    EXPECT_FALSE(Discussion(locker, discussion).AddChild(note, kEndPositionzOID, 1));
    EXPECT_EQ(ChildrenOf(discussion), std::vector<zOID>{posted});
}

TEST_F(DiscussionTest, AnUnpostedDiscussionLinksToItsFirstNoteUntilItIsPosted)
{
    const zOID discussion = NewDiscussion();
    const zOID note = zNoteMessage::Create();
    // The open context is what makes the discussion count as unposted. While it lasts the edit
    // link leads to the first note; once it is released the link leads to the discussion itself.
    zItemCreationContext& context = zItemCreationContext::Begin(discussion, kMailDraftsFolderzOID, kEndPositionzOID);
    Add(discussion, note);
    zItemLocker locker;
    zDiscussionFolder& folder = Discussion(locker, discussion);
    EXPECT_FALSE(folder.GetAttribute(aidDiscussionIsPosted).IsTrue());
    EXPECT_EQ(*folder.GetAttribute(aidDiscussionEditLink).GetPointer<zOID>(), note);
    context.Release();
    EXPECT_TRUE(folder.IsPosted());
    EXPECT_EQ(*folder.GetAttribute(aidDiscussionEditLink).GetPointer<zOID>(), discussion);
}

TEST_F(DiscussionTest, ANoteCommittedIntoANewBranchCommitsTheBranchFirstThenQueuesItsPost)
{
    const zOID discussion(500, 4110);
    {
        const zOID made = NewDiscussion();
        zItemLocker locker;
        zDiscussionFolder& folder = Discussion(locker, made);
        folder.SetTitle("Tides");
        // The outer discussion gets a permanent id and so stands for one the service already has,
        // while the branch and the note below are still new with temporary ids.
        ASSERT_TRUE(GetStoreTranslator()->ApplyNewzOID(made, discussion));
    }
    const zOID branch = zDiscussionFolder::Create(discussion);
    zItemCreationContext::Begin(branch, discussion, kEndPositionzOID);
    const zOID note = zNoteMessage::Create();
    // Two contexts are now open, one inside the other: the branch is to go into the discussion and
    // the note into the branch. Committing the note therefore has to complete the branch first, or
    // the note would have no folder to go to.
    zItemCreationContext::Begin(note, branch, zOID());
    {
        zItemLocker locker;
        zNoteMessage& written = Note(locker, note);
        written.SetTitle("Spring tides");
        EXPECT_EQ(written.GetAttribute(aidNoteMsgColor).GetUShort(), zNoteMessage::kUnpostedColor);
        // The branch is itself still being created, so the source is the discussion around it and
        // not the folder the note will lie in.
        EXPECT_EQ(*written.GetAttribute(aidNoteMsgSourceDiscussion).GetPointer<zOID>(), discussion);
        ASSERT_EQ(written.Commit(kSystemTaskManagerzOID), 1);
        EXPECT_EQ(written.GetAttribute(aidNoteMsgColor).GetUShort(), zNoteMessage::kPostedColor);
        EXPECT_EQ(written.GetDesignID(), zNoteMessage::kNewNoteDesign) << "it lay in no folder before";
    }
    EXPECT_FALSE(zItemCreationContextCollection::IsBeingCreated(branch));
    EXPECT_EQ(Branches(discussion), std::vector<zOID>{branch});
    EXPECT_EQ(ChildrenOf(branch), std::vector<zOID>{note});
    // The branch's upload went where the commit said; the note's post, off line, to the Task List.
    const std::vector<zOID> system = Tasks(kSystemTaskManagerzOID);
    ASSERT_EQ(system.size(), 1u);
    zItemLocker upload;
    EXPECT_EQ(Get<zSMUploadToFolderTask>(upload, system[0]).GetChildzOID(), branch);
    const std::vector<zOID> user = Tasks(kTaskManagerzOID);
    ASSERT_EQ(user.size(), 2u) << "Check Mail, then the post";
    zItemLocker post;
    auto& task = Get<zSMPostNoteTask>(post, user[1]);
    EXPECT_EQ(task.GetChildzOID(), note);
    // The post names the branch as its target, which is why the upload of the branch has to be
    // queued as well and may not be left out.
    EXPECT_EQ(task.GetTargetzOID(), branch);
    EXPECT_EQ(task.GetName().Std(), "Adding \"Spring tides\"");
    EXPECT_EQ(ChildrenOf(kMailOutgoingFolderzOID), std::vector<zOID>{branch}) << "a mail box takes no note";
}

TEST_F(DiscussionTest, APostNoteTaskReadsBackAndCountsTheAnswer12AsPosted)
{
    const zOID discussion = NewDiscussion();
    const zOID note = zNoteMessage::Create();
    const zOID task = zSMPostNoteTask::Create(note, discussion, kEndPositionzOID);
    // A plain upload with the same arguments serves as the counterpart: it does not count the
    // answer kAlreadyPosted as a success, and the post-note task does, but only when the second
    // value is 0.
    const zOID upload = zSMUploadToFolderTask::Create(note, discussion, kEndPositionzOID);
    Reopen();
    zItemLocker a, b;
    auto& post = Get<zSMPostNoteTask>(a, task);
    EXPECT_EQ(post.GetClassID(), 2096);
    EXPECT_EQ(post.GetChildzOID(), note);
    EXPECT_EQ(post.GetFolderzOID(), discussion);
    EXPECT_EQ(post.GetPositionzOID(), kEndPositionzOID);
    EXPECT_TRUE(post.IsSuccessCode(zSMPostNoteTask::kAlreadyPosted, 0));
    EXPECT_FALSE(post.IsSuccessCode(zSMPostNoteTask::kAlreadyPosted, 1));
    EXPECT_FALSE(Get<zSMUploadToFolderTask>(b, upload).IsSuccessCode(zSMPostNoteTask::kAlreadyPosted, 0));
}

TEST_F(DiscussionTest, ReplyViaMailIsANoteCommandAndDraftsMailToTheAuthor)
{
    const zOID note = ArrivedNote("second");
    zItemLocker locker;
    zNoteMessage& posted = Note(locker, note);
    cObjectList commands(4);
    for (uint16_t id : {8474, 8475, 8492})
        commands.Add(new zCmdId(id));
    posted.FilterCommands(commands);
    // Three commands go in and the note takes two out of the list, so the one left has to be at
    // index 0.
    ASSERT_EQ(commands.GetCount(), 1);
    EXPECT_EQ(dynamic_cast<zCmdId*>(commands.GetAt(0))->GetBase(), 8492) << "spared by the note's mark";
    commands.DeleteAll();

    // The reply is a new mail message that is still being created: its context names the Drafts
    // folder, its addressee is the note's author, and its reply link leads back to the note.
    const zOID reply = posted.ReplyByMail(note);
    ASSERT_FALSE(reply.IsNull());
    EXPECT_EQ(zItemCreationContextCollection::Find(reply).GetFolder(), kMailDraftsFolderzOID);
    zItemLocker mail;
    auto& message = Get<zMailMsg>(mail, reply);
    EXPECT_TRUE(message.IsDraft());
    EXPECT_EQ(message.GetToDisplay().Std(), "second");
    ASSERT_TRUE(message.GetReplyToLink().has_value());
    EXPECT_EQ(*message.GetReplyToLink()->GetzOID(), note);
}

} // namespace

// A replication that asks for notes' content brings it at the last level it reaches as well,
// where a plain folder's children come without it; one that does not ask adds nothing, and past
// the last level nothing is asked.
TEST_F(DiscussionTest, AReplicationForNoteContentBringsItDownToItsLastLevel)
{
    const zOID id = NewDiscussion();
    zItemLocker locker;
    zDiscussionFolder& discussion = Discussion(locker, id);
    const uint16_t content = zReplicateParameters::ExtentToFlags(2);
    struct Case {
        uint16_t myExtent;
        int16_t myDepth;
        uint16_t myContent;   // the content bits of the answer
        bool myIsAsked;
    };
    // The request goes two levels deep, so depths 0 and 1 are asked and depth 2 is past the end,
    // where the flags are 0. Depth 1 is the last level and still brings the content for extents 2
    // and 3. Extent 1 gets its own bits and none that extent 2 would add.
    for (const Case& c : {Case{2, 0, content, true}, Case{2, 1, content, true}, Case{2, 2, 0, false},
                          Case{3, 1, content, true}, Case{1, 0, zReplicateParameters::ExtentToFlags(1), true}}) {
        zReplicateParameters parameters(zReplicateParameters::ExtentToFlags(c.myExtent) | zReplicateParameters::DepthToFlags(2), 6);
        parameters.SetLevelCount(1);
        const uint16_t flags = discussion.ComputeRequestFlags(parameters, c.myDepth);
        EXPECT_EQ(flags != 0, c.myIsAsked) << "extent " << c.myExtent << " at " << c.myDepth;
        EXPECT_EQ(flags & content, c.myContent) << "extent " << c.myExtent << " at " << c.myDepth;
    }
}
