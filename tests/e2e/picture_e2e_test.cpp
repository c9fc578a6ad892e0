// A picture from the service, the real client against the real local service: the seeded picture
// item opens in its design with the picture's viewer sized to the picture and placed where the
// design puts it, painted without a report.

#include "itemviewers/metafile_pane.h"
#include "itemviewers/metafile_viewer.h"
#include "items/item_surrogate.h"
#include "tests/e2e/e2e_fixture.h"
#include "tests/fixtures/ui/ui_driver.h"
#include "viewers/inspector_director.h"
#include "viewers/viewer_window.h"

#include <vector>

namespace {

constexpr int32_t kLogoDesign = 32;

// A 40 x 30 picture: a red filled rectangle over all of it, and an invisible button.
const std::map<std::string, std::string> kPictureTree{
    {"top/folder.txt", "Id: SUPERFOLDER\nTitle: Orvane Central\n"},
    {"top/10-news/folder.txt", "Title: News\n"},
    {"top/10-news/10-logo.picture", "Title: Logo\n\n08 28 00 1E 00   # version 8, 40 x 30\n"
                                    "07 13 41 00 00 27 1D\n1B 01 02 03 04 06\n"},
};

class PictureEndToEndTest : public EndToEndTest {
protected:
    void SetUp() override
    {
        EndToEndTest::SetUp();
        myIDs = Seed(kPictureTree);
        StartService();
    }

    std::map<std::string, zOID> myIDs;
};

}   // namespace

TEST_F(PictureEndToEndTest, APictureItemOpensWithItsPictureSizedAndPlacedByItsDesign)
{
    StartClient();
    const zOID picture = myIDs.at("top/10-news/10-logo.picture");
    const size_t before = myDriver->GetSeen().size();
    {
        zItemLocker locker(zItemSurrogate::EnsureForItem(picture));
        ASSERT_NE(locker.GetPtrAs<zItem>(), nullptr);
        locker.GetPtrAs<zItem>()->Open(-1, -1, kLogoDesign, 1);
    }
    auto shown = [&]() -> zVWItem* {
        zInspectorDirector* director = zInspectorDirector::FindForItem(picture);
        return director ? dynamic_cast<zVWItem*>(director->GetViewer(0)) : nullptr;
    };
    ASSERT_TRUE(Eventually([&] { return shown() && shown()->IsState(zVWView::VW_LAID_OUT_STATE); }))
        << Notices() << myService.ReadLog();
    zVWItem& top = *shown();
    std::vector<zVWZMeta*> pictures;
    top.ForEachViewer([&](zVWView& theViewer) {
        if (auto* viewer = dynamic_cast<zVWZMeta*>(&theViewer))
            pictures.push_back(viewer);
        return 0;
    });
    ASSERT_EQ(pictures.size(), 1u) << Notices();
    auto* pane = dynamic_cast<zMetaFile*>(pictures[0]->GetOwnPane());
    ASSERT_NE(pane, nullptr) << "the picture, not the placeholder";
    EXPECT_EQ(pictures[0]->GetDocument(), picture);
    EXPECT_EQ(pane->GetFrameRect(), cRect(0, 0, 40, 30)) << "the picture's size at the design's place";
    cView* enclosure = pane->GetParent();
    ASSERT_NE(enclosure, nullptr);
    const cRect room = enclosure->GetClientRect();
    EXPECT_TRUE(room.GetRight() >= 40 && room.GetBottom() >= 30) << "inside the pane it is drawn in";

    // Painted whole, as the window shows it: nothing to report.
    zViewerWindow* window = zInspectorDirector::FindForItem(picture)->GetViewerWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(cUiDriver::SavePicture(*window, myHome.GetPath() / "picture.png"));
    EXPECT_TRUE(myDriver->RunUntilIdle());
    EXPECT_EQ(myDriver->GetSeen().size(), before) << Notices();
    EXPECT_FALSE(pane->HasReported());
}
