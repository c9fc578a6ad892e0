// A folder's child list from the service and the walks over a folder's tree, through the store
// and the recording circuit: which list request goes out, how whole and change lists are applied
// and refused, what a completed request records, pruning, protection and cloning.

#include "items/attribute_ids.h"
#include "protocol/list_request.h"
#include "protocol/list_response.h"
#include "protocol/replicate_parameters.h"
#include "protocol/replicate_waiter.h"
#include "protocol/request_context.h"
#include "store/oid_pair.h"
#include "tests/fixtures/client/linear_bytes.h"
#include "tests/fixtures/client/recording_circuit.h"
#include "tests/items/folder_fixture.h"

#include <algorithm>

namespace {

const zOID kFolder{0x700u, 4101};
const zOID kA{0x701u, 4101};
const zOID kB{0x702u, 4101};
const zOID kC{0x703u, 4101};

// Reads four bytes, lowest first, so 01 02 00 00 gives 0x201. The caller must make sure that theAt
// + 3 is inside the vector.
uint32_t U32At(const std::vector<uint8_t>& theBytes, size_t theAt)
{
    return uint32_t(theBytes[theAt]) | uint32_t(theBytes[theAt + 1]) << 8 | uint32_t(theBytes[theAt + 2]) << 16 |
           uint32_t(theBytes[theAt + 3]) << 24;
}

// Copies the ids in list order, so the tests compare positions as well as membership.
std::vector<zOID> Children(const zFolder& theFolder)
{
    return {theFolder.GetChildList().GetIDs().begin(), theFolder.GetChildList().GetIDs().end()};
}

class FolderListsTest : public FolderTest {
protected:
    // A service folder as it came from the service, listed at theListed (zero: never).
    zFolder& ServiceFolder(zItemLocker& theLocker, const zOID& theID, const cTimeStamp& theListed)
    {
        // Makes the folder on first use and reuses it afterwards; flag and date are set either
        // way. The reference is good while theLocker holds the folder.
        if (!theID.IsInStore())
            NewFolder(theID);
        zFolder& folder = Get<zFolder>(theLocker, theID);
        folder.SetStateFlags(zStorable::kFromService, true);
        folder.SetContentsUpdateDate(theListed);
        return folder;
    }
    static cTimeStamp DaysAgo(int32_t theDays)
    {
        // Counts back from the present, so the age limits in the tests do not depend on the day
        // they run.
        cTimeStamp time = cTimeStamp::Now();
        time.AddDays(-theDays);
        return time;
    }
    // Looks at the child's side of the link. Tests pair it with Children, which shows the folder's
    // side, because both must change together.
    static bool HasParent(const zOID& theID, const zOID& theParent)
    {
        zItemLocker locker;
        return Get(locker, theID).GetParents().IndexOf(theParent) >= 0;
    }
};

TEST_F(FolderListsTest, TheListRequestIsTheWholeListOrTheChangesAsTheFolderNeeds)
{
    struct Case {
        const char* myName;
        bool myLocal;
        int32_t myListedDaysAgo;   // -1: never listed
        bool mySameSession;
        uint16_t myDepth;
        uint16_t myClass;
    };
    // The expected class is 0 when no request is due. A list fetched in this connection is not
    // fetched again at depth 1, but is at depth 3. Otherwise the age decides: after one day the
    // changes are enough, after 91 days the whole list is asked for.
    const Case kCases[] = {
        {"a local-only folder, whatever the depth", true, 0, false, 3, 0},
        {"never listed", false, -1, false, 2, zListRequestSM::kClassID},
        {"listed in this connection, depth 1", false, 1, true, 1, 0},
        {"listed in this connection, depth 3", false, 1, true, 3, zListRequestSM::kClassID},
        {"listed 91 days ago", false, 91, false, 2, zListRequestSM::kClassID},
        {"listed yesterday", false, 1, false, 2, zListDeltaRequestSR::kClassID},
    };
    uint32_t n = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.myName);
        // A new circuit for each case starts with nothing sent, so the count below belongs to this
        // case.
        cRecordingCircuit circuit;
        zItemLocker locker;
        zFolder* folder;
        if (c.myLocal) {
            folder = &Get<zFolder>(locker, NewLocalFolder());
        } else {
            // Each service folder gets its own id, so the date and session of an earlier case
            // cannot leak into this one.
            const zOID id{0x800u + n++, 4101};
            folder = &ServiceFolder(locker, id, c.myListedDaysAgo < 0 ? cTimeStamp() : DaysAgo(c.myListedDaysAgo));
        }
        // A session number one off the current one stands for a list fetched in another
        // connection.
        folder->SetFolderSession(c.mySameSession ? zItem::GetCurrentSession() : uint16_t(zItem::GetCurrentSession() + 1));
        EXPECT_EQ(folder->RequestChildList(nullptr, c.myDepth, 6), c.myClass);
        ASSERT_EQ(circuit.mySent.size(), c.myClass ? 1u : 0u);
        if (!c.myClass)
            continue;
        EXPECT_EQ(circuit.mySent[0].GetClassID(), c.myClass);
        EXPECT_EQ(circuit.mySent[0].myRequestCode, 6);
        if (c.myClass == zListDeltaRequestSR::kClassID) {
            // The since-date closes the change request.
            const auto& bytes = circuit.mySent[0].myBytes;
            // The last four bytes are the date, lowest byte first. It must be the date of the list
            // the folder holds, since the changes are applied on top of that list.
            const uint32_t since = uint32_t(bytes[bytes.size() - 4]) | uint32_t(bytes[bytes.size() - 3]) << 8 |
                                   uint32_t(bytes[bytes.size() - 2]) << 16 | uint32_t(bytes[bytes.size() - 1]) << 24;
            EXPECT_EQ(since, folder->GetContentsUpdateDate().GetValue());
        }
    }
}

TEST_F(FolderListsTest, AWholeListReplacesTheChildrenAndOnlyTheDroppedOnesLoseTheFolder)
{
    for (const zOID& id : {kA, kB, kC})
        NewItem(id);
    NewFolder(kFolder);
    Link(kFolder, kA);
    Link(kFolder, kB);
    zListContentsSM answer(kFolder, aidChildren);
    for (const zOID& id : {kC, kB}) {
        // Inserting at the end each time builds the answer in the order C, B, against A, B in the
        // folder: A is dropped, B moves and C is new.
        zSimplezOIDListIterator it(answer.GetIDs());
        it.ToEnd();
        it.Insert(id);
    }
    zItemLocker locker;
    zFolder& folder = Get<zFolder>(locker, kFolder);
    EXPECT_TRUE(folder.ApplyListResponse(answer));
    EXPECT_EQ(Children(folder), (std::vector<zOID>{kC, kB}));
    EXPECT_FALSE(HasParent(kA, kFolder));
    // The folder was A's one parent, so losing it queues A for deletion.
    EXPECT_TRUE(IsToBeDeleted(kA));
    // A child listed before and after keeps its folder throughout, so it is never queued to go.
    EXPECT_TRUE(HasParent(kB, kFolder));
    EXPECT_FALSE(IsToBeDeleted(kB));
    EXPECT_TRUE(HasParent(kC, kFolder));
}

TEST_F(FolderListsTest, AChangeListIsAppliedOrRefusedWhole)
{
    struct Case {
        const char* myName;
        std::vector<zOID> myAdded;
        std::vector<uint16_t> myPositions;
        std::vector<zOID> myRemoved;
        bool myApplied;
        std::vector<zOID> myAfter;
    };
    const zOID kD{0x704u, 4101};
    // Places count from 1 and apply after the removals: taking B out of A, B, C leaves A, C, and D
    // at place 2 gives A, D, C. With three children place 4 still means the end, while 9 is
    // refused. A refusal leaves the list as it was, including any part that would have fitted.
    const Case kCases[] = {
        {"removed and added at a place", {kD}, {2}, {kB}, true, {kA, kD, kC}},
        {"added without places: appended", {kD}, {}, {}, true, {kA, kB, kC, kD}},
        {"a place one past the end", {kD}, {4}, {}, true, {kA, kB, kC, kD}},
        {"a place beyond the end", {kD}, {9}, {}, false, {kA, kB, kC}},
        {"an id added twice", {kD, kD}, {1, 2}, {}, false, {kA, kB, kC}},
    };
    uint32_t n = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.myName);
        const zOID id{0x900u + n++, 4101};
        zItemLocker locker;
        zFolder& folder = ServiceFolder(locker, id, DaysAgo(1));
        // None of the three children is made in the store here; the list is kept as ids alone.
        for (const zOID& child : {kA, kB, kC})
            folder.AddChild(child, kEndPositionzOID);
        zListDeltaContentsSM answer(id, aidChildren);
        for (const zOID& added : c.myAdded) {
            zSimplezOIDListIterator it(answer.GetAddedList());
            it.ToEnd();
            it.Insert(added);
        }
        for (uint16_t position : c.myPositions)
            answer.GetPositionList().Append(position);
        for (const zOID& removed : c.myRemoved) {
            zSimplezOIDListIterator it(answer.GetRemovedList());
            it.Insert(removed);
        }
        EXPECT_EQ(folder.ApplyListResponse(answer), c.myApplied);
        EXPECT_EQ(Children(folder), c.myAfter);
        // A refused change list leaves the folder unlisted: the next request asks for it whole.
        EXPECT_EQ(folder.IsListKnown(), c.myApplied);
        if (!c.myApplied) {
            cRecordingCircuit circuit;
            // The session is moved off the current one so that the request is not skipped as
            // already made in this connection. The whole list is then due although the folder was
            // listed a day ago.
            folder.SetFolderSession(uint16_t(zItem::GetCurrentSession() + 1));
            EXPECT_EQ(folder.RequestChildList(nullptr, 2, 6), zListRequestSM::kClassID);
        }
    }
}

TEST_F(FolderListsTest, ACompletedRequestRecordsItsOutcomeAndRecountsThePresentChildren)
{
    NewItem(kA);
    zItemLocker locker;
    zFolder& folder = ServiceFolder(locker, kFolder, cTimeStamp());
    folder.AddChild(kA, kNullzOID);
    folder.AddChild(kB, kNullzOID);   // not in the store
    EXPECT_FALSE(folder.IsContentHeld());

    // Success records the date, the session and the extents. Of 0x12C0 the folder keeps 0x2C0,
    // without the leading digit. The count becomes 1 because B, though listed, is not in the
    // store.
    zRequestContext(kFolder, cTimeStamp(5000), 0x12C0).Complete(true);
    EXPECT_EQ(folder.GetContentsUpdateDate().GetValue(), 5000u);
    EXPECT_EQ(folder.GetFolderSession(), zItem::GetCurrentSession());
    EXPECT_EQ(folder.GetHeldChildExtents(), 0x2C0);
    EXPECT_EQ(folder.GetChildCount(), 1);
    EXPECT_TRUE(folder.IsContentHeld());

    {
        // A context nobody completes counts as failed.
        zRequestContext dropped(kFolder, cTimeStamp(6000), 0x0FC0);
    }
    EXPECT_FALSE(folder.IsContentHeld());
    // The failure marks the content as not held but keeps the date of the last good list, 5000 and
    // not 6000.
    EXPECT_EQ(folder.GetContentsUpdateDate().GetValue(), 5000u);
}

// Service folders whose lists, as stored, name the folder itself, go round through others, or
// run deeper than the walk goes: replicated in the connection that listed them (no list is asked
// for), the walk through the stored children ends, each folder walked once.
TEST_F(FolderListsTest, TheReplicationWalkThroughStoredListsEndsOnCirclesAndDeepChains)
{
    struct Case {
        const char* myName;
        std::vector<std::pair<size_t, size_t>> myLists;   // folder index -> child index
        size_t myFolders;
        size_t myRequested;   // the first so many folders are asked for, each once
    };
    // Four folders more than the bound, so that the end of the chain lies out of the walk's reach.
    const size_t kChain = zFolder::kMaxWalkDepth + 4;
    std::vector<std::pair<size_t, size_t>> chain;
    for (size_t i = 0; i + 1 < kChain; ++i)
        chain.emplace_back(i, i + 1);
    // Each number of requests is also a limit on repeats: the circle has four links, one of them
    // from a folder to itself, but three requests. In the chain the last two folders are never
    // asked for.
    const Case kCases[] = {
        {"a folder that lists itself", {{0, 0}}, 1, 1},
        {"a circle through three folders", {{0, 1}, {1, 2}, {2, 0}, {2, 2}}, 3, 3},
        // The folders at the bound are asked for by the level above, and walked no further.
        {"a chain deeper than the walk", chain, kChain, zFolder::kMaxWalkDepth + 2},
    };
    // Runs on across the cases, so no folder of one case turns up in the next.
    uint32_t next = 0x900;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.myName);
        std::vector<zOID> ids;
        for (size_t i = 0; i < c.myFolders; ++i)
            ids.emplace_back(next++, 4101);
        // All folders are made before any list is applied, because a circle names folders that
        // come later in the loop.
        for (const zOID& id : ids) {
            zItemLocker locker;
            ServiceFolder(locker, id, cTimeStamp::Now());
        }
        for (size_t i = 0; i < c.myFolders; ++i) {
            // Picks this folder's children out of the links. A folder without links, such as the
            // end of the chain, gets an empty list.
            zListContentsSM answer(ids[i], aidChildren);
            for (const auto& [folder, child] : c.myLists)
                if (folder == i)
                    answer.GetIDs().Append(ids[child]);
            zItemLocker locker;
            ASSERT_TRUE(Get<zFolder>(locker, ids[i]).ApplyListResponse(answer));
        }
        ReopenFolders();
        // Asked for their lists in this connection, but neither their records refreshed in it nor
        // their lists held (the request failed): each folder the walk reaches asks for its
        // children's records, and for no list.
        for (const zOID& id : ids) {
            zItemLocker locker;
            zFolder& folder = Get<zFolder>(locker, id);
            // Three settings steer the walk: the current folder session rules out a list request,
            // the differing record session makes the records due, and the failed list leaves the
            // content not held.
            folder.SetFolderSession(zItem::GetCurrentSession());
            folder.SetSessionNumber(uint16_t(zItem::GetCurrentSession() + 1));
            folder.SetListRequestFailed(true);
        }
        cRecordingCircuit circuit;
        uint16_t status = 0;
        // No waiter comes back here, so the test goes by what the circuit recorded.
        EXPECT_EQ(zReplicateWaiter::StartFor(ids[0], zReplicateParameters(0x1FC0, 6), 6, status), nullptr);
        std::vector<zOID> requested;
        for (const cRecordingCircuit::Sent& sent : circuit.mySent) {
            EXPECT_NE(sent.GetClassID(), zListRequestSM::kClassID) << "listed in this connection";
            // The requested id sits at bytes 6 to 13 of the message, as two 32-bit halves.
            requested.push_back(zOID::FromHalves(U32At(sent.myBytes, 6), U32At(sent.myBytes, 10)));
        }
        std::vector<zOID> expected(ids.begin(), ids.begin() + std::ptrdiff_t(c.myRequested));
        // Sorting takes the order of the walk out of the comparison. A folder asked for twice
        // would still show, as the lengths would differ.
        std::sort(requested.begin(), requested.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(requested, expected);
    }
}

TEST_F(FolderListsTest, ChildFlagsFollowTheLevelsAndTheFolderProtection)
{
    NewFolder(kFolder);
    zItemLocker locker;
    zFolder& folder = Get<zFolder>(locker, kFolder);
    zReplicateParameters unlimited(0x2040, 6);
    // No level count is set, so the flags must not run out at any of the twenty depths tried.
    for (int16_t depth = 0; depth < 20; ++depth)
        EXPECT_NE(folder.ComputeRequestFlags(unlimited, depth), 0);
    zReplicateParameters one(0x1040, 6);
    one.SetLevelCount(1);
    // One level covers the folder's direct children at depth 0 with the flags unchanged; at depth
    // 1 the zero means that nothing more is asked for.
    EXPECT_EQ(folder.ComputeRequestFlags(one, 0), 0x1040);
    EXPECT_EQ(folder.ComputeRequestFlags(one, 1), 0);
    // Depth 3 becomes 2 for the children; a protected folder asks for their content.
    zReplicateParameters deep(0x3040, 6);
    folder.SetProtectionLevel({2, 0});
    EXPECT_EQ(folder.ComputeRequestFlags(deep, 0), 0x2000 | 0x2C0);
}

TEST_F(FolderListsTest, PruningDropsTheListOfAnUnprotectedFolderOnly)
{
    NewItem(kA);
    zItemLocker locker;
    zFolder& folder = ServiceFolder(locker, kFolder, DaysAgo(1));
    // The null position is used here, and A is the single child, so its place in the list plays no
    // part.
    folder.AddChild(kA, kNullzOID);
    folder.SetProtectionLevel({1, 0});
    // At protection level 1 pruning leaves the list alone. The same folder is pruned further down,
    // with nothing but the level changed in between.
    folder.PruneContent();
    EXPECT_EQ(Children(folder), (std::vector<zOID>{kA}));

    folder.SetProtectionLevel({0, 0});
    {
        // A child in use keeps the list as it is.
        zItemLocker inUse(kA);
        // The locker holds A, and that is enough to keep the whole list, even though the folder is
        // no longer protected.
        folder.PruneContent();
        EXPECT_EQ(Children(folder), (std::vector<zOID>{kA}));
    }
    folder.PruneContent();
    EXPECT_TRUE(Children(folder).empty());
    // An emptied list counts as unknown, not as a folder without children, so it can be asked for
    // again. The child loses its link to the folder as well.
    EXPECT_FALSE(folder.IsListKnown());
    EXPECT_EQ(folder.GetChildCount(), 1);   // until the next completed request
    EXPECT_FALSE(HasParent(kA, kFolder));
}

TEST_F(FolderListsTest, ProtectionPassesDownOneStepAFolderLevel)
{
    struct Case {
        uint16_t myLevel;
        uint16_t myChildInherits;
    };
    NewFolder(kFolder);
    NewFolder(kA);
    Link(kFolder, kA);
    // Level 2 gives the children 1, and level 1 gives them 3, the half step. The numbers do not
    // fall in order: the sequence down the tree is 2, 1, 3, 0.
    for (const Case& c : {Case{2, 1}, Case{1, 3}}) {
        SCOPED_TRACE(c.myLevel);
        zItemLocker locker;
        Get<zFolder>(locker, kFolder).SetProtectionLevel({c.myLevel, 0});
        zItemLocker child;
        EXPECT_EQ(Get(child, kA).GetProtectionLevel(1), c.myChildInherits);
    }
    // The half step is not passed on.
    zItemLocker child;
    Get<zFolder>(child, kA).SetProtectionLevel({0, 1});
    NewItem(kB);
    Link(kA, kB);
    Get<zFolder>(child, kA).SetProtectionLevel({3, 1});
    zItemLocker grandchild;
    EXPECT_EQ(Get(grandchild, kB).GetProtectionLevel(1), 0);
}

TEST_F(FolderListsTest, CloningCopiesAsDeepAsAsked)
{
    // Three levels are the least that show the difference: the depth decides whether inner is
    // copied, and the leaf shows whether the copy goes on below it.
    const zOID top = NewLocalFolder(), inner = NewLocalFolder(), leaf = NewLocalItem();
    Link(top, inner);
    Link(inner, leaf);
    struct Case {
        const char* myName;
        uint16_t myDepth;
        size_t myInnerChildren;   // of the copy of inner; npos: inner not copied
    };
    for (const Case& c : {Case{"depth 0", 0, std::string::npos}, Case{"no limit", zFolder::kNoDepthLimit, 1}}) {
        SCOPED_TRACE(c.myName);
        zItemLocker locker;
        zFolder& folder = Get<zFolder>(locker, top);
        zOIDPairCollection pairs;
        // The pairs of old and new ids are filled before the cloning, which takes them as input.
        // Each case uses its own collection and so makes its own copy.
        folder.MapNewIDs(pairs, true);
        zOID copy;
        folder.CloneInto(copy, pairs, c.myDepth, zOID());
        ASSERT_FALSE(copy.IsNull());
        zItemLocker made;
        zFolder& clone = Get<zFolder>(made, copy);
        // The copy's list counts as known even at depth 0, where it is empty.
        EXPECT_TRUE(clone.IsListKnown());
        if (c.myInnerChildren == std::string::npos) {
            EXPECT_TRUE(Children(clone).empty());
            continue;
        }
        ASSERT_EQ(Children(clone).size(), 1u);
        // The child must be a new folder with the copy as its parent. Listing the original inner
        // would tie the two trees together.
        const zOID innerCopy = Children(clone)[0];
        EXPECT_NE(innerCopy, inner);
        EXPECT_TRUE(HasParent(innerCopy, copy));
        zItemLocker innerLocker;
        EXPECT_EQ(Children(Get<zFolder>(innerLocker, innerCopy)).size(), c.myInnerChildren);
    }
}

} // namespace
