#include "text/plain_text_viewer.h"

#include "bookdesign/bd_item.h"
#include "documents/aggregate_element.h"
#include "items/holder.h"
#include "platform/ui/application.h"
#include "platform/ui/pane.h"
#include "shell/command_dict.h"
#include "tests/bookdesign/design_builder.h"
#include "tests/documents/document_fixture.h"
#include "tests/fixtures/ui/pane_test_window.h"
#include "tests/fixtures/ui/ui_driver.h"
#include "text/text_panorama.h"
#include "viewers/view_init.h"

#include <gtest/gtest.h>

namespace {

constexpr uint16_t kTopViewer = 470;
constexpr uint16_t kISEDITABLE = 280, kHAS_VSCROLL = 275, kELEMENTID = 305, kMARGINLEFT = 277, kFONTFAMILY = 267;

// The top of a tree: the viewer of a document shown with a design, in a pane of the window.
class TopViewer : public zVWCollection {
    OV_CLASS(TopViewer, zVWCollection)

    TopViewer(cView& theWindow, const zBDLayout& theLayout, const zOID& theItem)
        : zVWCollection(nullptr, nullptr, theLayout.GetFirstElement(), nullptr, kTopViewer), myWindow(&theWindow),
          myLayout(&theLayout), myHolder(theItem)
    {
    }
    void ConstructPane() override
    {
        SetPane(std::make_unique<cPane>(myWindow, this, PaneBox(0, 0, 300, 200)));
        SetState(VW_PANE_CONSTRUCTED_STATE, true);
    }
    void Build()
    {
        ConstructPane();
        uint16_t theIndex = 0;
        BuildSubviewers(GetElement()->GetLevel(), &theIndex);
        SetState(VW_BEING_BUILT_STATE, false);
    }
    bool IsItemViewer() const override { return true; }
    zVWView* GetItemViewer() override { return this; }
    zVWView* GetDesignItemViewer() override { return this; }
    const zItemHolder* GetPropertyContext() const override { return &myHolder; }
    const zBDLayout* GetLayout() const override { return myLayout; }
    zVWPlainText* Text() const { return dynamic_cast<zVWPlainText*>(GetSubviewerAt(0)); }

private:
    cView* myWindow;
    const zBDLayout* myLayout;
    zItemHolder myHolder;
};

const char* const kArticle =
    "The reading room opens at nine. Members may borrow up to three volumes at a time.\r"
    "\r"
    "Notes left in the margins are kept with the article, and every reply is shown beneath it.\r";

class PlainTextViewerTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        zBDItem::RegisterClass();
        zBDItem::RegisterAttributes();
        zCommandDict::CreateCommandDict();
        zViewInit::RegisterViewerClasses();
        zVWPlainText::RegisterClass();
        static bool theIsRegistered = false;
        if (!theIsRegistered)
            zInspectorRegistry::Register("TopViewer", kTopViewer, nullptr, zViewClassNode::WholeItem, 443, 1);
        theIsRegistered = true;
        myApplication = std::make_unique<cApplication>();
        myWindow = std::make_unique<cView>(nullptr, cRect(0, 0, 300, 200));
        myWindow->Show();
    }
    void TearDown() override
    {
        myTop.reset();
        myDesign.Unlock();
        myBody.reset();
        myWindow.reset();
        myApplication.reset();
        zCommandDict::DeleteCommandDict();
        DocumentTest::TearDown();
    }

    // A document whose root text element holds theText, and a design of one plain text viewer
    // with theKeys, both stored; the tree is built from the design read back from the store.
    TopViewer& Show(std::string_view theText, std::initializer_list<KV> theKeys)
    {
        myDocument = NewDocument();
        myBody = std::make_unique<OpenBody>(myDocument);
        EXPECT_TRUE((*myBody)->LoadElements());
        auto* theElement = zElement::CreateIn<zTextElement>(*myBody->Get(), 1);
        (*myBody)->SetRootElement(theElement->GetElementID());
        SetContent(*theElement, theText);

        auto theDesign = std::make_unique<zBDItem>(zBookDesignID(60).GetzOID());
        auto theLayout = std::make_unique<zBDLayout>(1, 1);
        theLayout->AppendElement(Element(kTopViewer, 1));
        theLayout->AppendElement(Element(zVWPlainText::kViewerType, 2, theKeys));
        theDesign->AppendLayout(std::move(theLayout));
        const zOID theID = theDesign->GetzOID();
        auto* theItem = static_cast<zItem*>(zStorable::AddToStore(std::move(theDesign)));
        theItem->PostCreate();
        zHashTable::GetTable()->WriteBack(theID, kPrimaryIndex);
        myDesign.Lock(theID);
        myTop = std::make_unique<TopViewer>(*myWindow, *myDesign.GetPtrAs<zBDItem>()->GetFirstLayout(), myDocument);
        myTop->Build();
        return *myTop;
    }

    std::unique_ptr<cApplication> myApplication;
    std::unique_ptr<cView> myWindow;
    zOID myDocument;
    std::unique_ptr<OpenBody> myBody;
    zItemLocker myDesign;
    std::unique_ptr<TopViewer> myTop;
};

TEST_F(PlainTextViewerTest, ShowsTheBodysTextLaidOutInAScrolledPanorama)
{
    TopViewer& theTop = Show(kArticle, {});
    zVWPlainText* theText = theTop.Text();
    ASSERT_NE(theText, nullptr);
    EXPECT_NE(theText->GetScrollerPane(), nullptr) << "a vertical scroll bar by default";
    theTop.Update();
    EXPECT_TRUE(theText->IsFlag(zVWPlainText::Ready));
    EXPECT_TRUE(theText->IsFlag(zVWPlainText::Consistent));
    EXPECT_EQ(theText->GetCharacters(), kArticle);
    EXPECT_EQ(theText->GetParagraphs().size(), 3u);
    EXPECT_EQ(theText->GetParagraphStyling()->GetLeftMargin(), 9) << "margins default to a quarter tab";
    EXPECT_EQ(theText->GetFont()->GetFamilyId(), 1044);

    // Every paragraph broken: the long ones wrap into several lines within the width.
    theText->LayOutThrough(2);
    EXPECT_GT(theText->GetLineCount(), 3u);
    EXPECT_TRUE(theText->CheckConsistency());

    // A point on the third paragraph's first line hits it; the caret's scroll keeps it in view.
    zPosition thePosition;
    cPoint thePoint(20, theText->ParagraphTop(2) + 2);
    int32_t theX = 0;
    theText->PointToPosition(thePoint, thePosition, theX);
    EXPECT_EQ(thePosition.myParagraphIndex, 2u);
    EXPECT_EQ(NoticeCount(zVWPlainText::kConsistencyNotice), 0u);
    ASSERT_TRUE(cUiDriver::SavePicture(*myWindow, ::testing::TempDir() + "/plain_text_viewer.png"));
}

TEST_F(PlainTextViewerTest, DesignKeysDecideTheScrollBarsAndTheStyling)
{
    TopViewer& theTop = Show("abc\r", {{kHAS_VSCROLL, 0u}, {kMARGINLEFT, 20u}, {kFONTFAMILY, 1u}});
    zVWPlainText* theText = theTop.Text();
    ASSERT_NE(theText, nullptr);
    EXPECT_EQ(theText->GetScrollerPane(), nullptr);
    EXPECT_TRUE(theText->IsFlag(zVWPlainText::SnapsToHeight));
    EXPECT_EQ(theText->GetParagraphStyling()->GetLeftMargin(), 20);
    theTop.Update();
    EXPECT_EQ(theText->GetFont()->GetFamilyId(), 1044) << "family 1 stands for the default";
    EXPECT_EQ(theText->GetOwnPane()->GetBounds().GetHeight(), theText->GetDocumentHeight() + 1)
        << "the height follows the text";
}

TEST_F(PlainTextViewerTest, AnEmptyTextGetsAClosingMarkOnlyWhenEditable)
{
    TopViewer& theTop = Show("", {{kISEDITABLE, 1u}});
    theTop.Update();
    zVWPlainText* theText = theTop.Text();
    ASSERT_NE(theText, nullptr);
    EXPECT_EQ(theText->GetCharacters(), "\r");
    EXPECT_TRUE(theText->IsFlag(zVWPlainText::AppendedMark));
    EXPECT_TRUE(theText->IsChanged());
    EXPECT_TRUE(theText->IsFlag(zVWPlainText::Consistent));
}

TEST_F(PlainTextViewerTest, AnEmptyReadOnlyTextIsConsistent)
{
    TopViewer& theTop = Show("", {});
    theTop.Update();
    zVWPlainText* theText = theTop.Text();
    ASSERT_NE(theText, nullptr);
    EXPECT_EQ(theText->GetCharacters(), "");
    EXPECT_TRUE(theText->IsFlag(zVWPlainText::Consistent));
    EXPECT_EQ(NoticeCount(zVWPlainText::kConsistencyNotice), 0u);
}

TEST_F(PlainTextViewerTest, AnAggregateWithoutATextIsADamagedBodyThatFailsEveryCheck)
{
    TopViewer& theTop = Show("abc\r", {{kELEMENTID, 5u}});
    ASSERT_NE(zElement::CreateIn<zAggregateElement>(*myBody->Get(), 5), nullptr);
    theTop.Update();
    zVWPlainText* theText = theTop.Text();
    ASSERT_NE(theText, nullptr);
    EXPECT_FALSE(theText->IsFlag(zVWPlainText::Consistent));
    EXPECT_FALSE(theText->IsFlag(zVWPlainText::Ready)) << "the update stops after loading";
    EXPECT_FALSE(theText->IsChanged()) << "nothing was made in the body";
    const uint16_t theNotices = NoticeCount(zVWPlainText::kConsistencyNotice);
    EXPECT_GE(theNotices, 1u);
    EXPECT_FALSE(theText->CheckConsistency());
    EXPECT_EQ(NoticeCount(zVWPlainText::kConsistencyNotice), theNotices + 1) << "the notice again at every check";
}

TEST_F(PlainTextViewerTest, AnElementIdNamingNothingGetsANewTextElement)
{
    // Element 1 is the text; id 7 names nothing, so a text element is made for it.
    TopViewer& theTop = Show("abc\r", {{kELEMENTID, 7u}});
    theTop.Update();
    zVWPlainText* theText = theTop.Text();
    ASSERT_NE(theText, nullptr);
    EXPECT_NE((*myBody)->FindElementOfType(7, zTextElement::kClassID), nullptr);
    EXPECT_TRUE(theText->IsChanged());
}

}   // namespace
