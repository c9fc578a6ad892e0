/*
 * Checks who hears of a change to an item and how often. A notice does not call its targets: the
 * registrar finds the bureaucrats registered for the id, as windows or as watchers of a value, and
 * posts commands to them. RunPosted then plays the event loop, and only there does HandleCommand
 * run. Registrations and the queue of posted commands belong to the process and not to one test,
 * so targets are unregistered by the tests or by their destructors.
 */
#include "items/registrar.h"

#include "documents/drag_object.h"
#include "documents/oid_object.h"
#include "items/post_do_command.h"
#include "platform/ui/bureaucrat.h"
#include "platform/ui/doc_window.h"
#include "store/oid_translator.h"
#include "tests/items/item_store_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr zOID kItem{0x900u, 4101};
constexpr zOID kOther{0x901u, 4101};

// Records what it is given. An argument that is missing or of another class is noted as a default
// zOID, since dynamic_cast answers null in both cases.
class cCounter : public cBureaucrat {
public:
    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t) override
    {
        auto* id = dynamic_cast<zOIDObject*>(theArgument);
        myCommands.push_back(theCommand);
        myIDs.push_back(id ? id->GetzOID() : zOID());
        return 1;
    }
    std::vector<uint16_t> myCommands;
    std::vector<zOID> myIDs;
};

// Drains the queue as the event loop would. The head is fetched afresh each time, so a command
// posted by a running handler is run and counted in the same call. Deleting the command also frees
// its argument.
int RunPosted()
{
    int count = 0;
    for (; zPostDoCommand* command = zPostDoCommand::GetHead(); ++count) {
        command->Run();
        delete command;
    }
    return count;
}


TEST(zRegistrar, ASecondRegistrationKeepsTheFirstAndUnregisteringForgetsIt)
{
    cBureaucrat window;
    zRegistrar::RegisterWindow(kItem, &window, 8658);
    // The same id and object again, with another command: the entry made first stays, and 1 is not
    // taken over.
    zRegistrar::RegisterWindow(kItem, &window, 1);
    const zRegistration* registration = zRegistrar::Find(kItem, &window, zRegistrar::Registry::Windows);
    ASSERT_NE(registration, nullptr);
    EXPECT_EQ(registration->GetCommand(), 8658);
    EXPECT_TRUE(zRegistrar::IsTargetRegistered(&window, nullptr));
    EXPECT_TRUE(zRegistrar::IsTargetRegistered(&window, registration));
    zRegistrar::Unregister(kOther, &window, zRegistrar::Registry::Windows);   // not registered there
    EXPECT_TRUE(zRegistrar::IsObjectRegistered(&window));
    zRegistrar::Unregister(kItem, &window, zRegistrar::Registry::Windows);
    EXPECT_FALSE(zRegistrar::IsObjectRegistered(&window));
    EXPECT_FALSE(zRegistrar::IsTargetRegistered(&window, nullptr));
}

TEST(zRegistrar, AWindowTakesTheWatchersInsideItWhenItGoes)
{
    cBureaucrat window;
    cBureaucrat pane(&window);
    // Two levels below the window, so UnregisterAll has to follow the chain of enclosing
    // bureaucrats and not just look at direct children.
    cBureaucrat control(&pane);
    cBureaucrat elsewhere;
    zRegistrar::RegisterWindow(kItem, &window, 8658);
    zRegistrar::RegisterWithValue(kOther, &control, 8657, 46);
    zRegistrar::RegisterWithValue(kOther, &elsewhere, 8657, 46);
    zRegistrar::RegisterWithValue(kItem, &window, 8965, 46);   // the window itself is not enclosed
    zRegistrar::UnregisterAll(&window);
    EXPECT_FALSE(zRegistrar::IsObjectRegistered(&control));
    EXPECT_FALSE(zRegistrar::IsObjectRegistered(&window));
    EXPECT_TRUE(zRegistrar::IsObjectRegistered(&elsewhere));
    zRegistrar::UnregisterAll(&elsewhere);
}

TEST(zRegistrar, AChangePostsTheFirstRegisteredCommandOnce)
{
    cCounter window;
    zRegistrar::RegisterWindow(kItem, &window, 8658);
    zRegistrar::RegisterWindow(kItem, &window, 9000);
    EXPECT_EQ(zRegistrar::CountRegistrations(kItem), 1u);
    // Two changes before the loop runs: one command waits, the second adds nothing.
    zRegistrar::NotifyItemChanged(kItem, kPrimaryIndex);
    // Another index of the same item still counts as the same notice, so it joins the command that
    // waits.
    zRegistrar::NotifyItemChanged(kItem, kSecondaryIndex);
    EXPECT_EQ(RunPosted(), 1);
    EXPECT_EQ(window.myCommands, std::vector<uint16_t>{8658});
    EXPECT_EQ(window.myIDs, std::vector<zOID>{kItem});
    zRegistrar::NotifyItemChanged(kItem, kPrimaryIndex);
    EXPECT_EQ(RunPosted(), 1) << "the next change after the command ran is posted again";
    zRegistrar::UnregisterAll(&window);
    EXPECT_EQ(zRegistrar::CountRegistrations(kItem), 0u);
    EXPECT_FALSE(zRegistrar::IsObjectRegistered(&window));
}

TEST(zRegistrar, ACommandWhoseRegistrationWentIsDropped)
{
    cCounter window;
    zRegistrar::RegisterWindow(kItem, &window, 8658);
    zRegistrar::PostToWindows(kItem);
    zRegistrar::Unregister(kItem, &window);
    // The command stays in the queue when its registration goes and still counts as run. It finds
    // out then that its target is no longer registered and skips the call.
    EXPECT_EQ(RunPosted(), 1);
    EXPECT_TRUE(window.myCommands.empty());
}

// Handlers only borrow a posted command's argument: the command deletes it after the call, whether
// the target handled it, passed it on, or had gone before it ran; and a notice the handler causes
// while it runs is posted, not taken for the running one.
TEST(zRegistrar, APostedCommandDeletesItsArgumentWhetherOrNotItsTargetHandlesIt)
{
    // Counts its own destruction in the caller's variable, so an argument that is not freed shows
    // up as a number too low.
    struct cNoted : zOIDObject {
        cNoted(const zOID& theID, int& theDeleted) : zOIDObject(theID), myDeleted(theDeleted) {}
        ~cNoted() override { ++myDeleted; }
        int& myDeleted;
    };
    struct cTarget : cBureaucrat {
        int myAnswer = 0;
        bool myRenotifies = false;
        std::vector<zOID> mySeen;
        int HandleCommand(uint16_t, cObject* theArgument, uint16_t) override
        {
            auto* id = dynamic_cast<zOIDObject*>(theArgument);
            mySeen.push_back(id ? id->GetzOID() : zOID());
            if (myRenotifies) {
                // Cleared before posting, so the handler posts one more notice and not one per
                // run, which would keep RunPosted from ever ending.
                myRenotifies = false;
                zRegistrar::PostToWindows(kItem);
            }
            return myAnswer;   // 0: passed on, as a window does with a command it does not know
        }
    };
    for (const int answer : {0, 1}) {
        SCOPED_TRACE(answer);
        cTarget target;
        target.myAnswer = answer;
        zRegistrar::RegisterWindow(kItem, &target, 8658);
        int deleted = 0;
        new zPostDoCommand(nullptr, &target, 8658, new cNoted(kItem, deleted), 0);
        EXPECT_EQ(RunPosted(), 1);
        EXPECT_EQ(target.mySeen, std::vector<zOID>{kItem});
        EXPECT_EQ(deleted, 1);

        target.myRenotifies = true;
        zRegistrar::PostToWindows(kItem);
        EXPECT_EQ(RunPosted(), 2) << "the notice made while the first ran";
        // One from the first part plus two from this one: the notice posted inside the handler
        // became a command of its own because the running one no longer counts as waiting.
        EXPECT_EQ(target.mySeen.size(), 3u);

        // Its target unregistered before it ran: not delivered, its argument deleted all the same.
        new zPostDoCommand(nullptr, &target, 8658, new cNoted(kItem, deleted), 0);
        zRegistrar::UnregisterAll(&target);
        EXPECT_EQ(RunPosted(), 1);
        EXPECT_EQ(target.mySeen.size(), 3u);
        EXPECT_EQ(deleted, 2);
    }
}

} // namespace

// Notices: what reaches whom, when the loop runs the posted commands.


namespace {

// The texts the tests compare show object numbers in decimal: 0x910 is 2320 and 0x911 is 2321.
const zOID kWatched{0x910u, 4101};
const zOID kParent{0x911u, 4101};
const zOID kMoved{0x912u, 4101};

// A target that writes down each command it gets and what its argument said.
struct cListener : cBureaucrat {
    using cBureaucrat::cBureaucrat;
    // Listeners are locals of the tests, so each takes its registrations along when it goes, and a
    // later test cannot reach a dead one.
    ~cListener() override { zRegistrar::UnregisterAll(this); }
    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t) override
    {
        // Gives texts such as "8658 id 2320", "8657 change 2320 code 1" or "8657 drag 2320 in
        // 2321". With no argument, or one of another class, only the command number remains, as in
        // "9027".
        std::string what = std::to_string(theCommand);
        if (auto* key = dynamic_cast<zOIDObject*>(theArgument))
            what += " id " + std::to_string(key->GetzOID().GetObjectNumber());
        else if (auto* change = dynamic_cast<zChildListChangeObject*>(theArgument))
            what += " change " + std::to_string(change->GetFirstzOID().GetObjectNumber()) + " code " +
                    std::to_string(change->GetCode());
        else if (auto* drag = dynamic_cast<zDragObject*>(theArgument))
            what += " drag " + std::to_string(drag->GetFirstzOID().GetObjectNumber()) + " in " +
                    std::to_string(drag->GetSecondzOID().GetObjectNumber());
        myHeard.push_back(what);
        return 1;
    }
    std::vector<std::string> myHeard;
};

// An argument that says when it goes.
struct cTracked : zDragObject {
    cTracked(bool* theGone) : zDragObject(kWatched, kParent), myGone(theGone) {}
    ~cTracked() override { *myGone = true; }
    // The copy is a plain zDragObject without the flag, so myGone reports the end of the original
    // alone, however many copies the watchers get.
    std::unique_ptr<zDragObject> Copy() const override { return std::make_unique<zDragObject>(*this); }
    bool* myGone;
};

TEST(zRegistrarNotices, ChangesBeforeTheLoopRunsReachEachWindowOnce)
{
    cListener first, second;
    zRegistrar::RegisterWindow(kWatched, &first, 8658);
    zRegistrar::RegisterWindow(kWatched, &second, 8658);
    zRegistrar::PostToWindows(kWatched);
    zRegistrar::PostToWindows(kWatched);
    RunPosted();
    EXPECT_EQ(first.myHeard, (std::vector<std::string>{"8658 id 2320"}));
    EXPECT_EQ(second.myHeard, (std::vector<std::string>{"8658 id 2320"}));
    // Once delivered, the next change is posted again.
    zRegistrar::PostToWindows(kWatched);
    RunPosted();
    EXPECT_EQ(first.myHeard.size(), 2u);
}

TEST(zRegistrarNotices, ChildrenWatchersHearEveryAttributeAndOthersOnlyTheirOwn)
{
    cListener children, branches, titles;
    zRegistrar::RegisterWithValue(kParent, &children, 8657, zRegistrar::kChildrenAttribute);
    zRegistrar::RegisterWithValue(kParent, &branches, 8657, zRegistrar::kBranchesAttribute);
    zRegistrar::RegisterWithValue(kParent, &titles, 8657, 100);
    // Sent for "Branches", so the watcher of 100 stays out of it, while the next one, sent for
    // 100, passes by the "Branches" watcher. The "Children" watcher gets both.
    zRegistrar::NotifyChildListChange(kWatched, kNullzOID, kParent, 1, zRegistrar::kBranchesAttribute);
    zRegistrar::NotifyAttributeWatchers(kParent, nullptr, new zDragObject(kWatched, kParent), 100);
    RunPosted();
    EXPECT_EQ(children.myHeard, (std::vector<std::string>{"8657 change 2320 code 1", "8657 drag 2320 in 2321"}));
    EXPECT_EQ(branches.myHeard, (std::vector<std::string>{"8657 change 2320 code 1"}));
    EXPECT_EQ(titles.myHeard, (std::vector<std::string>{"8657 drag 2320 in 2321"}));
}

TEST(zRegistrarNotices, ANotificationNobodyTakesIsDeleted)
{
    bool gone = false;
    // The registrar takes over the object passed in. With no watcher for kParent no command can
    // carry it, so it has to be freed within the call and not later by the queue.
    zRegistrar::NotifyAttributeWatchers(kParent, nullptr, new cTracked(&gone), 100);
    EXPECT_TRUE(gone);
    EXPECT_EQ(zPostDoCommand::GetHead(), nullptr);
}

TEST(zRegistrarNotices, SuppressingTwiceSwallowsOneNotification)
{
    cListener window;
    zRegistrar::RegisterWindow(kWatched, &window, 8658);
    zRegistrar::SuppressNextNotification(&window, kWatched);
    // The suppression is a mark and not a counter: asked for twice, it still covers one notice,
    // and the second post gets through.
    zRegistrar::SuppressNextNotification(&window, kWatched);
    zRegistrar::PostToWindows(kWatched);
    RunPosted();
    EXPECT_TRUE(window.myHeard.empty());
    zRegistrar::PostToWindows(kWatched);
    RunPosted();
    EXPECT_EQ(window.myHeard.size(), 1u);
}

TEST(zRegistrarNotices, MovedRegistrationsKeepTheirCommandsAndValues)
{
    cListener window, watcher;
    zRegistrar::RegisterWindow(kWatched, &window, 8658);
    zRegistrar::RegisterWithValue(kWatched, &watcher, 8965, zRegistrar::kChildrenAttribute);
    zRegistrar::MoveRegistrations(kWatched, kMoved);
    EXPECT_EQ(zRegistrar::CountRegistrations(kWatched), 0u);
    const zRegistration* moved = zRegistrar::Find(kMoved, &watcher, zRegistrar::Registry::Values);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->GetValue(), zRegistrar::kChildrenAttribute);
    EXPECT_EQ(moved->GetCommand(), 8965);
    ASSERT_NE(zRegistrar::Find(kMoved, &window, zRegistrar::Registry::Windows), nullptr);
    // Still a "Children" watcher: it hears an attribute other than "Branches".
    zRegistrar::NotifyAttributeWatchers(kMoved, nullptr, new zDragObject(kWatched, kMoved), 100);
    RunPosted();
    EXPECT_EQ(watcher.myHeard.size(), 1u);
}

TEST(zRegistrarNotices, ABroadcastReachesEachRegisteredObjectOnce)
{
    cListener window, other;
    zRegistrar::RegisterWindow(kWatched, &window, 8658);
    zRegistrar::RegisterWindow(kParent, &window, 8658);
    zRegistrar::RegisterWindow(kParent, &other, 8658);
    // true posts 9027 and false 9028. The window is registered for two items, yet gets each
    // command once, as the broadcast goes by object and not by registration. The two states do not
    // merge into one.
    zRegistrar::BroadcastConnectionState(true);
    zRegistrar::BroadcastConnectionState(false);
    RunPosted();
    EXPECT_EQ(window.myHeard, (std::vector<std::string>{"9027", "9028"}));
    EXPECT_EQ(other.myHeard, (std::vector<std::string>{"9027", "9028"}));
}

TEST(zRegistrarNotices, FindWindowAnswersOnlyDocumentWindows)
{
    cListener table;
    cDocWindow window(nullptr);
    zRegistrar::RegisterWindow(kWatched, &table, 8658);
    // An entry for the id exists, but its object is no cDocWindow, so the answer is null. That
    // entry stays throughout and does not hide the real window registered after it.
    EXPECT_EQ(zRegistrar::FindWindow(kWatched), nullptr);
    zRegistrar::RegisterWindow(kWatched, &window, 8658);
    EXPECT_EQ(zRegistrar::FindWindow(kWatched), &window);
    zRegistrar::Unregister(kWatched, &window);
    EXPECT_EQ(zRegistrar::FindWindow(kWatched), nullptr);   // the cache never answers a removed one
    zRegistrar::UnregisterAll(&window);
}

TEST(zRegistrarNotices, ACommandForARegistrantThatWentIsDroppedWithItsArgument)
{
    bool gone = false;
    auto leaving = std::make_unique<cListener>();
    cListener staying;
    zRegistrar::RegisterWithValue(kParent, leaving.get(), 8657, zRegistrar::kChildrenAttribute);
    zRegistrar::NotifyAttributeWatchers(kParent, nullptr, new cTracked(&gone), 100);
    EXPECT_FALSE(gone);
    // A plain bureaucrat that never unregisters: its destruction takes its registrations.
    auto careless = std::make_unique<cBureaucrat>();
    zRegistrar::RegisterWindow(kWatched, careless.get(), 8658);
    zRegistrar::PostToWindows(kWatched);
    careless.reset();
    EXPECT_EQ(zRegistrar::CountRegistrations(kWatched), 0u);
    leaving.reset();
    // Both waiting commands have targets that are already destroyed, so each must check the
    // registration before it touches the target pointer. The argument is freed even though nobody
    // receives it.
    RunPosted();
    EXPECT_TRUE(gone);
    EXPECT_TRUE(staying.myHeard.empty());
}

class RegistrarStoreTest : public ItemStoreTest {};

TEST_F(RegistrarStoreTest, AChangedItemTellsItsWindowsAndItsParentsWatchers)
{
    const zOID item = NewItem(ServiceID(0x920));
    const zOID folder = NewFolder(zOID::Local(4101, 0x921));
    const zOID other = NewFolder(zOID::Local(4101, 0x922));
    {
        zItemLocker locker;
        Get<zFolder>(locker, folder).AdoptChild(item, kNullzOID);
        Get<zFolder>(locker, other).AdoptChild(item, kNullzOID);
    }
    // Registered after the two adoptions, so just the change to the item below is heard. It goes
    // to the item's own window as an id, and to the watchers of both parents as a drag object
    // naming the item and that parent: 2336 in 2337 and 2336 in 2338.
    cListener window, watcher, galley;
    zRegistrar::RegisterWindow(item, &window, 8658);
    zRegistrar::RegisterWithValue(folder, &watcher, 8965, zRegistrar::kChildrenAttribute);
    zRegistrar::RegisterWithValue(other, &galley, 8657, zRegistrar::kBranchesAttribute);
    zRegistrar::NotifyItemChanged(item, kPrimaryIndex);
    RunPosted();
    EXPECT_EQ(window.myHeard, (std::vector<std::string>{"8658 id 2336"}));
    EXPECT_EQ(watcher.myHeard, (std::vector<std::string>{"8965 drag 2336 in 2337"}));
    EXPECT_EQ(galley.myHeard, (std::vector<std::string>{"8657 drag 2336 in 2338"}));
}

// A waiter told the watcher of a child's arrival itself, and the store's notice of it never
// came (the copy was unchanged): the skip left behind still swallows that notice, but never a
// child added to or removed from the folder meanwhile.
TEST_F(RegistrarStoreTest, ADeliveryCountedForAChildNeverSwallowsAChildAddedOrRemoved)
{
    const zOID item = NewItem(ServiceID(0x940));
    const zOID folder = NewFolder(zOID::Local(4101, 0x941));
    {
        zItemLocker locker;
        Get<zFolder>(locker, folder).AdoptChild(item, kNullzOID);
    }
    cListener list;
    zRegistrar::RegisterWithValue(folder, &list, 8304, zRegistrar::kChildrenAttribute);
    // Leaves one skip for the pair of item and watcher. The two list changes that follow concern
    // 0x942 and 0x943, other children of the same folder, and so must not use it up.
    zRegistrar::CountDelivery(item, &list);
    zRegistrar::NotifyChildListChange(ServiceID(0x942), kEndPositionzOID, folder, 0, zRegistrar::kBranchesAttribute);
    zRegistrar::NotifyChildListChange(ServiceID(0x943), kNullzOID, folder, 1, zRegistrar::kBranchesAttribute);
    // This is the notice the skip was waiting for, so nothing of it reaches the list; the same
    // call further down gets through and makes the third entry.
    zRegistrar::NotifyItemChanged(item, kPrimaryIndex);
    RunPosted();
    EXPECT_EQ(list.myHeard, (std::vector<std::string>{"8304 change 2370 code 0", "8304 change 2371 code 1"}));
    zRegistrar::NotifyItemChanged(item, kPrimaryIndex);
    RunPosted();
    EXPECT_EQ(list.myHeard.size(), 3u) << "one skip swallows one notice";
}

} // namespace

namespace {

TEST_F(RegistrarStoreTest, AWindowOfATemporaryIDIsFoundOnceTheIDIsPermanent)
{
    const zOID temporary = zItem::Create(zItem::Secondary::With, 4101, false, kStoredItemType);
    const zOID permanent = ServiceID(0x930);
    cDocWindow window(nullptr);
    cListener watcher;
    zRegistrar::RegisterWindow(temporary, &window, 8658);
    zRegistrar::RegisterWithValue(temporary, &watcher, 8657, zRegistrar::kChildrenAttribute);
    // Swaps the temporary id for the permanent one in the store, and the registrations have to
    // move along. The old id must go on answering too, because callers may still hold it.
    ASSERT_TRUE(GetStoreTranslator()->ApplyNewzOID(temporary, permanent));
    EXPECT_EQ(zRegistrar::FindWindow(temporary), &window);
    EXPECT_EQ(zRegistrar::FindWindow(permanent), &window);
    const zRegistration* moved = zRegistrar::Find(permanent, &watcher, zRegistrar::Registry::Values);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->GetValue(), zRegistrar::kChildrenAttribute);
    zRegistrar::UnregisterAll(&window);
}

} // namespace
