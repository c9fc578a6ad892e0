// Link viewers over designs and items read back from the store: the icon chosen for the target's
// state, the layout of icon and name, the clipboard commands, opening, the selection, and the link
// pane's drawing and input.
#include "viewers/link_drag.h"
#include "viewers/link_pane.h"
#include "viewers/link_viewer.h"

#include "documents/clipboard_formats.h"
#include "documents/doc_init.h"
#include "documents/element_scrap_converter.h"
#include "documents/link_element.h"
#include "documents/ordered_collection.h"
#include "items/attribute_ids.h"
#include "items/item.h"
#include "items/item_surrogate.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/command_status.h"
#include "platform/ui/font.h"
#include "shell/ctrl_app_desktop.h"
#include "store/object_cache.h"
#include "tests/fixtures/ui/pane_test_window.h"
#include "tests/viewers/pane_fixture.h"
#include "tests/viewers/test_link.h"
#include "viewers/oid_collection.h"

#include <string>

namespace {

// Each test builds a design with one link leaf, shows it in a 300 x 200 pane through ShowLink, and
// checks what the link viewer, its pane, the clipboard or the store then holds. Targets come from
// StoreTarget, or are ids with nothing stored under them, since much of what a link does depends
// on whether its target can be found. Expected sizes are computed from the font and bitmaps in
// use, so they do not depend on the machine's fonts. ShowLink replaces the viewers shown before
// it, so a reference from an earlier call must not be used after a later one. The clipboard
// carries over between the links shown in a test, which is how a cut in one can be pasted into
// another.
constexpr uint16_t kNAMEPOS = 285, kDISTICONTONAME = 265, kRESID = 306, kNAMEWIDTHINPIX = 359, kYPOS = 300;
// Values for kNAMEPOS. NTOR_DONTCARE is expected to lay out exactly as NTOR_RIGHT does, and
// NTOR_LEFT is checked with a fixed rectangle because its icon is placed from the right edge.
constexpr uint16_t NTOR_NOTEXT = 738, NTOR_TEXTONLY = 739, NTOR_BOTTOM = 740, NTOR_TOP = 741, NTOR_LEFT = 742,
                   NTOR_RIGHT = 743, NTOR_DONTCARE = 744;
// Tests compare the count of this notice before and after an action, so notices from earlier cases
// do not matter; one more means that the target's open ran.
constexpr uint16_t kNotAvailableNotice = 13258;

// A pane that takes any link dropped on it and keeps what the drag carried.
class LinkDropPane : public cPane {
public:
    using cPane::cPane;
    // Accepts whatever is dragged over it; the choice of what counts is left to Drop.
    int DragOver(const cPoint&, cDragDrop&) override { return 1; }
    int Drop(const cPoint&, cDragDrop& theDrag) override
    {
        // A drag without an object is not counted although the answer is still 1, so myDrops stays
        // at 0 for a link that has no target.
        if (auto* link = dynamic_cast<zLinkDrag*>(&theDrag); link && link->GetDragObject()) {
            // The ids are copied during the drop because the drag holds no object once it has
            // ended, which the drag test checks afterwards.
            myTarget = link->GetDragObject()->GetzOID();
            myCompanion = link->GetDragObject()->GetCompanion();
            ++myDrops;
        }
        return 1;
    }
    zOID myTarget;
    zOID myCompanion;
    int myDrops = 0;
};

// Packs a position in the receiving pane's own coordinates as mouse messages carry it, x in the
// low word: At(170, 120) is 0x007800AA. Each coordinate is cut to 16 bits.
intptr_t At(int32_t theX, int32_t theY)
{
    return cWindowMessage::MakeLParam(uint16_t(theX), uint16_t(theY));
}

// Adds the clipboard setup, a way to show one link and a way to store its target to the pane
// fixture. The helpers hand out references into the viewers now shown, which live until the next
// ShowLink or the end of the test.
class LinkViewerTest : public PaneViewerTest {
protected:
    void SetUp() override
    {
        PaneViewerTest::SetUp();
        RegisterProgramClipboardFormats();
        cClipboard::Get().AddConverter(std::make_unique<zElementScrapConverter>());
        cClipboard::Get().AddConverter(std::make_unique<zLinkScrapConverter>());
        // Text takes the place of links left by an earlier test, so a test starts with Paste
        // disabled and ClipboardLinks returning null.
        cClipboard::Get().SetText("");
    }
    // Shows a fresh link built from theKVs, dropping the one before it. theItem is the item the
    // top viewer shows, needed only when the link reads from or saves to it.
    TestLink& ShowLink(std::initializer_list<KV> theKVs, const zOID& theItem = zOID())
    {
        auto& link = static_cast<TestLink&>(ShowLeaf(theKVs, {}, kTestLink, theItem));
        // Links travel on the clipboard as link elements, read back through the store's classes.
        zDocInit::RegisterClasses();
        // Update and LayOut both run before the link is returned, so tests can read its fields,
        // icon and positions without waiting for the message loop.
        link.Update();
        myTop->LayOut();
        return link;
    }
    // A plain item in the store; theLocal makes a local-only one, else one the service would get.
    zOID StoreTarget(std::string_view theTitle, bool theSubscribed = false, bool theLocal = true)
    {
        const zOID id = theLocal ? StoreItem(theTitle) : zItem::Create(zItem::Secondary::Without, 4101, false, 1);
        zItemLocker locker(id);
        auto* item = locker.GetPtrAs<zItem>();
        item->SetTitle(theTitle);
        item->SetSubscribed(theSubscribed);
        // The item is marked as changed while still locked and before WriteBack, so that the write
        // finds the title and subscription set above as changes to store.
        item->SetStateFlags(zStorable::kMarkChanged, true);
        zHashTable::GetTable()->WriteBack(id, kPrimaryIndex);
        return id;
    }
    static zLinkPane& Pane(TestLink& theLink) { return *theLink.GetLinkPane(); }
    // The font the link measures with, and the width of the mark beside the icon.
    static const cFont& Font(TestLink& theLink) { return theLink.GetFont(0, zVWLink::kLinkFontFamily, 11); }
    // The pane counts this mark as part of the icon's width, so expected widths use 16 plus this
    // value and not 16 alone.
    static int32_t MarkWidth(TestLink& theLink) { return Pane(theLink).GetMarkBitmap1()->GetWidth(); }
    // Looks for one exact colour, row by row, and stops at the first match. Right and bottom edges
    // are excluded, and an empty area gives false, so an EXPECT_FALSE needs an area that really
    // covers something.
    static bool AnyPixel(cPane& thePane, COLORREF theColor, const cRect& theArea)
    {
        for (int32_t y = theArea.GetTop(); y < theArea.GetBottom(); ++y)
            for (int32_t x = theArea.GetLeft(); x < theArea.GetRight(); ++x)
                if (thePane.GetImagePixel(x, y) == theColor)
                    return true;
        return false;
    }
    // Returns the links now on the clipboard, owned by the caller, or null when there are none.
    // Elements read from the result are valid only as long as the collection is kept.
    std::unique_ptr<zOrderedCollection> ClipboardLinks()
    {
        const uint16_t formats[] = {GetProgramClipboardFormat(kLinksClipboardFormat)};
        std::unique_ptr<cObject> scrap = cClipboard::Get().GetScrap(formats);
        return std::unique_ptr<zOrderedCollection>(dynamic_cast<zOrderedCollection*>(scrap.release()));
    }
};

}   // namespace

// The icon id is a base plus an offset for the target's state: 48 when it is out of reach, 97 when
// it is subscribed, and 145, which is 48 + 97, when both hold. With base 11364 the four results
// are 11364, 11412, 11461 and 11509.
TEST_F(LinkViewerTest, TheIconFollowsTheTargetsState)
{
    const zOID plain = StoreTarget("Plain");
    const zOID subscribed = StoreTarget("Subscribed", true);
    // Nothing is stored under this id, so the link has to fall back on the icon number in its own
    // properties.
    const zOID missing(77u, uint16_t(4101));
    // Stand-ins hold no content: out of reach while not connected.
    auto surrogate = [this](uint32_t theNumber, bool theSubscribed) {
        zItemSurrogate::Link link;
        link.myTarget = zOID(theNumber, uint16_t(4101));
        const zOID id = zItemSurrogate::Create(link);
        zItemLocker locker(id);
        locker.GetPtrAs<zItem>()->SetSubscribed(theSubscribed);
        locker.GetPtrAs<zItem>()->SetStateFlags(zStorable::kMarkChanged, true);
        zHashTable::GetTable()->WriteBack(id, kPrimaryIndex);
        return id;
    };
    const zOID farSubscribed = surrogate(90u, true), far = surrogate(91u, false);
    // The initializer lists stay valid through the loop because they are set by aggregate
    // initialization of the local array, which extends the life of their elements. A Case returned
    // from a function would hold a dangling list.
    struct Case {
        const char* myName;
        std::initializer_list<KV> myKVs;
        uint16_t myExpected;
    };
    // Not connected in these tests: a target that is not held is out of reach.
    const Case cases[] = {
        {"a stored icon, target not in the store", {{kZOIDPROP, missing}, {kELEMENTID, 11370u}}, 11370 + 48},
        {"a stored icon of 0 is the default icon", {{kZOIDPROP, missing}, {kELEMENTID, 0u}}, 11379 + 48},
        {"8610 is the folder icon", {{kZOIDPROP, missing}, {kELEMENTID, 8610u}}, 11386 + 48},
        {"RESID, a subscribed target without its content", {{kZOIDPROP, farSubscribed}, {kRESID, 11364u}}, 11364 + 145},
        {"RESID, a target without its content", {{kZOIDPROP, far}, {kRESID, 11364u}}, 11364 + 48},
        {"RESID, a subscribed target that holds its content", {{kZOIDPROP, subscribed}, {kRESID, 11364u}}, 11364 + 97},
        {"RESID, a target that holds its content", {{kZOIDPROP, plain}, {kRESID, 11364u}}, 11364},
        {"an icon the program has no bitmap for shows the default one", {{kZOIDPROP, missing}, {kELEMENTID, 30000u}}, 30048},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.myName);
        TestLink& link = ShowLink(c.myKVs);
        // The id includes the state offset even when no bitmap exists for it: 30000 gives 30048
        // here, while the bitmap check below still finds a 16 pixel icon, the default one.
        EXPECT_EQ(Pane(link).GetLoadedResourceId(), c.myExpected);
        ASSERT_NE(Pane(link).GetIconBitmap(), nullptr);
        EXPECT_EQ(Pane(link).GetIconBitmap()->GetWidth(), 16);
    }
    {
        SCOPED_TRACE("the connection notices load the icon again for the target's state now");
        TestLink& link = ShowLink({{kZOIDPROP, plain}, {kRESID, 11364u}});
        EXPECT_EQ(Pane(link).GetLoadedResourceId(), 11364);
        {
            // The inner scope gives up the lock before the command makes the link look at the
            // target again.
            zItemLocker locker(plain);
            locker.GetPtrAs<zItem>()->SetSubscribed(true);
        }
        // The answer is 0 although the icon was loaded again. The target still holds its content,
        // so the offset is 97 for subscribed and not 145, despite the disconnect notice.
        EXPECT_EQ(link.DoCommand(zVWLink::ID_CMD_DISCONNECTED, nullptr, 0, nullptr), 0);
        EXPECT_EQ(Pane(link).GetLoadedResourceId(), 11364 + 97);
    }
    {
        SCOPED_TRACE("no RESID, the target in the store: the item's own icon");
        TestLink& link = ShowLink({{kZOIDPROP, plain}, {kELEMENTID, 11370u}});
        zItemLocker locker(plain);
        // The item's own icon wins over the 11370 given in the properties; that number is used
        // only when the target cannot be found. The lock is held while the attribute is read.
        EXPECT_EQ(Pane(link).GetLoadedResourceId(), locker.GetPtrAs<zItem>()->GetAttribute(aidIconID).GetUShort());
    }
}

// Checks where icon and text go when the link takes its natural size. Expected values are formulas
// over the measured sizes, so one table serves whatever font and mark are loaded.
TEST_F(LinkViewerTest, NamePositionPlacesIconAndText)
{
    const zOID target = StoreTarget("Target");
    struct Case {
        uint16_t myPosition;
        // Expected from W, H (icon), TW, TH (text) and D.
        int32_t (*myIconX)(int32_t W, int32_t H, int32_t TW, int32_t TH, int32_t D);
        // All the formulas take the same five values in the same order, used or not. They must not
        // capture anything, since only such lambdas convert to these function pointers.
        int32_t (*myIconY)(int32_t W, int32_t H, int32_t TW, int32_t TH, int32_t D);
        int32_t (*myTextX)(int32_t W, int32_t H, int32_t TW, int32_t TH, int32_t D);
        int32_t (*myTextY)(int32_t W, int32_t H, int32_t TW, int32_t TH, int32_t D);
        int32_t (*myWidth)(int32_t W, int32_t H, int32_t TW, int32_t TH, int32_t D);
        int32_t (*myHeight)(int32_t W, int32_t H, int32_t TW, int32_t TH, int32_t D);
    };
    using I = int32_t;
    // With W = 20, H = 16, TW = 80, TH = 14 and D = 7, BOTTOM puts the icon at x = 40 - 10 = 30
    // and the text at y = 23, for a height of 37. RIGHT puts the text at x = 27 and y = 2, so both
    // bottoms meet, for a size of 107 x 16. Halves are taken separately: W = 19 gives 40 - 9 = 31,
    // where (80 - 19) / 2 would give 30.
    const Case cases[] = {
        {NTOR_BOTTOM, [](I W, I, I TW, I, I) { return TW / 2 - W / 2; }, [](I, I, I, I, I) { return 0; },
         [](I, I, I, I, I) { return 0; }, [](I, I H, I, I, I D) { return H + D; }, [](I, I, I TW, I, I) { return TW; },
         [](I, I H, I, I TH, I D) { return H + D + TH; }},
        {NTOR_TOP, [](I W, I, I TW, I, I) { return TW / 2 - W / 2; }, [](I, I, I, I TH, I D) { return TH + D; },
         [](I, I, I, I, I) { return 0; }, [](I, I, I, I, I) { return 0; }, [](I, I, I TW, I, I) { return TW; },
         [](I, I H, I, I TH, I D) { return H + D + TH; }},
        {NTOR_RIGHT, [](I, I, I, I, I) { return 0; }, [](I, I H, I, I TH, I) { return H <= TH ? TH - H : 0; },
         [](I W, I, I, I, I D) { return W + D; }, [](I, I H, I, I TH, I) { return H > TH ? H - TH : 0; },
         [](I W, I, I TW, I, I D) { return W + D + TW; }, [](I, I H, I, I TH, I) { return std::max(H, TH); }},
        {NTOR_DONTCARE, [](I, I, I, I, I) { return 0; }, [](I, I H, I, I TH, I) { return H <= TH ? TH - H : 0; },
         [](I W, I, I, I, I D) { return W + D; }, [](I, I H, I, I TH, I) { return H > TH ? H - TH : 0; },
         [](I W, I, I TW, I, I D) { return W + D + TW; }, [](I, I H, I, I TH, I) { return std::max(H, TH); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.myPosition);
        // A fixed position and no extent: the natural size stands.
        TestLink& link = ShowLink({{kZOIDPROP, target}, {kTITLE, std::string("Annual report")},
                                   {kNAMEPOS, uint32_t(c.myPosition)}, {kDISTICONTONAME, 7u}, {kXPOS, 4u}, {kYPOS, 6u}});
        // D repeats the kDISTICONTONAME given above, and the two must change together.
        const int32_t W = 16 + MarkWidth(link), H = 16, D = 7;
        const int32_t TW = Font(link).GetTextWidth("Annual report"), TH = Font(link).GetLineHeight();
        const zLinkPane& pane = Pane(link);
        EXPECT_EQ(pane.GetIconWidth(), W);
        EXPECT_EQ(pane.GetIconHeight(), H);
        EXPECT_EQ(pane.GetIconX(), c.myIconX(W, H, TW, TH, D));
        EXPECT_EQ(pane.GetIconY(), c.myIconY(W, H, TW, TH, D));
        EXPECT_EQ(pane.GetTextX(), c.myTextX(W, H, TW, TH, D));
        EXPECT_EQ(pane.GetTextY(), c.myTextY(W, H, TW, TH, D));
        // The bounds start at the given position, so a layout 107 wide and 16 high at 4, 6 ends at
        // 111, 22.
        EXPECT_EQ(link.GetBounds(), cRect(4, 6, 4 + c.myWidth(W, H, TW, TH, D), 6 + c.myHeight(W, H, TW, TH, D)));
        // The baseline counts from the link's own top: the 6 of its position is not part of it.
        EXPECT_EQ(link.GetBaseLine(), pane.GetTextY() + Font(link).GetMetrics().myAscent);
    }
}

// When a rectangle is given it stands as the link's bounds, and the room left over is shared out
// around icon and text. The last two blocks leave out the text or the icon.
TEST_F(LinkViewerTest, ARoomierRectangleAlignsAndCentresTheLayout)
{
    const zOID target = StoreTarget("Target");
    {
        SCOPED_TRACE("NTOR_LEFT: the icon at the right edge, the text a margin in, both centred");
        TestLink& link = ShowLink({{kZOIDPROP, target}, {kTITLE, std::string("Name")}, {kNAMEPOS, uint32_t(NTOR_LEFT)},
                                   {kRECTANGLE, cRect(0, 0, 200, 40)}});
        // M, the width of an "n" in the link's font, is the margin kept at both sides.
        const int32_t W = 16 + MarkWidth(link), H = 16, M = Font(link).GetTextWidth("n");
        const int32_t TH = Font(link).GetLineHeight();
        // With W = 20 and M = 6 the icon starts at 174 and ends at 194, leaving the margin before
        // the edge at 200.
        EXPECT_EQ(Pane(link).GetIconX(), 200 - (W + M));
        EXPECT_EQ(Pane(link).GetTextX(), M);
        // Each half is rounded down before subtracting, so a line height of 15 gives 20 - 7 = 13.
        EXPECT_EQ(Pane(link).GetTextY(), 40 / 2 - TH / 2);
        EXPECT_EQ(Pane(link).GetIconY(), 40 / 2 - H / 2);
        EXPECT_EQ(link.GetBounds(), cRect(0, 0, 200, 40));
    }
    {
        SCOPED_TRACE("NTOR_NOTEXT: the icon alone");
        TestLink& link = ShowLink({{kZOIDPROP, target}, {kNAMEPOS, uint32_t(NTOR_NOTEXT)}, {kXPOS, 0u}, {kYPOS, 0u}});
        EXPECT_EQ(link.GetBounds(), cRect(0, 0, 16 + MarkWidth(link), 16));
    }
    {
        SCOPED_TRACE("NTOR_TEXTONLY: no icon");
        TestLink& link = ShowLink({{kZOIDPROP, target}, {kTITLE, std::string("Name")},
                                   {kNAMEPOS, uint32_t(NTOR_TEXTONLY)}, {kXPOS, 0u}, {kYPOS, 0u}, {kNAMEWIDTHINPIX, 90u}});
        // The icon is not merely hidden: no bitmap is held at all, and the width below has no
        // share for the mark.
        EXPECT_EQ(Pane(link).GetIconBitmap(), nullptr);
        EXPECT_EQ(link.GetBounds(), cRect(0, 0, 90, Font(link).GetLineHeight())) << "NAMEWIDTHINPIX is the text width";
    }
}

// Follows one link through the clipboard: refused on a fixed link, cut from an editable one, then
// pasted into another. Command answers are 1 when the link changed and 0 when it did not.
TEST_F(LinkViewerTest, DeleteCutAndPasteChangeOnlyAnEditableLink)
{
    const zOID target = StoreTarget("Quarterly");
    TestLink& fixed = ShowLink({{kZOIDPROP, target}, {kTITLE, std::string("Quarterly")}});
    EXPECT_EQ(fixed.DoCommand(zVWLink::ID_CMD_DELETE, nullptr, 0, nullptr), 0);
    EXPECT_EQ(fixed.myTarget, target);
    EXPECT_FALSE(fixed.IsChanged());

    TestLink& link = ShowLink({{kZOIDPROP, target}, {kTITLE, std::string("Quarterly")}, {kELEMENTID, 11370u}, {kISEDITABLE, 1u}});
    cCommandStatus states;
    link.UpdateCommandState(states, 1);
    EXPECT_TRUE(states.IsEnabled(zVWLink::ID_CMD_CUT));
    EXPECT_FALSE(states.IsEnabled(zVWLink::ID_CMD_PASTE)) << "nothing to paste yet";

    // Cut has to copy before it clears: the link is empty right after, yet the clipboard element
    // checked below still has the old target, text and icon.
    EXPECT_EQ(link.DoCommand(zVWLink::ID_CMD_CUT, nullptr, 0, nullptr), 1);
    EXPECT_TRUE(link.myTarget.IsNull());
    // A cleared link shows this literal text and not an empty string.
    EXPECT_EQ(link.myText, "(NULL)");
    EXPECT_EQ(link.myIcon, 0);
    EXPECT_TRUE(link.IsChanged());
    auto cut = ClipboardLinks();
    // GetAt(0) is used next, so the test must stop here if the collection is missing or empty.
    ASSERT_TRUE(cut && cut->GetCount() == 1);
    auto* element = static_cast<zLinkElement*>(cut->GetAt(0));
    EXPECT_EQ(*element->GetTargetzOID(), target);
    EXPECT_EQ(element->GetLinkText()->View(), "Quarterly");
    EXPECT_EQ(element->GetTargetIconID(), 11370);

    // Showing this link destroys the one that was cut, so the paste also proves that the clipboard
    // does not depend on its source.
    TestLink& other = ShowLink({{kTITLE, std::string("Empty")}, {kISEDITABLE, 1u}});
    cCommandStatus pasteStates;
    other.UpdateCommandState(pasteStates, 1);
    EXPECT_TRUE(pasteStates.IsEnabled(zVWLink::ID_CMD_PASTE));
    EXPECT_EQ(other.DoCommand(zVWLink::ID_CMD_PASTE, nullptr, 0, nullptr), 1);
    EXPECT_EQ(other.myTarget, target);
    EXPECT_EQ(other.myText, "Quarterly");
    EXPECT_EQ(other.myIcon, 11370);

    // The links format is present but has no element, so Paste cannot rely on the format alone and
    // must leave the link as it is.
    cClipboard::Get().SetScrap(std::make_unique<zOrderedCollection>());
    TestLink& unchanged = ShowLink({{kTITLE, std::string("Kept")}, {kISEDITABLE, 1u}});
    EXPECT_EQ(unchanged.DoCommand(zVWLink::ID_CMD_PASTE, nullptr, 0, nullptr), 0) << "an empty collection";
    EXPECT_EQ(unchanged.myText, "Kept");
    EXPECT_FALSE(unchanged.IsChanged());
}

// Copying depends on the target. One that cannot be found is still copied, because the link itself
// knows the id, while a stored item that is neither local nor from the service is refused.
TEST_F(LinkViewerTest, CopyAsksTheItemAgainWhenItIsDone)
{
    const zOID local = StoreTarget("Local");
    const zOID unsent = StoreTarget("Not sent yet", false, false);
    struct Case {
        const char* myName;
        zOID myTarget;
        uint16_t myState;
        bool myCopies;
    };
    const Case cases[] = {
        {"a local item", local, 1, true},
        {"an item neither local nor from the service", unsent, 0, false},
        {"a target not in the store", zOID(78u, uint16_t(4101)), 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.myName);
        cClipboard::Get().SetText("");
        TestLink& link = ShowLink({{kZOIDPROP, c.myTarget}, {kTITLE, std::string("Link")}});
        // 9 is neither of the expected answers, so a command that never writes its state is
        // caught.
        uint16_t state = 9;
        // A third argument of 1 only asks for the state; the call with 0 below carries the command
        // out.
        link.DoCommand(zVWLink::ID_CMD_COPY, nullptr, 1, &state);
        EXPECT_EQ(state, c.myState);
        // The command is run even when its state was 0, so the refusal must come from the command
        // itself and not only from a disabled menu entry.
        link.DoCommand(zVWLink::ID_CMD_COPY, nullptr, 0, nullptr);
        auto copied = ClipboardLinks();
        EXPECT_EQ(copied != nullptr, c.myCopies);
        if (copied) {
            ASSERT_EQ(copied->GetCount(), 1);
            EXPECT_EQ(*static_cast<zLinkElement*>(copied->GetAt(0))->GetTargetzOID(), c.myTarget);
        }
    }
}

TEST_F(LinkViewerTest, TheSelectionNamesTheTargetAndMakesASurrogateForOneNotInTheStore)
{
    const zOID missing(79u, uint16_t(4101));
    TestLink& link = ShowLink({{kZOIDPROP, missing}, {kTITLE, std::string("Far away")}, {kELEMENTID, 11370u}});
    zOIDCollection selection;
    link.DoCommand(zVWView::ID_CMD_COLLECT_SELECTION, &selection, 0, nullptr);
    ASSERT_EQ(selection.GetCount(), 1);
    auto* entry = static_cast<zOIDObject*>(selection.GetAt(0));
    EXPECT_EQ(entry->GetzOID(), missing);
    EXPECT_EQ(entry->GetCompanion(), link.GetItemzOID());
    zItemLocker locker(missing);
    auto* surrogate = locker.GetPtrAs<zItemSurrogate>();
    ASSERT_NE(surrogate, nullptr);
    // Title and icon are taken from the link's own properties, the only source for them while the
    // target is not in the store.
    EXPECT_EQ(surrogate->GetTitle(), "Far away");
    EXPECT_EQ(surrogate->GetIconID(), 11370);
}

// Enter is left to editing when the link is editable, while a double click opens in both modes.
// Each case is judged by how many notices the action added.
TEST_F(LinkViewerTest, EnterOpensOnlyALinkThatIsNotEditableAndADoubleClickAlways)
{
    const zOID target = StoreTarget("Opened");
    struct Case {
        const char* myName;
        bool myIsEditable;
        bool myIsDouble;
        size_t myOpens;
    };
    const Case cases[] = {
        {"Enter on a link that is not editable", false, false, 1},
        {"Enter on an editable link", true, false, 0},
        {"a double click on an editable link", true, true, 1},
        {"a double click on a link that is not editable", false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.myName);
        TestLink& link = ShowLink({{kZOIDPROP, target}, {kTITLE, std::string("Opened")}, {kISEDITABLE, c.myIsEditable ? 1u : 0u}});
        const size_t before = CountNotices(kNotAvailableNotice);
        if (c.myIsDouble)
            cUiDriver::DoubleClick(Pane(link), cPoint(2, 2));
        else
            Pane(link).HandleMessage(WM_KEYDOWN, VK_RETURN, 1);
        // The item's open runs; until the viewer window exists it says that it cannot show it.
        EXPECT_EQ(CountNotices(kNotAvailableNotice) - before, c.myOpens);
    }
    // OpenTarget is called directly, so the null target must be handled there and not only in the
    // pane's input handling.
    TestLink& nowhere = ShowLink({{kTITLE, std::string("No target")}});
    const size_t before = CountNotices(kNotAvailableNotice);
    nowhere.OpenTarget();
    EXPECT_EQ(CountNotices(kNotAvailableNotice), before) << "a null target opens nothing";
}

// Repeats the double click with the desktop's controller in place, to show that its answer for
// Open leads to the same result, with and without a target.
TEST_F(LinkViewerTest, TheDesktopsOpenAtTheLinkTypeIsTheLinksOwnOpen)
{
    // The desktop's controller answers Open at the link type before the link's own registration.
    zCtrlAppDesktop::Create();
    const zOID target = StoreTarget("Opened");
    TestLink& link = ShowLink({{kZOIDPROP, target}, {kTITLE, std::string("Opened")}});
    size_t before = CountNotices(kNotAvailableNotice);
    cUiDriver::DoubleClick(Pane(link), cPoint(2, 2));
    EXPECT_EQ(CountNotices(kNotAvailableNotice) - before, 1u) << "the target's own open ran";
    TestLink& nowhere = ShowLink({{kTITLE, std::string("No target")}});
    before = CountNotices(kNotAvailableNotice);
    cUiDriver::DoubleClick(Pane(nowhere), cPoint(2, 2));
    EXPECT_EQ(CountNotices(kNotAvailableNotice), before) << "a link without a target opens nothing and says nothing";
    // The checks above are all EXPECTs, so this runs even if one fails. An ASSERT would return
    // early and leave the controller in place for later tests.
    zCtrlAppDesktop::Destroy();
}

// Compares pixels after each change of selection; the pane is repainted every time so that the
// image read is the current one.
TEST_F(LinkViewerTest, ThePaneDrawsTheNameInTheHighlightOnlyWhileSelected)
{
    const zOID target = StoreTarget("Target");
    TestLink& link = ShowLink({{kZOIDPROP, target}, {kTITLE, std::string("Selected name")}, {kXPOS, 0u}, {kYPOS, 0u}});
    zLinkPane& pane = Pane(link);
    // Runs from the start of the text to the pane's right and bottom edges, leaving out the icon,
    // whose own colours could match by chance.
    const cRect textArea(pane.GetTextX(), pane.GetTextY(), pane.GetClientRect().GetWidth(), pane.GetClientRect().GetHeight());
    pane.Repaint(1);
    EXPECT_FALSE(AnyPixel(pane, GetSysColor(COLOR_HIGHLIGHT), textArea));
    EXPECT_TRUE(AnyPixel(pane, RGB(0, 0, 0), textArea)) << "the name in the pane's text colour";
    link.Select();
    pane.Repaint(1);
    EXPECT_TRUE(AnyPixel(pane, GetSysColor(COLOR_HIGHLIGHT), textArea));
    link.Deselect();
    pane.Repaint(1);
    EXPECT_FALSE(AnyPixel(pane, GetSysColor(COLOR_HIGHLIGHT), textArea));

    TestLink& iconOnly = ShowLink({{kZOIDPROP, target}, {kTITLE, std::string("Hidden")}, {kNAMEPOS, uint32_t(NTOR_NOTEXT)},
                                   {kRECTANGLE, cRect(0, 0, 120, 16)}});
    Pane(iconOnly).Repaint(1);
    // Starts 2 pixels past icon and mark. The 120 pixel rectangle leaves enough room there that a
    // name drawn by mistake would show.
    EXPECT_FALSE(AnyPixel(Pane(iconOnly), RGB(0, 0, 0), cRect(16 + MarkWidth(iconOnly) + 2, 0, 120, 16)))
        << "nothing right of the icon";
}

// The title of 300 letters is far wider than the 150 pixel link, so the shown text must be cut by
// both pixel width and length.
TEST_F(LinkViewerTest, ALongNameEndsInAnEllipsisAndTheDisplayTextIsBounded)
{
    const zOID target = StoreTarget("Target");
    const std::string longTitle(300, 'w');
    TestLink& link = ShowLink({{kZOIDPROP, target}, {kTITLE, longTitle}, {kRECTANGLE, cRect(0, 0, 150, 20)},
                               {kNAMEPOS, uint32_t(NTOR_RIGHT)}});
    Pane(link).Repaint(1);
    const std::string shown(link.GetDisplayText().View());
    // Without this a text shorter than 3 would make size() - 3 wrap around, and substr would
    // throw.
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
    // The capacity limits the name's own characters; the three dots come on top of it.
    EXPECT_LE(shown.size(), zVWLink::kDisplayTextCapacity + 3);
    EXPECT_LE(Font(link).GetTextWidth(shown), 150 - Pane(link).GetTextX());
}

// Plays a whole drag as mouse messages to the link's pane, ending over a second pane that records
// what arrives.
TEST_F(LinkViewerTest, DraggingALinkCarriesItsTargetAndTheItemItIsShownIn)
{
    const zOID target = StoreTarget("Dragged");
    for (bool hasTarget : {true, false}) {
        SCOPED_TRACE(hasTarget ? "a link with a target" : "a link without one");
        TestLink& link = hasTarget ? ShowLink({{kZOIDPROP, target}, {kTITLE, std::string("Dragged")}, {kXPOS, 4u}, {kYPOS, 6u}})
                                   : ShowLink({{kTITLE, std::string("Nothing")}, {kXPOS, 4u}, {kYPOS, 6u}});
        // Covers x from 150 to 250 and y from 100 to 180 in the top pane, clear of the link at 4,
        // 6.
        auto* drop = new LinkDropPane(&TopPane(), nullptr, PaneBox(150, 100, 100, 80));
        // The drop pane must be showing before the drag starts, or the release would have nothing
        // there to land on.
        ASSERT_TRUE(myDriver->RunUntil([&] { return drop->IsVisible(); }));
        zLinkPane& pane = Pane(link);
        pane.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(2, 2));
        pane.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(40, 40));
        // Positions are relative to the link's pane, which sits at 4, 6: 170, 120 is 174, 126 in
        // the top pane, inside the drop pane. The move before it, to 44, 46, is still outside.
        pane.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(170, 120));
        pane.SendMessage(WM_LBUTTONUP, 0, At(170, 120));
        EXPECT_EQ(drop->myDrops, hasTarget ? 1 : 0);
        if (hasTarget) {
            EXPECT_EQ(drop->myTarget, target);
            EXPECT_EQ(drop->myCompanion, link.GetItemzOID());
        }
        EXPECT_EQ(pane.GetDrag().GetDragObject(), nullptr) << "nothing is kept after the drop";
    }
}

TEST_F(LinkViewerTest, SavingStoresTheTargetIntoAnAttributeOfTheItemShown)
{
    const zOID shown = StoreTarget("Shown");
    const zOID target = StoreTarget("Target");
    // Bound ties the target property to the item's aidProduct attribute, which is where SaveToItem
    // has to write.
    TestLink& link = ShowLink({KV::Bound(kZOIDPROP, aidProduct), {kTITLE, std::string("Target")}}, shown);
    // This changes only the viewer; the item gets the new target from the save that follows.
    link.SetTargetzOID(target);
    EXPECT_EQ(link.SaveToItem(), 1);
    zItemLocker locker(shown);
    const zOID* product = locker.GetPtrAs<zItem>()->GetAttribute(aidProduct).GetPointer<zOID>();
    // A null pointer here means that the save stored no id, and the next line would read through
    // it.
    ASSERT_NE(product, nullptr);
    EXPECT_EQ(*product, target);
    EXPECT_EQ(*link.GetTargetzOID(), target) << "the viewer keeps its own";
}
