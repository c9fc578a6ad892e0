// The surcharge question over a real store: which items are counted, when the box is shown and
// with which text, what goes into the Inbox, and the threshold setting.

#include "shell/surcharge.h"
#include "tests/items/inbox_fixture.h"

namespace {

// Drives the surcharge check with documents made in the store, then compares its answer with the
// number of boxes shown and the entries of the Inbox. An answer of 1 lets the caller go on, 0
// stops it. A test that gives its own reply or reads the box's text queues that with AnswerNextBox
// beforehand, because the box comes up inside the check. Prices are in steps of 0.05, so 100 reads
// as 5.00, and -1 marks an unknown price.
class SurchargeTest : public InboxTest {
protected:
    uint16_t Confirm(const std::vector<zOID>& theItems, uint16_t theMode = 2, uint16_t theAddToInbox = 1)
    {
        // The list is a local, so it outlives the temporary check that is built over it.
        zSimplezOIDList items;
        for (const zOID& id : theItems)
            items.Append(id);
        return zCheckSurcharge(items, nullptr, theAddToInbox).Confirm(theMode);
    }
    bool InInbox(const zOID& theItem) { return Contains(kInboxFolderzOID, theItem); }
};

TEST_F(SurchargeTest, TheThresholdDecidesWhetherTheQuestionIsAsked)
{
    struct Case {
        const char* myName;
        std::optional<int> myThreshold;
        int16_t mySurcharge;
        bool myAsks;
    };
    // The case without a setting has to stay first: the loop never clears a threshold that an
    // earlier case has set.
    const Case kCases[] = {
        {"no setting: any priced item asks", std::nullopt, 1, true},
        {"a total equal to the threshold does not", 40, 40, false},
        {"a total above it does", 40, 41, true},
        {"a negative threshold never asks", -1, 30000, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.myName);
        if (c.myThreshold)
            SetThreshold(*c.myThreshold);
        // Boxes add up over the cases, so each one is judged by the difference.
        const size_t before = BoxCount();
        EXPECT_EQ(Confirm({Document("Priced", c.mySurcharge)}, 2, 0), 1);
        EXPECT_EQ(BoxCount() - before, c.myAsks ? 1u : 0u);
    }
}

TEST_F(SurchargeTest, OnePricedItemIsNamedAndTheHeldOnesGoToTheInboxWithIt)
{
    const zOID priced = Document("Annual Report", 100);
    // Held items are left out of the sum: with this one counted, the text would name 10.00 and
    // speak of several items.
    const zOID held = Document("Held", 100, true);
    const zOID unknown = Document("Unknown", -1);
    const zOID free = Document("Free", 0);
    cDynString text;
    myNotices.AnswerNextBox(2, [&](cMessageBox& theBox) {
        text = theBox.GetText();
        EXPECT_EQ(theBox.GetTitle(), "Surcharge");
        EXPECT_EQ(theBox.GetButton(0).myLabel, "Continue");
    });
    EXPECT_EQ(Confirm({free, held, priced, unknown}), 1);
    EXPECT_EQ(text, "Annual Report will cost 5.00.  It will be added to your Inbox.");
    // The priced one first, then the held and the unknown in their order; the free one stays out.
    const std::vector<zOID> children = ChildrenOf(kInboxFolderzOID);
    // Everything after the first two children is compared, so a wrong order fails and so does an
    // extra entry such as the free item.
    EXPECT_EQ(std::vector<zOID>(children.begin() + 2, children.end()), (std::vector<zOID>{priced, held, unknown}));
}

TEST_F(SurchargeTest, ManyPricedItemsAreSummedBeyondSixteenBits)
{
    cDynString text;
    myNotices.AnswerNextBox(2, [&](cMessageBox& theBox) { text = theBox.GetText(); });
    // The sum is 90000, or 4500.00; cut to sixteen bits it would be 24464 and read 1223.20.
    EXPECT_EQ(Confirm({Document("A", 30000), Document("B", 30000), Document("C", 30000)}, 2, 0), 1);
    EXPECT_EQ(text, "These items will cost 4500.00.  They will be added to your Inbox.");
}

TEST_F(SurchargeTest, DecliningStopsTheCallerAndAddsNothing)
{
    const zOID priced = Document("Priced", 20);
    myNotices.AnswerNextBox(zCheckSurcharge::kCancel);
    EXPECT_EQ(Confirm({priced}), 0);
    EXPECT_FALSE(InInbox(priced));
}

TEST_F(SurchargeTest, OnlyHeldOrUnknownItemsAreAddedWithoutAQuestion)
{
    const zOID held = Document("Held", 10, true);
    const zOID unknown = Document("Unknown", -1);
    EXPECT_EQ(Confirm({held, unknown}), 1);
    EXPECT_EQ(BoxCount(), 0u);
    EXPECT_TRUE(InInbox(held));
    EXPECT_TRUE(InInbox(unknown));
}

TEST_F(SurchargeTest, AnItemInAnInboxFolderAlreadyIsNeitherCountedNorAddedAgain)
{
    const zOID nested = zInboxFolder::CreateNew();
    ASSERT_TRUE(Inbox().AddChild(nested, kEndPositionzOID, 0));
    const zOID priced = Document("Priced", 50);
    {
        // The locker ends with this block, before the check runs.
        zItemLocker locker;
        ASSERT_TRUE(Get<zInboxFolder>(locker, nested).AddChild(priced, kEndPositionzOID, 0));
    }
    EXPECT_EQ(Confirm({priced}), 1);
    EXPECT_EQ(BoxCount(), 0u);
    // The item is still in the nested folder, so this looks at the Inbox's direct entries only.
    EXPECT_FALSE(InInbox(priced));
}

TEST_F(SurchargeTest, AnItemTheStoreCannotGiveStopsTheCheck)
{
    const zOID priced = Document("Priced", 50);
    // The priced item comes first, yet neither a box nor an Inbox entry results: the failure is
    // found before anything is asked or added.
    EXPECT_EQ(Confirm({priced, ServiceID(0x7777)}), 0);
    EXPECT_EQ(BoxCount(), 0u);
    EXPECT_FALSE(InInbox(priced));
}

TEST_F(SurchargeTest, TheSingleItemCheckAsksButNeverAddsToTheInbox)
{
    // Level 3 is the library message's download; a document answers its surcharge there too.
    const zOID priced = Document("Library File", 60, true);
    myNotices.AnswerNextBox(2);
    // Unlike in a list, the held flag does not spare the item the question here, and the add flag
    // of 1 has no effect.
    EXPECT_EQ(zCheckSurcharge(priced, nullptr, 1).Confirm(zCheckSurcharge::kSingleMode), 1);
    EXPECT_EQ(BoxCount(), 1u);
    EXPECT_FALSE(InInbox(priced));
    myNotices.AnswerNextBox(zCheckSurcharge::kCancel);
    EXPECT_EQ(zCheckSurcharge(priced, nullptr, 1).Confirm(zCheckSurcharge::kSingleMode), 0);
    EXPECT_EQ(zCheckSurcharge(Document("Free", 0), nullptr, 1).Confirm(zCheckSurcharge::kSingleMode), 1);
}

} // namespace
