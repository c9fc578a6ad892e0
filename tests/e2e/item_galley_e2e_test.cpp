// An item galley end to end against the real local service: a folder shown through a design of
// the service whose item galley lays out the folder's articles, none of them in the store when the
// window opens. Each is fetched and takes its place in the folder's order; in the scrolling
// galley only the articles in sight are built, and paging with the scroll bar builds those that
// come into sight and lets go of those that leave it; a picture standing in an article's text is
// drawn there.

#include "items/item_surrogate.h"
#include "items/registrar.h"
#include "itemviewers/item_galley.h"
#include "itemviewers/metafile_viewer.h"
#include "platform/ui/menu.h"
#include "platform/ui/panorama.h"
#include "platform/ui/scroller_pane.h"
#include "shell/kes_app.h"
#include "tests/e2e/e2e_fixture.h"
#include "tests/fixtures/ui/ui_driver.h"
#include "viewers/inspector_director.h"
#include "viewers/post_viewer_command.h"

#include <string>
#include <vector>

namespace {

constexpr int32_t kDigestDesign = 36;
constexpr size_t kArticleCount = 8;

// The digest's articles: 10-a ... 80-h, the third with the logo standing in its text.
std::map<std::string, std::string> DigestTree()
{
    std::map<std::string, std::string> tree{
        {"top/folder.txt", "Id: SUPERFOLDER\nTitle: Orvane Central\n"},
        {"top/10-digest/folder.txt", "Title: Digest\nDesign: 36\n"},
        {"top/20-pictures/folder.txt", "Title: Pictures\n"},
        {"top/30-more/folder.txt", "Title: More\n"},
        {"top/30-more/10-extra.article", "Title: Extra\n\nFiled later.\n"},
        // 40 x 30, red all over.
        {"top/20-pictures/10-logo.picture", "Title: Logo\n\n08 28 00 1E 00\n07 13 41 00 00 27 1D\n06\n"},
        {"designs/36-digest.bdl",
         "Title: Digest\n\n"
         "layout 1 {\n"
         "  VWITEM {\n"
         "    RECTANGLE = (21, 40, 621, 378); TITLE = @TITLE; REPLICATEPARAMSPROP = 64\n"
         "    VWITEMGALLEY articles {\n"
         "      XPOS = 0; YPOS = 0; WIDTH = 600; HEIGHT = 300; HAS_VSCROLL = TRUE; LAYOUTRULE = LR_VERTICAL; SPACING = 4\n"
         "      VWDOCUMENT { ITEMCLASSPROP = \"zDocument\"\n"
         "        NAMEVAL { XPOS = 0; YPOS = 0; WIDTH = 560; TITLE = \"Title:\"; VALUE = @TITLE }\n"
         "        VWTEXTAGGREGATE { XPOS = 0; YPOS = 20; WIDTH = 560; HEIGHT = 100; ELEMENTNAME = \"body\"; ISEDITABLE = FALSE } }\n"
         "      VWITEM { ITEMCLASSPROP = \"zItem\"\n"
         "        NAMEVAL { XPOS = 0; YPOS = 0; WIDTH = 560; TITLE = \"Item:\"; VALUE = @TITLE } }\n"
         "    }\n"
         "  }\n"
         "}\n"},
    };
    for (size_t i = 0; i < kArticleCount; ++i) {
        const char letter = char('a' + i);
        const std::string body = i == 2 ? "The logo [[picture:top/20-pictures/10-logo.picture]] stands here.\n"
                                        : std::string("Article ") + letter + ".\n";
        tree["top/10-digest/" + std::to_string((i + 1) * 10) + "-" + letter + ".article"] =
            std::string("Title: Article ") + letter + "\n\n" + body;
    }
    return tree;
}

class ItemGalleyEndToEndTest : public EndToEndTest {
protected:
    void SetUp() override
    {
        EndToEndTest::SetUp();
        myIDs = Seed(DigestTree());
    }

    zOID Digest() const { return myIDs.at("top/10-digest"); }
    zOID Article(size_t theIndex) const
    {
        const char letter = char('a' + theIndex);
        return myIDs.at("top/10-digest/" + std::to_string((theIndex + 1) * 10) + "-" + letter + ".article");
    }

    static zVWItem* Shown(const zOID& theItem)
    {
        zInspectorDirector* director = zInspectorDirector::FindForItem(theItem);
        return director ? dynamic_cast<zVWItem*>(director->GetViewer(0)) : nullptr;
    }
    static zVWItemGalley* GalleyOf(const zOID& theItem)
    {
        zVWItem* top = Shown(theItem);
        zVWItemGalley* galley = nullptr;
        if (top)
            top->ForEachViewer([&](zVWView& theViewer) {
                galley = dynamic_cast<zVWItemGalley*>(&theViewer);
                return galley ? 1 : 0;
            });
        return galley;
    }
    // The digest opened with its design, as a link to it opens it: nothing of it is in the store.
    void OpenDigest()
    {
        ASSERT_FALSE(IsStored(Digest()));
        zItemLocker locker(zItemSurrogate::EnsureForItem(Digest()));
        ASSERT_NE(locker.GetPtrAs<zItem>(), nullptr);
        locker.GetPtrAs<zItem>()->Open(-1, -1, kDigestDesign, 1);
    }
    // The digest in its window once every article is shown there.
    void ShowDigest()
    {
        OpenDigest();
        ASSERT_TRUE(Eventually([&] {
            zVWItemGalley* galley = GalleyOf(Digest());
            return galley && !galley->HasPending() && galley->GetSubviewerCount() == int32_t(kArticleCount) && IsQuiet();
        })) << Notices() << myService.ReadLog();
    }
    static std::vector<zOID> ShownItems(zVWItemGalley& theGalley)
    {
        std::vector<zOID> shown;
        for (int32_t i = 0; i < theGalley.GetSubviewerCount(); ++i)
            shown.push_back(theGalley.GetSubviewerAt(i)->GetItemzOID());
        return shown;
    }
    static std::vector<bool> Dormancy(zVWItemGalley& theGalley)
    {
        std::vector<bool> dormant;
        for (int32_t i = 0; i < theGalley.GetSubviewerCount(); ++i)
            dormant.push_back(theGalley.GetSubviewerAt(i)->IsState(zVWView::VW_DORMANT_STATE));
        return dormant;
    }
    static zVWZMeta* PictureIn(zVWView& theViewer)
    {
        zVWZMeta* found = nullptr;
        if (auto* collection = dynamic_cast<zVWCollection*>(&theViewer))
            collection->ForEachViewer([&](zVWView& theSub) {
                found = dynamic_cast<zVWZMeta*>(&theSub);
                return found ? 1 : 0;
            });
        return found;
    }
    // Pages the galley with its scroll bar, down or up, until theViewer is in sight.
    void PageUntilInView(zVWItemGalley& theGalley, zVWView& theViewer, bool theDown)
    {
        auto* frame = dynamic_cast<cScrollerPane*>(theGalley.GetOwnPane());
        ASSERT_NE(frame, nullptr);
        for (int page = 0; page < 40 && !theGalley.IsSubviewerInView(theViewer); ++page) {
            cUiDriver::ClickScrollBar(*frame, SB_VERT, theDown);
            EXPECT_TRUE(myDriver->RunUntilIdle());
        }
        ASSERT_TRUE(theGalley.IsSubviewerInView(theViewer));
    }
    static bool IsQuiet() { return zReplicateWaiter::GetLiveCount() == 0 && zItemNotifyee::GetPendingCount() == 0; }

    std::map<std::string, zOID> myIDs;
};

}   // namespace

TEST_F(ItemGalleyEndToEndTest, TheArticlesOfAFolderAreFetchedIntoTheGalleyAndBuiltAsTheyScrollIntoSight)
{
    StartService();
    StartClient();
    ShowDigest();
    EXPECT_TRUE(myDriver->RunUntilIdle());
    zVWItemGalley& galley = *GalleyOf(Digest());

    // Every article came from the service and stands in the folder's order.
    std::vector<zOID> expected;
    for (size_t i = 0; i < kArticleCount; ++i) {
        expected.push_back(Article(i));
        EXPECT_TRUE(IsStored(Article(i))) << i;
    }
    EXPECT_EQ(ShownItems(galley), expected);
    EXPECT_EQ(ChildrenOf(Digest()), expected);
    ASSERT_NE(galley.GetCurrent(), nullptr);
    EXPECT_EQ(galley.GetCurrent()->GetItemzOID(), Article(0)) << "the first one is current once all are there";

    // Only what is in sight is built: the first articles, not the last.
    std::vector<bool> dormant = Dormancy(galley);
    EXPECT_FALSE(dormant.front());
    EXPECT_TRUE(dormant.back());
    for (int32_t i = 0; i < galley.GetSubviewerCount(); ++i)
        EXPECT_EQ(dormant[size_t(i)], !galley.IsSubviewerInView(*galley.GetSubviewerAt(i))) << i;

    // Paged to the end with the scroll bar: the last is built, the first let go.
    zVWView& last = *galley.GetSubviewerAt(galley.GetSubviewerCount() - 1);
    PageUntilInView(galley, last, true);
    EXPECT_FALSE(last.IsState(zVWView::VW_DORMANT_STATE));
    EXPECT_GT(static_cast<zVWCollection&>(last).GetSubviewerCount(), 0) << "built: its fields are there";
    EXPECT_TRUE(galley.GetSubviewerAt(0)->IsState(zVWView::VW_DORMANT_STATE));
    for (int32_t i = 0; i < galley.GetSubviewerCount(); ++i)
        EXPECT_EQ(galley.GetSubviewerAt(i)->IsState(zVWView::VW_DORMANT_STATE),
                  !galley.IsSubviewerInView(*galley.GetSubviewerAt(i))) << i;

    // Back up to the third article: built again, with the logo drawn in its text.
    zVWView& third = *galley.GetSubviewerAt(2);
    PageUntilInView(galley, third, false);
    ASSERT_FALSE(third.IsState(zVWView::VW_DORMANT_STATE));
    zVWZMeta* picture = PictureIn(third);
    ASSERT_NE(picture, nullptr) << "the picture stands in the article's text";
    ASSERT_NE(picture->GetOuterPane(), nullptr);
    EXPECT_EQ(picture->GetBounds().GetWidth(), 40);
    EXPECT_EQ(picture->GetBounds().GetHeight(), 30);
    cPane& pane = *picture->GetOuterPane();
    EXPECT_TRUE(pane.IsVisible());
    EXPECT_EQ(cUiDriver::GetPixel(pane, cPoint(20, 15)) & 0xFFFFFF, cUiDriver::GetPixel(pane, cPoint(5, 5)) & 0xFFFFFF);
    EXPECT_NE(cUiDriver::GetPixel(pane, cPoint(20, 15)) & 0xFFFFFF, 0xFFFFFFu) << "painted, not left blank";
}

TEST_F(ItemGalleyEndToEndTest, AnArticleArrivingTwiceGetsOneViewerAndANewChildTakesItsPlace)
{
    StartService();
    StartClient();
    ShowDigest();
    // The galley as the window shows it now: a window closed meanwhile shows none.
    auto count = [&] {
        zVWItemGalley* galley = GalleyOf(Digest());
        return galley ? galley->GetSubviewerCount() : -1;
    };

    // The second article asked for again: its answer finds the viewer there.
    ASSERT_EQ(Fetch(Article(1)), 0);
    ASSERT_TRUE(Eventually(IsQuiet));
    EXPECT_TRUE(myDriver->RunUntilIdle());
    EXPECT_EQ(count(), int32_t(kArticleCount));

    // Another folder's article filed after the second: its viewer goes after the second one.
    const zOID added = myIDs.at("top/30-more/10-extra.article");
    ASSERT_EQ(Fetch(added), 0);
    {
        zItemLocker locker(Digest());
        auto* folder = locker.GetPtrAs<zFolder>();
        ASSERT_NE(folder, nullptr);
        ASSERT_TRUE(folder->AddChild(added, Article(1)));
    }
    ASSERT_TRUE(Eventually([&] { return count() == int32_t(kArticleCount + 1) && IsQuiet(); })) << Notices();
    EXPECT_EQ(ShownItems(*GalleyOf(Digest()))[2], added);
    EXPECT_EQ(ShownItems(*GalleyOf(Digest())), ChildrenOf(Digest()));

    // Taken out of the folder again: its viewer goes.
    {
        zItemLocker locker(Digest());
        ASSERT_TRUE(locker.GetPtrAs<zFolder>()->RemoveChild(added));
    }
    ASSERT_TRUE(Eventually([&] { return count() == int32_t(kArticleCount); })) << Notices();
    EXPECT_EQ(GalleyOf(Digest())->FindSubviewerFor(added), nullptr);
}
