// A picture from the service, the real client against the real local service: the seeded picture
// item opens in its design with the picture's viewer sized to the picture and placed where the
// design puts it, painted without a report.

#include "bookdesign/bd_item.h"
#include "documents/clipboard_formats.h"
#include "documents/document.h"
#include "documents/document_secondary.h"
#include "documents/metafile_element.h"
#include "itemviewers/metafile_pane.h"
#include "itemviewers/metafile_viewer.h"
#include "items/item_surrogate.h"
#include "localservice/content_tree.h"
#include "platform/ui/mdi_frame.h"
#include "platform/ui/menu.h"
#include "store/object_cache.h"
#include "tests/bookdesign/design_builder.h"
#include "tests/e2e/e2e_fixture.h"
#include "tests/fixtures/ui/clipboard_data.h"
#include "tests/fixtures/ui/ui_driver.h"
#include "viewers/inspector_director.h"
#include "viewers/viewer_window.h"

#include <algorithm>
#include <vector>

namespace {

// Checks how a picture's viewer gets its size, place and content in three situations: under design
// 32, which the tests do not store themselves, after a paste under an editable design, and under a
// design that names pictures by ID. Open brings an item up with a chosen design and waits for its
// layout, and PicturesOf then collects the picture viewers in it. Designs 61 and 62 exist only
// once StoreDesign has run, so that call has to come before Open. StoredPicture reads the bytes
// back from the store to show what outlives a restart.
constexpr int32_t kLogoDesign = 32;

// A 40 x 30 picture: a red filled rectangle over all of it, and an invisible button.
const std::map<std::string, std::string> kPictureTree{
    {"top/folder.txt", "Id: SUPERFOLDER\nTitle: Orvane Central\n"},
    {"top/10-news/folder.txt", "Title: News\n"},
    {"top/10-news/10-logo.picture", "Title: Logo\n\n08 28 00 1E 00   # version 8, 40 x 30\n"
                                    "07 13 41 00 00 27 1D\n1B 01 02 03 04 06\n"},
    {"top/10-news/20-storms.article", "Title: Spring Storms\n\nRain all week.\n"},
};

// An editable document design of the client's own store that shows the body's picture.
constexpr int32_t kEditableDesign = 61, kNamedPicturesDesign = 62;
// The first two are viewer kinds and the others properties, as they are used in the element lists
// given to StoreDesign.
constexpr uint16_t kVWDOCUMENT = 406, kZMETA = 389, kRECTANGLE = 291, kISEDITABLE = 280, kXPOS = 299, kYPOS = 300,
                   kZOIDPROP = 352;
constexpr uint16_t kPaste = 515, kCloseAllWindows = 8487;

class PictureEndToEndTest : public EndToEndTest {
protected:
    void SetUp() override
    {
        EndToEndTest::SetUp();
        myIDs = Seed(kPictureTree);
        StartService();
    }

    // Says nothing about layout: the viewer may be returned before it is laid out, which is why
    // Open tests the state as well.
    zVWItem* Shown(const zOID& theItem)
    {
        zInspectorDirector* director = zInspectorDirector::FindForItem(theItem);
        return director ? dynamic_cast<zVWItem*>(director->GetViewer(0)) : nullptr;
    }
    // Opens theItem as a link to it does, with theDesign, and waits until it is laid out.
    zVWItem& Open(const zOID& theItem, int32_t theDesign)
    {
        {
            // The inner block ends the lock before the wait below, so the surrogate is not held
            // while its window comes up.
            zItemLocker locker(zItemSurrogate::EnsureForItem(theItem));
            EXPECT_NE(locker.GetPtrAs<zItem>(), nullptr);
            locker.GetPtrAs<zItem>()->Open(-1, -1, theDesign, 1);
        }
        EXPECT_TRUE(Eventually([&] { return Shown(theItem) && Shown(theItem)->IsState(zVWView::VW_LAID_OUT_STATE); }))
            << Notices() << myService.ReadLog();
        EXPECT_TRUE(myDriver->RunUntilIdle());
        return *Shown(theItem);
    }
    // The pointers belong to the viewer tree and are good only as long as its viewers are. The
    // callback's 0 lets the walk go on to further viewers, which the design with two pictures
    // needs.
    static std::vector<zVWZMeta*> PicturesOf(zVWItem& theTop)
    {
        std::vector<zVWZMeta*> pictures;
        theTop.ForEachViewer([&](zVWView& theViewer) {
            if (auto* viewer = dynamic_cast<zVWZMeta*>(&theViewer))
                pictures.push_back(viewer);
            return 0;
        });
        return pictures;
    }
    bool ChooseFromEdit(uint16_t theCommand) { return Choose("Edit", theCommand); }

    std::map<std::string, zOID> myIDs;
};

// Puts a design with a single layout into the client's own store under the given number, where
// Open finds it by that number.
void StoreDesign(int32_t theNumber, std::initializer_list<ElementSpec> theElements)
{
    auto design = std::make_unique<zBDItem>(zBookDesignID(theNumber).GetzOID());
    design->AppendLayout(Layout(1, 1, theElements));
    // The ID is taken before the move below, which leaves the pointer empty.
    const zOID id = design->GetzOID();
    auto* item = static_cast<zItem*>(zStorable::AddToStore(std::move(design)));
    item->PostCreate();
    zHashTable::GetTable()->WriteBack(id, kPrimaryIndex);
}

// The bytes of theItem's root picture as the store holds them.
std::vector<uint8_t> StoredPicture(const zOID& theItem)
{
    // A missing document, body or picture element gives an empty vector, which the caller's size
    // check then catches.
    zItemLocker locker(theItem);
    auto* document = locker.GetPtrAs<zDocument>();
    zDocumentSecondary* body = document ? document->OpenSecondary() : nullptr;
    std::vector<uint8_t> bytes;
    if (body && body->LoadElements()) {
        auto* picture = dynamic_cast<zMetafileElement*>(body->FindElement(body->GetRootElement()));
        if (cStream* content = picture ? picture->GetContentReader(nullptr, 0) : nullptr) {
            bytes.resize(content->GetLength());
            uint32_t count = uint32_t(bytes.size());
            content->Read(bytes.data(), count);
        }
    }
    // Every body that was opened is closed again, also when its elements did not load. The bytes
    // are a copy, so they outlast the close.
    if (body)
        document->CloseSecondary();
    return bytes;
}

}   // namespace

TEST_F(PictureEndToEndTest, APictureItemOpensWithItsPictureSizedAndPlacedByItsDesign)
{
    StartClient();
    const zOID picture = myIDs.at("top/10-news/10-logo.picture");
    // Taken before the item is opened, so that a box shown during opening, layout or painting
    // makes the count at the end differ.
    const size_t before = myDriver->GetSeen().size();
    zVWItem& top = Open(picture, kLogoDesign);
    const std::vector<zVWZMeta*> pictures = PicturesOf(top);
    ASSERT_EQ(pictures.size(), 1u) << Notices();
    // The cast tells the picture's own pane from the placeholder that stands there while there is
    // no picture.
    auto* pane = dynamic_cast<zMetaFile*>(pictures[0]->GetOwnPane());
    ASSERT_NE(pane, nullptr) << "the picture, not the placeholder";
    EXPECT_EQ(pictures[0]->GetDocument(), picture);
    EXPECT_EQ(pane->GetFrameRect(), cRect(0, 0, 40, 30)) << "the picture's size at the design's place";
    cView* enclosure = pane->GetParent();
    ASSERT_NE(enclosure, nullptr);
    // The picture's pane is a child of this one and is clipped to it, so a smaller client area
    // would cut the 40 x 30 picture even though its own frame is right.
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

TEST_F(PictureEndToEndTest, APicturePastedFromTheEditMenuIsThePicturesAfterARestart)
{
    StartClient();
    const zOID picture = myIDs.at("top/10-news/10-logo.picture");
    ASSERT_EQ(Fetch(picture), 0) << Notices();
    // The picture element has a position but no size, so its extent must come from the picture.
    // The editable flag is set on the document element, and the picture inside is expected to
    // follow it.
    StoreDesign(kEditableDesign, {
        {kVWDOCUMENT, 1, {{kRECTANGLE, cRect(0, 0, 300, 200)}, {kISEDITABLE, 1u}}},
        {kZMETA, 2, {{kXPOS, 10u}, {kYPOS, 10u}}},
    });
    zVWItem& top = Open(picture, kEditableDesign);
    std::vector<zVWZMeta*> pictures = PicturesOf(top);
    ASSERT_EQ(pictures.size(), 1u) << Notices();
    ASSERT_TRUE(pictures[0]->IsEditable());
    ASSERT_NE(pictures[0]->GetOwnPane(), nullptr);

    // A 60 x 20 picture, pasted into the picture the user clicked.
    const std::vector<uint8_t> pasted{8, 60, 0, 20, 0, 7, 26, 65, 0, 0, 59, 19, 6};
    // The clipboard is filled before the Edit menu is opened, since Paste is enabled only when
    // there is something to paste.
    PutOnClipboard(GetProgramClipboardFormat(kMetafileClipboardFormat), pasted);
    cUiDriver::Click(*pictures[0]->GetOwnPane(), cPoint(5, 5));
    EXPECT_TRUE(myDriver->RunUntilIdle());
    ASSERT_TRUE(ChooseFromEdit(kPaste)) << "Paste is enabled over an editable picture";
    // Collected afresh, so that nothing below relies on viewer pointers from before the paste.
    pictures = PicturesOf(top);
    ASSERT_EQ(pictures.size(), 1u);
    // The place stays at 10, 10 and the size follows the pasted picture: 10 + 60 = 70 and 10 + 20
    // = 30.
    EXPECT_EQ(pictures[0]->GetOwnPane()->GetFrameRect(), cRect(10, 10, 70, 30));
    EXPECT_TRUE(top.IsChanged());

    // The answer is queued before the close command, because closing the changed document raises
    // the question while the command runs.
    myRecorder->AnswerNextBox(zVWItem::kYesButton);
    cUiDriver::OpenMenuBarPopup(*myApp->GetMDIFrame(), *myApp->GetDesktop()->GetMenuBar()->FindSubMenu("Window"));
    EXPECT_TRUE(cUiDriver::ClickMenuItem(*myApp->GetDesktop()->GetMenuBar()->FindSubMenu("Window"), kCloseAllWindows));
    ASSERT_TRUE(Eventually([&] { return myApp->GetDocWindowCount() == 0; })) << Notices();
    EXPECT_TRUE(myDriver->RunUntilIdle());

    StopClient();
    StartClient(false);
    const std::vector<uint8_t> stored = StoredPicture(picture);
    // The stored content may be longer than the 13 pasted bytes, so only its beginning is
    // compared. This check comes first, because the range below would otherwise run past the end.
    ASSERT_GE(stored.size(), pasted.size());
    EXPECT_EQ(std::vector<uint8_t>(stored.begin(), stored.begin() + long(pasted.size())), pasted);
}

TEST_F(PictureEndToEndTest, PicturesADesignNamesAreFetchedIntoTheGraphicsFolderOrReportedOnceWhenRefused)
{
    StartClient();
    const zOID article = myIDs.at("top/10-news/20-storms.article");
    const zOID picture = myIDs.at("top/10-news/10-logo.picture");
    // An ID formed from a path by the content tree's own hash, but for a path that was not seeded,
    // so the service has nothing to send for it.
    const zOID gone(lsContentTree::HashNumber("top/10-news/99-gone.picture"), lsContentTree::kHomeCatalog);
    ASSERT_EQ(Fetch(article), 0) << Notices();
    // The picture must not be here yet, or opening the article would prove nothing about fetching
    // it.
    ASSERT_FALSE(picture.IsInStore());
    StoreDesign(kNamedPicturesDesign, {
        {kVWDOCUMENT, 1, {{kRECTANGLE, cRect(0, 0, 300, 200)}}},
        {kZMETA, 2, {{kXPOS, 5u}, {kYPOS, 5u}, {kZOIDPROP, picture}}},
        {kZMETA, 2, {{kXPOS, 5u}, {kYPOS, 100u}, {kZOIDPROP, gone}}},
    });
    zVWItem& top = Open(article, kNamedPicturesDesign);
    const std::vector<zVWZMeta*> pictures = PicturesOf(top);
    // The viewers come in the design's order: 0 names the seeded picture, 1 the missing one.
    ASSERT_EQ(pictures.size(), 2u);
    ASSERT_TRUE(Eventually([&] { return pictures[0]->HasPicture(); })) << Notices() << myService.ReadLog();
    EXPECT_TRUE(myDriver->RunUntilIdle());
    EXPECT_EQ(pictures[0]->GetDocument(), picture);
    // From the design's 5, 5 the 40 x 30 picture reaches 5 + 40 = 45 and 5 + 30 = 35.
    EXPECT_EQ(pictures[0]->GetOwnPane()->GetFrameRect(), cRect(5, 5, 45, 35)) << "sized to the picture once it came";
    {
        zItemLocker graphics(kGraphicsFolderzOID);
        ASSERT_NE(graphics.GetPtrAs<zFolder>(), nullptr);
        EXPECT_TRUE(graphics.GetPtrAs<zFolder>()->HasChild(picture));
    }
    // The service has no such item: one notice, and the placeholder stays.
    EXPECT_FALSE(pictures[1]->HasPicture());
    // The placeholder is 100 x 100 at the design's 5, 100, so it ends at 105, 200.
    EXPECT_EQ(pictures[1]->GetOwnPane()->GetFrameRect(), cRect(5, 100, 105, 200));
    const auto& records = myRecorder->GetRecords();
    // Counting to exactly one catches both a refusal that goes unreported and one that is reported
    // again.
    EXPECT_EQ(std::count_if(records.begin(), records.end(),
                            [](const cLogPresenter::Record& r) { return r.myNumber == zVWZMeta::kNotRetrievedNotice; }),
              1)
        << Notices();
}
