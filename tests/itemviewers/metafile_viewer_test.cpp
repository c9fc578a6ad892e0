// The metafile viewer and its picture pane in a document's tree: which element a design shows, the
// size the viewer takes, a picture drawn into the pane, the reports of pictures that cannot be
// shown (once for a pane, however often it paints), a picture the design names by its item, and
// pastes from the clipboard.

#include "itemviewers/metafile_viewer.h"

#include "documents/clipboard_formats.h"
#include "itemviewers/dummy_viewer.h"
#include "itemviewers/invisible_button_pointer.h"
#include "itemviewers/metafile_pane.h"
#include "platform/core/profile.h"
#include "platform/frame/app_holders.h"
#include "platform/ui/picture.h"
#include "platform/ui/show_message.h"
#include "protocol/replicate_waiter.h"
#include "tests/fixtures/ui/clipboard_data.h"
#include "tests/itemviewers/recording_canvas.h"
#include "tests/text/text_viewer_fixture.h"
#include "viewers/view_init.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr uint16_t kZMETA = zVWZMeta::kViewerType, kELEMENTID = 305, kELEMENTNAME = 345, kISVISIBLE = 357,
                   kISEDITABLE = 280, kZOIDPROP = 352;

// A 40 x 30 picture: colour 19 (red), a filled rectangle over the whole of it, an invisible button.
std::string Picture(uint8_t theVersion = 8, std::string theRecords = std::string("\x07\x13\x41\x00\x00\x27\x1D\x1B\x01\x02\x03\x04\x06", 13))
{
    // The header is the version, then width and height as 16-bit numbers, low byte first: 40, 0 is
    // 40 and 30, 0 is 30. The records hold zero bytes, so a literal given for theRecords needs its
    // length spelled out (13 for the default); without it the string would end at the first zero.
    return std::string{char(theVersion), 40, 0, 30, 0} + theRecords;
}

// Body set-ups: element 1 a picture, element 2 a text, element 3 another picture.
void PictureAndText(zDocumentSecondary& theBody)
{
    DocumentTest::SetContent(*zElement::CreateIn<zMetafileElement>(theBody, 1), Picture());
    DocumentTest::SetContent(*zElement::CreateIn<zTextElement>(theBody, 2), "words");
    // 10 x 20, unlike element 1's 40 x 30, so the viewer's bounds alone tell which of the two
    // pictures was chosen.
    DocumentTest::SetContent(*zElement::CreateIn<zMetafileElement>(theBody, 3),
                             std::string{8, 10, 0, 20, 0, 6});
    // A viewer whose keys name no element falls back to the root, so this makes element 1 the
    // default picture.
    theBody.SetRootElement(1);
}

class MetaFileViewerTest : public TextViewerTest {
protected:
    void SetUp() override
    {
        TextViewerTest::SetUp();
        // The colour table the panes draw with.
        myViewInit.Start();
        // Message boxes are collected as "caption: text" instead of being shown; the returned 1
        // stands for the user's answer. The lambda holds this, so it must be taken out again
        // before the fixture goes.
        SetMessagePresenter([this](std::string_view theText, std::string_view theCaption, uint16_t) {
            myBoxes.push_back(std::string(theCaption) + ": " + std::string(theText));
            return 1;
        });
    }
    void TearDown() override
    {
        SetMessagePresenter({});
        TextViewerTest::TearDown();
        // Stopped after the base's TearDown, so the colour table outlasts whatever the base still
        // has to take down.
        myViewInit.Stop();
    }

    // Builds the tree from a design with theKeys over a body filled by theSetUp, and brings the
    // viewer up to date. The result is null when the tree holds no zVWZMeta, so tests assert on it
    // before relying on it.
    zVWZMeta* Shown(const std::vector<KV>& theKeys, const BodySetUp& theSetUp = PictureAndText)
    {
        auto* theViewer = Show(kZMETA, "", theKeys, theSetUp).Viewer<zVWZMeta>();
        if (theViewer)
            theViewer->Update();
        return theViewer;
    }
    // Null when the viewer's own pane is of another type, as with the placeholder.
    static zMetaFile* PaneOf(zVWView& theViewer) { return dynamic_cast<zMetaFile*>(theViewer.GetOwnPane()); }
    static void Paint(cPane& thePane)
    {
        // Marks the whole pane as needing paint first, so that a second call paints again instead
        // of finding nothing to do.
        thePane.InvalidateAll();
        thePane.Update();
    }
    void RunPosted()
    {
        // Goes on until the queue is empty, so steps that post further work have that run too.
        // Tests call it before looking at myBoxes, so that a posted report has arrived by then.
        while (myApplication->HasPosted())
            myApplication->RunOneStep();
    }

    zViewInit myViewInit{nullptr};
    std::vector<std::string> myBoxes;
};

void PutPictureOnClipboard(const std::string& theBytes)
{
    RegisterProgramClipboardFormats();
    PutOnClipboard(GetProgramClipboardFormat(kMetafileClipboardFormat), std::vector<uint8_t>(theBytes.begin(), theBytes.end()));
}

}   // namespace

TEST_F(MetaFileViewerTest, TheDesignsKeysChooseThePictureAndTheViewerTakesItsSize)
{
    // myElement 0 marks the cases that end with the placeholder, whose size is 100 x 100;
    // otherwise the size is the one in the chosen picture's header.
    struct Case {
        const char* myName;
        std::vector<KV> myKeys;
        uint16_t myElement;      // 0: the placeholder pane
        int32_t myWidth, myHeight;
    };
    // The second case gives both keys: the name "body" alone could lead to the root at 40 x 30, so
    // a result of 10 x 20 shows that the id wins. An id that names a text or nothing does not fall
    // back to the root, unlike an unknown flow name.
    const Case kCases[] = {
        {"the root without keys", {}, 1, 40, 30},
        {"ELEMENTID before ELEMENTNAME", {{kELEMENTID, 3u}, {kELEMENTNAME, std::string("body")}}, 3, 10, 20},
        {"a flow name that names no flow falls back to the root", {{kELEMENTNAME, std::string("nowhere")}}, 1, 40, 30},
        {"ELEMENTID 0 is the root", {{kELEMENTID, 0u}}, 1, 40, 30},
        {"an element that is not a picture", {{kELEMENTID, 2u}}, 0, 100, 100},
        {"an element the body lacks", {{kELEMENTID, 9u}}, 0, 100, 100},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.myName);
        zVWZMeta* theViewer = Shown(c.myKeys);
        ASSERT_NE(theViewer, nullptr);
        EXPECT_EQ(theViewer->HasPicture(), c.myElement != 0);
        EXPECT_EQ(PaneOf(*theViewer) != nullptr, c.myElement != 0);
        if (c.myElement) {
            EXPECT_EQ(theViewer->GetElementID(), c.myElement);
        }
        EXPECT_EQ(theViewer->GetBounds().GetWidth(), c.myWidth);
        EXPECT_EQ(theViewer->GetBounds().GetHeight(), c.myHeight);
        // Each case needs a document of its own, so the tree is let go before the next Shown.
        LetGo();
    }
    // Keys that lead to no picture give a placeholder quietly; no case may have raised a message
    // box.
    EXPECT_TRUE(myBoxes.empty());
}

TEST_F(MetaFileViewerTest, AnInvisibleElementGetsAPlaceholder)
{
    // Uses Show and the first subviewer rather than Shown, because the viewer expected here is a
    // zVWDummy and not a zVWZMeta.
    TextTopViewer& theTop = Show(kZMETA, "", {{kISVISIBLE, false}}, PictureAndText);
    EXPECT_NE(dynamic_cast<zVWDummy*>(theTop.GetSubviewerAt(0)), nullptr);
}

TEST_F(MetaFileViewerTest, ThePictureIsDrawnIntoThePaneThroughItsDeviceContext)
{
    zVWZMeta* theViewer = Shown({});
    zMetaFile* thePane = PaneOf(*theViewer);
    ASSERT_NE(thePane, nullptr);
    Paint(*thePane);
    // (20, 15) is the middle of the 40 x 30 picture and (39, 29) its last pixel; a rectangle
    // filled one pixel short would pass the first check and fail the second.
    EXPECT_EQ(thePane->GetImagePixel(20, 15), RGB(255, 0, 0)) << "the filled rectangle";
    EXPECT_EQ(thePane->GetImagePixel(39, 29), RGB(255, 0, 0)) << "filled to its right and bottom edges";

    // Collected from the replay: the picture's one button.
    std::vector<zInvisibleButtonPointer> theButtons;
    thePane->CollectButtons(theButtons);
    ASSERT_EQ(theButtons.size(), 1u);
    // The button record holds 1, 2, 3, 4, and its third number is the right edge.
    EXPECT_EQ(theButtons[0].myX2, 3);
    // Lets a posted report come through first; otherwise the check for no boxes could pass too
    // early.
    RunPosted();
    EXPECT_TRUE(myBoxes.empty());
}

TEST_F(MetaFileViewerTest, APictureThatCannotBeShownIsReportedOnceForItsPane)
{
    struct Case {
        const char* myName;
        std::string myPicture;
        std::string myBox;
    };
    // The third picture's header shows the byte order at work: 01 10 is 0x1001 = 4097 wide and 10
    // 00 is 16 high, so the width alone is over the limit.
    const Case kCases[] = {
        {"version 7", Picture(7), "zMetafile: Incorrect version\nWas 7 should be at least 8"},
        {"a bitmap beyond the limit", Picture(8, std::string("\x19\x00\x00\xFF\x10\x00\xFF\x10\x00\xFF\x10\x00", 12)),
         "zMetafile: The picture is damaged: a bitmap of 4096 x 4096 pixels is larger than a picture may hold."},
        {"a size beyond the limit", std::string("\x08\x01\x10\x10\x00\x06", 6),
         "zMetafile: The picture is damaged: its size of 4097 x 16 pixels is larger than a picture may be."},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.myName);
        // The fixture is shared by all cases, so the boxes of the case before are dropped.
        myBoxes.clear();
        zVWZMeta* theViewer = Shown({}, [&](zDocumentSecondary& theBody) {
            SetContent(*zElement::CreateIn<zMetafileElement>(theBody, 1), c.myPicture);
            theBody.SetRootElement(1);
        });
        zMetaFile* thePane = PaneOf(*theViewer);
        ASSERT_NE(thePane, nullptr);
        // Three paints with the queue emptied after each: a pane that reported on every paint
        // would leave three boxes, not one.
        for (int i = 0; i < 3; ++i) {
            Paint(*thePane);
            RunPosted();
        }
        // Compares the whole list, which checks the wording and the number of reports together.
        EXPECT_EQ(myBoxes, std::vector<std::string>{c.myBox});
        LetGo();
    }
}

TEST_F(MetaFileViewerTest, WithCacheZMFThePictureIsReplayedOnceAndDrawnFromTheRecording)
{
    cProfile theProfile(myHome.GetPath() / "orvane.ini");
    theProfile.ProfileWriteInt("DISPLAY", "CacheZMF", 1);
    // Set before the viewer is built, so the setting is in place for the pane's first paint.
    SetAppProfileObject(&theProfile);
    zVWZMeta* theViewer = Shown({});
    zMetaFile* thePane = PaneOf(*theViewer);
    ASSERT_NE(thePane, nullptr);
    Paint(*thePane);
    const cPicture* theCache = thePane->GetCachedPicture();
    ASSERT_NE(theCache, nullptr);
    // The same four numbers as in the picture's button record, which shows that the button
    // survives in the recording.
    const std::vector<cPicture::Comment> theButton{{1, 2, 3, 4}};
    EXPECT_EQ(theCache->GetComments(), theButton) << "the button as a comment";
    Paint(*thePane);
    // The same pointer after a second paint means that the recording was not made anew.
    EXPECT_EQ(thePane->GetCachedPicture(), theCache) << "kept for later paints";
    EXPECT_EQ(thePane->GetImagePixel(20, 15), RGB(255, 0, 0));
    // theProfile is local to the test, so the program has to let go of it before it is destroyed.
    SetAppProfileObject(nullptr);
}

TEST_F(MetaFileViewerTest, ADocumentTheDesignNamesIsOpenedOnceAndClosedWithTheViewer)
{
    const zOID thePictureDocument = NewDocument();
    {
        // The inner scope closes this body again before the viewer is shown, so the open counted
        // further down is the viewer's own.
        OpenBody theBody(thePictureDocument);
        ASSERT_TRUE(theBody->LoadElements());
        PictureAndText(*theBody.Get());
        Commit(thePictureDocument);
    }
    // Locks the document and then its item 1, the body, to read the count. It also answers 0 when
    // that item is not a zDocumentSecondary.
    auto OpenCount = [&] {
        zItemLocker theLocker(thePictureDocument);
        zItemLocker theBody(thePictureDocument, 1);
        auto* theSecondary = theBody.GetPtrAs<zDocumentSecondary>();
        return theSecondary ? theSecondary->GetOpenCount() : 0;
    };
    // The viewer's own document gets no picture from a set-up, so the width of 40 has to come from
    // the document named by the key.
    zVWZMeta* theViewer = Shown({{kZOIDPROP, thePictureDocument}}, {});
    ASSERT_NE(theViewer, nullptr);
    EXPECT_EQ(theViewer->GetDocument(), thePictureDocument);
    EXPECT_EQ(theViewer->GetBounds().GetWidth(), 40);
    EXPECT_EQ(OpenCount(), 1);
    theViewer->ConstructPane();
    theViewer->ConstructPane();
    EXPECT_EQ(OpenCount(), 1) << "built again, the viewer keeps the one open";
    LetGo();
    EXPECT_EQ(OpenCount(), 0);
}

TEST_F(MetaFileViewerTest, ADocumentNotInTheStoreWhileOffLineLeavesThePlaceholderAndAsksNothing)
{
    const zOID theMissing(4101, 0, 0, 0, 7, 77);
    // Taken before the viewer is built; an unchanged count afterwards shows that no request for
    // the document was left waiting.
    const uint16_t theWaiters = zReplicateWaiter::GetLiveCount();
    zVWZMeta* theViewer = Shown({{kZOIDPROP, theMissing}}, {});
    ASSERT_NE(theViewer, nullptr);
    EXPECT_FALSE(theViewer->HasPicture());
    EXPECT_EQ(theViewer->GetBounds().GetWidth(), 100);
    EXPECT_EQ(zReplicateWaiter::GetLiveCount(), theWaiters);
}

TEST_F(MetaFileViewerTest, APasteGoesIntoAPictureElementOnly)
{
    // Byte 1 is the low byte of the width, so replacing it turns 40 x 30 into 60 x 30. No set-up
    // has a picture that wide, so a width of 60 can come from the paste alone.
    const std::string thePasted = Picture(8, std::string("\x06", 1)).replace(1, 1, 1, char(60));
    struct Case {
        const char* myName;
        std::vector<KV> myKeys;
        BodySetUp mySetUp;
        bool myBecomesRoot;
    };
    // In the second case the viewer's id belongs to a text: the paste has to make a new element
    // and leave element 1 as the root. In the third the viewer shows the root, so the root's
    // content is what changes.
    const Case kCases[] = {
        {"a body without a picture gets one as its root", {{kISEDITABLE, true}},
         [](zDocumentSecondary&) {}, true},
        {"a text under the viewer's id stays, and the picture is a new element", {{kISEDITABLE, true}, {kELEMENTID, 2u}},
         PictureAndText, false},
        {"the viewer's own picture is replaced", {{kISEDITABLE, true}}, PictureAndText, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.myName);
        PutPictureOnClipboard(thePasted);
        zVWZMeta* theViewer = Shown(c.myKeys, c.mySetUp);
        ASSERT_NE(theViewer, nullptr);
        ASSERT_EQ(theViewer->HandleCommand(zVWZMeta::kCmdPaste, nullptr, 1), 1);
        // Read after the paste, because the paste can move the viewer to a new element.
        const uint16_t theID = theViewer->GetElementID();
        auto* thePicture = dynamic_cast<zMetafileElement*>(Body().FindElement(theID));
        ASSERT_NE(thePicture, nullptr);
        // The clipboard's blocks come in steps of 16 bytes: the picture, then zeros after its end.
        const std::string theContent = ContentOf(*thePicture);
        // The pasted picture is 6 bytes, so a 16-byte block brings ten zeros with it. The content
        // is therefore compared up to the picture's end, and the rest must be zeros.
        EXPECT_EQ(theContent.substr(0, thePasted.size()), thePasted);
        EXPECT_EQ(theContent.find_first_not_of('\0', thePasted.size()), std::string::npos);
        EXPECT_EQ(Body().GetRootElement() == theID, c.myBecomesRoot);
        // The text from PictureAndText must be untouched; a body set up empty has none, and the
        // check is passed over.
        if (auto* theText = dynamic_cast<zTextElement*>(Body().FindElement(2))) {
            EXPECT_EQ(ContentOf(*theText), "words");
        }
        EXPECT_EQ(theViewer->GetBounds().GetWidth(), 60) << "sized to the pasted picture";
        EXPECT_TRUE(theViewer->IsChanged());
        LetGo();
    }
}

TEST_F(MetaFileViewerTest, APasteIsRefusedByAViewerThatIsNotEditable)
{
    // A valid picture lies on the clipboard, so the refusal comes from the viewer and not from an
    // empty clipboard.
    PutPictureOnClipboard(Picture());
    zVWZMeta* theViewer = Shown({}, [](zDocumentSecondary&) {});
    EXPECT_EQ(theViewer->PasteMetafile(), 0);
    // Root 0 means that the body still has no root: the refused paste put no picture there.
    EXPECT_EQ(Body().GetRootElement(), 0);
}
