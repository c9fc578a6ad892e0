// Pod content between the client and the service: a pod goes out in messages of at most 2048
// bytes, and arriving messages create and fill a pod only in order and only while it is arriving.

#include "store/pod_transfer.h"

#include "items/db_constructors.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "store/linearizer_settings.h"
#include "tests/fixtures/client/kes_error_code.h"
#include "tests/fixtures/client/linear_bytes.h"
#include "tests/fixtures/client/recording_circuit.h"
#include "tests/store/pod_test_fixture.h"

#include <gtest/gtest.h>

namespace {

// A pod message written from the layout table, not by the classes under test.
struct cPodMessage {
    // The message so far. Fields are appended in wire order and never patched afterwards, so a
    // count or total can disagree with the bytes that follow if a test wants it to.
    std::vector<uint8_t> myBytes;

    // Low byte first on any host: 0x1A00 goes in as 00 1A.
    void U16(uint16_t theValue) { myBytes.insert(myBytes.end(), {uint8_t(theValue), uint8_t(theValue >> 8)}); }
    void U32(uint32_t theValue) { U16(uint16_t(theValue)); U16(uint16_t(theValue >> 16)); }
    // Gives 2 + 8 + 2 + 2 = 14 bytes, which is why the tests read the field after the head at
    // offset 14.
    void Head(uint16_t theClassID, const zOID& theOwner, uint16_t thePart)
    {
        U16(theClassID);
        myBytes.insert(myBytes.end(), theOwner.GetBytes(), theOwner.GetBytes() + 8);
        U16(0);   // version
        U16(thePart);
    }
    void Bytes(std::string_view theBytes) { myBytes.insert(myBytes.end(), theBytes.begin(), theBytes.end()); }

    // The content starts at byte 22: the head of 14, the total of 4, the flags of 2 and the count
    // of 2. The total is passed apart from the bytes so that a test can announce 5000 and carry
    // 2048. The count field has 16 bits, so theBytes must stay below 65536.
    static cPodMessage First(const zOID& theOwner, uint16_t thePart, uint32_t theTotal, uint16_t theFlags,
                             std::string_view theBytes)
    {
        cPodMessage m;
        m.Head(zContentPod::kClassID, theOwner, thePart);
        m.U32(theTotal);
        m.U16(theFlags);
        m.U16(uint16_t(theBytes.size()));
        m.Bytes(theBytes);
        return m;
    }
    // The content starts at byte 20, because a part has an offset in place of total and flags. The
    // offset counts from the start of the whole pod, not from the previous message.
    static cPodMessage Part(const zOID& theOwner, uint16_t thePart, uint32_t theOffset, std::string_view theBytes)
    {
        cPodMessage m;
        m.Head(zPodPart::kClassID, theOwner, thePart);
        m.U32(theOffset);
        m.U16(uint16_t(theBytes.size()));
        m.Bytes(theBytes);
        return m;
    }
};

// Pods made locally belong to kOwner, and messages meant to create a pod name kArrivingOwner, so
// the two directions do not meet by accident.
class PodTransferTest : public PodTest {
protected:
    static constexpr zOID kArrivingOwner{0x00A0B0C0u, 4101};
    // The refusal test below shows parts up to 2 turned away, so 3 is the lowest part a message
    // can create a pod at.
    static constexpr uint16_t kPart = 3;

    // The base goes first: it resets the settings and prepares the data directory and the pod
    // class. The second owner must be stored before a pod arrives for it, since a completed pod
    // changes the owner's flags.
    void SetUp() override
    {
        PodTest::SetUp();
        RegisterPodTransferClasses();
        AddOwner(kArrivingOwner);
    }
    // Reads one message through the constructor table, as the read entry does; the object goes.
    static void Arrive(const cPodMessage& theMessage)
    {
        zDecompressor source(theMessage.myBytes.data(), uint32_t(theMessage.myBytes.size()), zLinearizer::WireForm);
        std::unique_ptr<zTransferable> made = CreateStorable(source);
        // The constructor must read the message to its end even when it drops the content. An
        // error thrown while constructing skips this check.
        EXPECT_TRUE(source.IsAtEnd());
    }
    // Null when no pod is there. The lock ends on return, so the tests look the pod up afresh
    // after messages instead of relying on it.
    static zPod* Arrived(uint16_t thePart = kPart)
    {
        zItemLocker locker(kArrivingOwner, thePart);
        return locker.GetPtrAs<zPod>();
    }
    static std::string Pattern(size_t theCount)
    {
        // 7 and 26 share no factor, so the letters repeat only after 26 bytes. 2048 is not a
        // multiple of 26: byte 0 is 'a' and byte 2048 is 'k', so a chunk written at the wrong
        // place shows up in the comparison.
        std::string bytes(theCount, '\0');
        for (size_t i = 0; i < theCount; ++i)
            bytes[i] = char('a' + (i * 7) % 26);
        return bytes;
    }
    // The count and, for a part, the offset of each message the pod goes out in.
    struct Sent {
        uint32_t myOffset;
        uint16_t myCount;
        friend bool operator==(const Sent&, const Sent&) = default;
    };
    // The bytes are copied out because the linearizer and its buffer go at the end of the call.
    static std::vector<uint8_t> Linearized(zTransferable& theMessage)
    {
        zLinearizer target(0, zLinearizer::WireForm);
        theMessage.Linearize(target);
        return std::vector<uint8_t>(target.GetBuffer(), target.GetBuffer() + target.GetLength());
    }
    static uint16_t U16At(const std::vector<uint8_t>& theBytes, size_t theAt) { return uint16_t(theBytes[theAt] | theBytes[theAt + 1] << 8); }
    // The upper half is widened before the shift; as a promoted int, a half of 0x8000 or more
    // would run into the sign bit.
    static uint32_t U32At(const std::vector<uint8_t>& theBytes, size_t theAt) { return U16At(theBytes, theAt) | uint32_t(U16At(theBytes, theAt + 2)) << 16; }
};

TEST_F(PodTransferTest, FiveThousandBytesGoOutAs2048And2048And904)
{
    zPod* pod = NewPod();
    const std::string content = Pattern(5000);
    WriteContent(*pod, content);
    const uint16_t part = pod->GetPartNumber();

    zContentPod first(kOwner, part);
    std::vector<uint8_t> bytes = Linearized(first);
    // 5000 = 2048 + 2048 + 904. The limit of 2048 counts content only, and the header of 22 comes
    // on top.
    ASSERT_EQ(bytes.size(), 22u + 2048);
    EXPECT_EQ(U16At(bytes, 0), zContentPod::kClassID);
    EXPECT_EQ(U16At(bytes, 12), part);
    EXPECT_EQ(U32At(bytes, 14), 5000u);
    EXPECT_EQ(U16At(bytes, 18), pod->GetFlags());
    EXPECT_EQ(U16At(bytes, 20), 2048);
    EXPECT_EQ(std::string(bytes.begin() + 22, bytes.end()), content.substr(0, 2048));
    EXPECT_FALSE(first.HasSentAll());

    std::vector<Sent> parts;
    std::string carried;
    for (int i = 0; i < 2; ++i) {
        // No offset is given to a part. It continues from the transfer the pod keeps between
        // messages, so parts must be made after the first message and in turn.
        zPodPart next(kOwner, part);
        bytes = Linearized(next);
        parts.push_back({U32At(bytes, 14), U16At(bytes, 18)});
        carried.append(bytes.begin() + 20, bytes.end());
        EXPECT_EQ(next.HasSentAll(), i == 1);
    }
    EXPECT_EQ(parts, (std::vector<Sent>{{2048, 2048}, {4096, 904}}));
    EXPECT_EQ(carried, content.substr(2048));
    EXPECT_EQ(pod->GetTransfer(), nullptr) << "the transfer reader goes with the last byte";
}

TEST_F(PodTransferTest, AMessageNeverPassesTheLinearizersLimit)
{
    zPod* pod = NewPod();
    WriteContent(*pod, Pattern(3000));
    zLinearizerSettings& settings = zLinearizerSettings::Get();
    // PodTest resets the object store settings but not these, so the test puts them back itself.
    const zLinearizerSettings saved = settings;
    settings.myMaxSize = 1000;
    std::vector<uint8_t> first, next;
    {
        zContentPod message(kOwner, pod->GetPartNumber());
        first = Linearized(message);
        zPodPart part(kOwner, pod->GetPartNumber());
        next = Linearized(part);
    }
    settings = saved;
    // This limit covers the whole message, header included: 1000 - 22 leaves 978 bytes of content,
    // and the next part therefore starts at 978.
    EXPECT_EQ(first.size(), 1000u);
    EXPECT_EQ(U16At(first, 20), 1000 - 22);
    EXPECT_EQ(U32At(next, 14), 1000u - 22) << "the next part starts where the shortened one stopped";
}

TEST_F(PodTransferTest, AnEmptyPodIsOneFirstMessageAndAFilePodGoesAsAFilePod)
{
    zPod* pod = NewPod();
    zContentPod first(kOwner, pod->GetPartNumber());
    std::vector<uint8_t> bytes = Linearized(first);
    EXPECT_EQ(bytes.size(), 22u);
    EXPECT_EQ(U16At(bytes, 20), 0);
    // Nothing is left to send, so no part follows an empty pod.
    EXPECT_TRUE(first.HasSentAll());

    pod->ChangeFlags(zPod::kFileKind);
    WriteContent(*pod, "abc");
    zFilePod file(kOwner, pod->GetPartNumber());
    bytes = Linearized(file);
    // A file pod has two more bytes, 0 here, before its count. The count is at 22 and the content
    // starts at 24, not 22.
    EXPECT_EQ(ToHex(std::vector<uint8_t>(bytes.begin() + 20, bytes.end())), "00 00 03 00 61 62 63");
}

TEST_F(PodTransferTest, APodSendsItsFirstMessageOnTheCircuitOfItsCatalog)
{
    zPod* pod = NewPod();
    WriteContent(*pod, "abc");
    // 4101 is the second number of kOwner, and the lookup below must ask for just that one. The
    // circuit has to exist before Send.
    cRecordingCircuit circuit(4101);
    pod->Send(nullptr, 0);
    ASSERT_EQ(circuit.mySent.size(), 1u);
    EXPECT_EQ(U16At(circuit.mySent[0].myBytes, 0), zContentPod::kClassID);
    EXPECT_EQ(circuit.myCatalogsLookedUp, std::vector<uint16_t>{4101});
    // The flags at the time of sending choose the class of the first message, so the same pod now
    // goes out as a file pod.
    pod->ChangeFlags(zPod::kFileKind);
    pod->Send(nullptr, 0);
    EXPECT_EQ(U16At(circuit.mySent[1].myBytes, 0), zFilePod::kClassID);
}

TEST_F(PodTransferTest, SendingAPodThatIsNotThereIsTheStoresError)
{
    // The error comes from the constructor, before anything is linearized.
    EXPECT_EQ(KesErrorCodeOf([] { zContentPod(kOwner, 40); }), zPodIO::kPodError);
}

TEST_F(PodTransferTest, AWholePodInOneMessageArrivesComplete)
{
    const std::string content = Pattern(300);
    // The count equals the total, so the first message alone completes the pod and no transfer
    // stays behind.
    Arrive(cPodMessage::First(kArrivingOwner, kPart, 300, zPod::kDefaultKind, content));
    zPod* pod = Arrived();
    ASSERT_NE(pod, nullptr);
    EXPECT_FALSE(pod->GetFlags() & zPod::kIncomplete);
    EXPECT_EQ(ContentOf(*pod), content);
    EXPECT_EQ(pod->GetTransfer(), nullptr);
}

TEST_F(PodTransferTest, PartsInOrderCompleteThePodAndSetTheOwnersContentBit)
{
    const std::string content = Pattern(5000);
    // 0x1A00: sets the owner's content, kinds 0x0800 and 0x0200 both: 0x0200 wins.
    Arrive(cPodMessage::First(kArrivingOwner, kPart, 5000, 0x1A00, content.substr(0, 2048)));
    ASSERT_NE(Arrived(), nullptr);
    EXPECT_TRUE(Arrived()->GetFlags() & zPod::kIncomplete);
    Arrive(cPodMessage::Part(kArrivingOwner, kPart, 2048, content.substr(2048, 2048)));
    EXPECT_TRUE(Arrived()->GetFlags() & zPod::kIncomplete);
    // 4096 + 904 reaches the announced 5000, and only then does the incomplete flag go.
    Arrive(cPodMessage::Part(kArrivingOwner, kPart, 4096, content.substr(4096)));
    EXPECT_FALSE(Arrived()->GetFlags() & zPod::kIncomplete);
    EXPECT_EQ(ContentOf(*Arrived()), content);
    EXPECT_TRUE(Owner(kArrivingOwner)->HasFlag(zItem::kContent200Held));
    EXPECT_FALSE(Owner(kArrivingOwner)->HasFlag(zItem::kContent800Held));
}

// Parts that would write past what has arrived, past the total size, or into a pod that is not
// arriving are dropped: nothing changes, and a gap never counts as arrived.
TEST_F(PodTransferTest, PartsOutOfPlaceOrForAPodNotArrivingChangeNothing)
{
    const std::string content = Pattern(5000);
    Arrive(cPodMessage::First(kArrivingOwner, kPart, 5000, zPod::kDefaultKind, content.substr(0, 2048)));
    Arrive(cPodMessage::Part(kArrivingOwner, kPart, 4096, content.substr(4096)));           // a gap
    Arrive(cPodMessage::Part(kArrivingOwner, kPart, 3000, std::string(2048, 'z')));         // past 5000
    // Both parts start beyond the 2048 bytes that have arrived, and the second would also end at
    // 5048. The size shows that neither extended the pod.
    EXPECT_EQ(Arrived()->RefreshSize(), 2048u);
    EXPECT_TRUE(Arrived()->GetFlags() & zPod::kIncomplete);

    // A complete local pod is never written by a message.
    zPod* local = NewPod();
    WriteContent(*local, "keep me");
    const uint16_t localPart = local->GetPartNumber();
    Arrive(cPodMessage::Part(kOwner, localPart, 0, "overwritten"));
    EXPECT_EQ(ContentOf(*local), "keep me");
    // Nor by a first message for a part that exists.
    Arrive(cPodMessage::First(kOwner, localPart, 11, zPod::kDefaultKind, "overwritten"));
    EXPECT_EQ(ContentOf(*local), "keep me");
}

TEST_F(PodTransferTest, APartForAPodNotInTheStoreIsTheStoresError)
{
    // No first message came for part 9, so there is no pod to fill. That is an error, unlike the
    // misplaced parts above, which are dropped quietly.
    EXPECT_EQ(KesErrorCodeOf([] { Arrive(cPodMessage::Part(kArrivingOwner, 9, 0, "x")); }), zPodIO::kPodError);
}

// A pod made at part 0 or 1 would be its own owner, and the store would ask it for ever whether
// its write-back waits: such a first message, and one for the null id, is refused whole.
TEST_F(PodTransferTest, AFirstMessageForAPartThatCannotHoldAPodIsRefusedAndChangesNothing)
{
    constexpr zOID kAbsent{0x00D0E0F0u, 4101};
    struct Case {
        const char* myName;
        zOID myOwner;
        uint16_t myPart;
    };
    const Case kCases[] = {
        {"the record of an item not in the store", kAbsent, kPrimaryIndex},
        {"the secondary of an item not in the store", kAbsent, kSecondaryIndex},
        {"part 2", kAbsent, 2},
        {"the record of a stored item", kArrivingOwner, kPrimaryIndex},
        {"the secondary of a stored item", kArrivingOwner, kSecondaryIndex},
        {"the null id", zOID(), kPart},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.myName);
        // Both message kinds are tried on each case, since either could otherwise bring a pod into
        // being at a forbidden place.
        EXPECT_EQ(KesErrorCodeOf([&] { Arrive(cPodMessage::First(c.myOwner, c.myPart, 4, zPod::kDefaultKind, "abcd")); }),
                  zPodIO::kPodError);
        EXPECT_EQ(KesErrorCodeOf([&] { Arrive(cPodMessage::Part(c.myOwner, c.myPart, 0, "abcd")); }), zPodIO::kPodError);
    }
    // The cast gives the braced list a single element type, which the loop needs.
    for (uint16_t part : {kPrimaryIndex, kSecondaryIndex, uint16_t(2)}) {
        EXPECT_FALSE(kAbsent.IsInStore(part));
        // For the stored owner the locker may find something at these parts, such as its record,
        // but it must not be a pod.
        zItemLocker locker(kArrivingOwner, part);
        EXPECT_EQ(zPod::From(locker.GetPtr()), nullptr);
    }
    EXPECT_NE(Owner(kArrivingOwner), nullptr) << "the owner's record stays as it was";
    EXPECT_FALSE(zOID().IsInStore(kPart));
}

TEST_F(PodTransferTest, AMessageShorterThanItsCountCarriesWhatItHas)
{
    cPodMessage first = cPodMessage::First(kArrivingOwner, kPart, 10, zPod::kDefaultKind, "0123456789");
    // The count field still says 10 while 6 bytes are left. The pod takes those 6 and stays
    // incomplete against its total of 10; the part at offset 6 then fits exactly.
    first.myBytes.resize(first.myBytes.size() - 4);
    Arrive(first);
    EXPECT_EQ(ContentOf(*Arrived()), "012345");
    EXPECT_TRUE(Arrived()->GetFlags() & zPod::kIncomplete);
    Arrive(cPodMessage::Part(kArrivingOwner, kPart, 6, "6789"));
    EXPECT_EQ(ContentOf(*Arrived()), "0123456789");
    EXPECT_FALSE(Arrived()->GetFlags() & zPod::kIncomplete);
}

} // namespace
