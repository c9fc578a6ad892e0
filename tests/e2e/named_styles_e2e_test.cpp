// Named styles in a body from the service, the real client against the real local service: an
// article seeded with a named style run and a section opens in its design, its text laid out and
// painted in the design's named styles, and shows them again from the store after a restart.
// A style that only its section's design has (its product's, by the section table) shows once the
// table is in the store: the Test menu's store creation brings it and keeps it updated.
// An article already in the store fetches its section's design at the next open after the table came.

#include "bookdesign/section_table.h"
#include "itemviewers/color_table.h"
#include "items/item_surrogate.h"
#include "platform/ui/mdi_frame.h"
#include "platform/ui/win_constants.h"
#include "shell/user.h"
#include "testharness/scratch_store.h"
#include "testharness/store_creation_test.h"
#include "tests/e2e/e2e_fixture.h"
#include "tests/fixtures/ui/ui_driver.h"
#include "text/paragraph_styling.h"
#include "text/run.h"
#include "text/styled_paragraph.h"
#include "text/text_aggregate_viewer.h"
#include "text/text_panorama.h"
#include "text/text_styling.h"
#include "viewers/inspector_director.h"
#include "viewers/view_init.h"
#include "viewers/viewer_window.h"

#include <algorithm>
#include <string>

namespace {

constexpr int32_t kFeatureDesign = 37;
constexpr uint8_t kBold = 1, kItalic = 2;
constexpr uint16_t kCentred = 2;
constexpr uint8_t kDeepRed = 11;    // kOVDeepRed
constexpr uint8_t kDeepBlue = 33;   // kOVDeepBlue
constexpr uint8_t kUnderline = 4;

// Paragraph 0 is plain, 1 holds the run of style 300, 2 is the section of style 301, 3 is plain
// with a run of style 302, which design 37 lacks and the article's section's design 38 has.
const std::map<std::string, std::string> kFeatureTree{
    {"products.txt", "Product: Orvane Features, 6, 37\n"},
    {"sections.txt", "Section: Orvane Features, 38\n"},
    {"designs/38-features-section.bdl",
     "Title: Orvane Features Section\n\n"
     "style Quote = 302 { FONTSIZE = 16; FONTSTYLE = UNDERLINE; FORGROUNDCOLOR = kOVDeepBlue }\n"
     "layout 1 { VWARTICLE { RECTANGLE = (21, 40, 621, 378); TITLE = @TITLE } }\n"},
    {"top/folder.txt", "Id: SUPERFOLDER\nTitle: Orvane Central\n"},
    {"top/10-news/folder.txt", "Title: News\n"},
    {"designs/37-feature.bdl",
     "Title: Orvane Feature\n\n"
     "style Emphasis = 300 { FONTSIZE = 14; FONTSTYLE = BOLD; FORGROUNDCOLOR = kOVDeepRed }\n"
     "style Sidebar = 301 { FONTSTYLE = ITALIC; JUSTIFICATION = CENTERJUST; MARGINLEFT = 40; MARGINRIGHT = 40 }\n"
     "layout 1 {\n"
     "  VWARTICLE {\n"
     "    RECTANGLE = (21, 40, 621, 378); TITLE = @TITLE\n"
     "    VWTEXTAGGREGATE { XPOS = 0; YPOS = 0; WIDTH = 560; HEIGHT = 220; ELEMENTNAME = \"body\"; ISEDITABLE = FALSE }\n"
     "  }\n"
     "}\n"},
    {"top/10-news/10-chasers.article",
     "Title: Storm Chasers\nDesign: 37\nProduct: Orvane Features\n\n"
     "Plain words first.\n\n"
     "They saw [[style:300|three tornadoes]] before dark.\n\n"
     "[[section:301]]\n"
     "Never chase alone.\n"
     "[[section:end]]\n\n"
     "After [[style:302|the storm]].\n"},
};

class NamedStylesEndToEndTest : public EndToEndTest {
protected:
    void SetUp() override
    {
        EndToEndTest::SetUp();
        myArticle = Seed(kFeatureTree).at("top/10-news/10-chasers.article");
        StartService();
    }

    // Opens the article as a link to it does and answers its body once laid out.
    zVWTextAggregate& OpenBody()
    {
        {
            zItemLocker locker(myArticle.IsInStore() ? myArticle : zItemSurrogate::EnsureForItem(myArticle));
            EXPECT_NE(locker.GetPtrAs<zItem>(), nullptr);
            locker.GetPtrAs<zItem>()->Open(-1, -1, kFeatureDesign, 1);
        }
        zVWItem* top = nullptr;
        EXPECT_TRUE(Eventually([&] {
            zInspectorDirector* director = zInspectorDirector::FindForItem(myArticle);
            top = director ? dynamic_cast<zVWItem*>(director->GetViewer(0)) : nullptr;
            return top && top->IsState(zVWView::VW_LAID_OUT_STATE);
        })) << Notices() << myService.ReadLog();
        EXPECT_TRUE(myDriver->RunUntilIdle());
        zVWTextAggregate* body = nullptr;
        top->ForEachViewer([&](zVWView& theViewer) {
            if (auto* text = dynamic_cast<zVWTextAggregate*>(&theViewer))
                body = text;
            return 0;
        });
        EXPECT_NE(body, nullptr);
        return *body;
    }

    static zStyledParagraph& Paragraph(zVWTextAggregate& theBody, size_t theIndex)
    {
        return static_cast<zStyledParagraph&>(*theBody.ParagraphAt(theIndex));
    }
    static zTextStyling& TextStylingAt(zVWTextAggregate& theBody, size_t theParagraph, uint16_t theOffset)
    {
        zStyledParagraph& paragraph = Paragraph(theBody, theParagraph);
        return *paragraph.GetRun(paragraph.RunIndexAt(theOffset, true))->GetTextStyling();
    }

    // Pixels of the text's picture drawn in the colour table's colour theNumber, which only the run
    // of style 300 has.
    static size_t PixelsOfColour(zVWTextAggregate& theBody, uint8_t theNumber)
    {
        const auto colour = uint32_t(zViewInit::GetColorTable()->GetColor(theNumber));   // 0x00BBGGRR
        const uint32_t wanted = ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
        const cUiDriver::Picture picture = cUiDriver::TakePicture(*theBody.GetTextPanorama());
        return size_t(std::count(picture.myPixels.begin(), picture.myPixels.end(), wanted));
    }

    // What a reader sees of the styles, from the stylings the text took and its layout.
    void ExpectStylesShown(zVWTextAggregate& theBody)
    {
        ASSERT_EQ(theBody.GetParagraphs().size(), 4u) << theBody.GetCharacters();
        // The run: "three tornadoes" (offset 9) in style 300, the words around it in the text's own.
        const zTextStyling& run = TextStylingAt(theBody, 1, 12);
        EXPECT_EQ(run.GetStyleId(), 300);
        EXPECT_EQ(run.GetSize(), 14);
        EXPECT_EQ(run.GetStyleBits(), kBold) << "FONTSTYLE = BOLD";
        EXPECT_EQ(TextStylingAt(theBody, 1, 2).GetStyleId(), 0);
        EXPECT_FALSE(TextStylingAt(theBody, 1, 2).HasStyle(kBold));
        const size_t plainLine = theBody.FirstLineOf(0), runLine = theBody.FirstLineOf(1);
        EXPECT_GT(theBody.GetLineHeight(runLine), theBody.GetLineHeight(plainLine)) << "the larger size raises its line";
        EXPECT_EQ(run.GetColor(), kDeepRed);
        EXPECT_GT(PixelsOfColour(theBody, kDeepRed), 0u) << "drawn in the style's colour";

        // The section: its paragraph in style 301, centred inside its margins; the others are not.
        zParagraphStyling& section = *Paragraph(theBody, 2).GetParagraphStyling();
        EXPECT_EQ(section.GetStyleId(), 301);
        EXPECT_EQ(section.GetAlignment(), kCentred);
        EXPECT_EQ(TextStylingAt(theBody, 2, 1).GetStyleId(), 301);
        EXPECT_EQ(TextStylingAt(theBody, 2, 1).GetStyleBits(), kItalic) << "FONTSTYLE = ITALIC";
        EXPECT_EQ(Paragraph(theBody, 3).GetParagraphStyling()->GetStyleId(), 0);
        const int32_t sectionX = theBody.LineX(theBody.FirstLineOf(2)), afterX = theBody.LineX(theBody.FirstLineOf(3));
        EXPECT_GT(sectionX, afterX + 40) << "centred within its margins";
    }

    // The run of style 302 in paragraph 3 ("After the storm."), and whether it takes the look of
    // the section's design.
    void ExpectSectionStyle(zVWTextAggregate& theBody, bool theIsShown)
    {
        ASSERT_EQ(theBody.GetParagraphs().size(), 4u) << theBody.GetCharacters();
        const zTextStyling& run = TextStylingAt(theBody, 3, 8);
        EXPECT_EQ(run.GetStyleId(), 302);
        EXPECT_EQ(TextStylingAt(theBody, 3, 1).GetStyleId(), 0);
        if (!theIsShown) {
            EXPECT_EQ(PixelsOfColour(theBody, kDeepBlue), 0u) << "no design of the article has style 302";
            return;
        }
        EXPECT_EQ(run.GetSize(), 16);
        EXPECT_EQ(run.GetStyleBits(), kUnderline) << "FONTSTYLE = UNDERLINE";
        EXPECT_EQ(run.GetColor(), kDeepBlue);
        EXPECT_GT(theBody.GetLineHeight(theBody.FirstLineOf(3)), theBody.GetLineHeight(theBody.FirstLineOf(0)));
        EXPECT_GT(PixelsOfColour(theBody, kDeepBlue), 0u) << "drawn in the section style's colour";
    }

    void CloseArticle()
    {
        EXPECT_TRUE(zInspectorDirector::FindForItem(myArticle)->CloseAll(true, 0));
        EXPECT_TRUE(myDriver->RunUntilIdle());
    }

    static zOID ProductOf(const zOID& theItem)
    {
        zItemLocker locker(theItem);
        auto* item = locker.GetPtrAs<zItem>();
        return item ? item->GetProduct() : zOID();
    }

    std::string Boxes() const
    {
        std::string theText;
        for (const cUiDriver::Seen& theSeen : myDriver->GetSeen())
            theText += theSeen.myTitle.Std() + ": " + theSeen.myText.Std() + "\n";
        return theText;
    }

    zOID myArticle;
};

}   // namespace

TEST_F(NamedStylesEndToEndTest, AnArticleWithANamedStyleRunAndASectionShowsThemAndStillDoesAfterARestart)
{
    StartClient();
    {
        zVWTextAggregate& body = OpenBody();
        ExpectStylesShown(body);
        // A normal start brings no section table into the store: the section's style stays plain.
        EXPECT_FALSE(zSectionTable::kSourcezOID.IsInStore());
        ExpectSectionStyle(body, false);
        zViewerWindow* window = zInspectorDirector::FindForItem(myArticle)->GetViewerWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(cUiDriver::SavePicture(*window, myHome.GetPath() / "named-styles.png"));
        EXPECT_TRUE(zInspectorDirector::FindForItem(myArticle)->CloseAll(true, 0));
        EXPECT_TRUE(myDriver->RunUntilIdle());
    }

    // Off line after a restart: the article and its design come from the store.
    StopClient();
    StartClient(false);
    ASSERT_TRUE(myArticle.IsInStore(kSecondaryIndex));
    ExpectStylesShown(OpenBody());
    EXPECT_TRUE(zInspectorDirector::FindForItem(myArticle)->CloseAll(true, 0));
    EXPECT_TRUE(myDriver->RunUntilIdle());
}

// The table comes only with the Test menu's store creation, which works on the scratch store: a
// restart opens the user's store again, so the check off line is made in the same run.
TEST_F(NamedStylesEndToEndTest, AStyleOfTheSectionsDesignShowsOnceTheStoreCreationRunBroughtTheSectionTable)
{
    myMoreProfile = "[KESDBG]\nTMENU=1\n";
    StartClient(false);
    if (auto* user = dynamic_cast<zUser*>(GetAppUser()))
        user->SetPassword("orvane");
    // Items this tree lacks (the channel changer, ...) are told in error boxes; the run goes on.
    AnswerEveryBox();
    ASSERT_TRUE(ChooseFromTestMenu(zzStoreCreationTest::kCreateStore));
    // The run connects first. The step number is the program's: the table in the store tells this
    // run's end from an earlier one's.
    ASSERT_TRUE(Eventually([&] {
        return IsConnected() && zSectionTable::kSourcezOID.IsInStore()
               && zzStoreCreationTest::GetStep() > zzStoreCreationTest::kLastStep;
    })) << Boxes() << Notices();
    EXPECT_TRUE(zzScratchStore::IsOpen());
    // The table is kept updated from the home folder; its retrieve task brings its document.
    const std::vector<zOID> home = ChildrenOf(kTopzOID);
    EXPECT_NE(std::find(home.begin(), home.end(), zSectionTable::kSourcezOID), home.end());
    {
        zItemLocker table(zSectionTable::kSourcezOID);
        ASSERT_NE(table.GetPtrAs<zItem>(), nullptr) << Boxes();
        EXPECT_TRUE(table.GetPtrAs<zItem>()->IsSubscribed());
    }
    ASSERT_TRUE(Eventually([&] { return IsTaskListWorkedOff() && !ChildrenOf(zSectionTable::kSourcezOID).empty()
                                        && ChildrenOf(zSectionTable::kSourcezOID).front().IsInStore(kSecondaryIndex); }))
        << Boxes() << Notices() << myService.ReadLog();

    // The article, its design and its section's design come from the service as it opens.
    ASSERT_FALSE(zBookDesignID(int32_t(38)).GetzOID().IsInStore());
    {
        zVWTextAggregate& body = OpenBody();
        ExpectStylesShown(body);
        ExpectSectionStyle(body, true);
        CloseArticle();
    }
    EXPECT_TRUE(zBookDesignID(int32_t(38)).GetzOID().IsInStore());

    // Off line the article, both designs and the table come from the store.
    myApp->Disconnect();
    ASSERT_TRUE(Eventually([&] { return !IsConnected() && !myApp->GetConnection(); })) << Notices();
    {
        zVWTextAggregate& body = OpenBody();
        ExpectStylesShown(body);
        ExpectSectionStyle(body, true);
        CloseArticle();
    }
}

// An article and its design already in the store when the section table arrives later: the next
// open fetches the section's design, with no question of its own, and shows its named style. A
// fetch of it that fails still opens the article, in its own design, and the next open asks again.
TEST_F(NamedStylesEndToEndTest, AnArticleInTheStoreBeforeTheSectionTableFetchesItsSectionsDesignAtTheNextOpen)
{
    myMoreProfile = "[KESDBG]\nTMENU=1\n";
    StartClient(false);
    if (auto* user = dynamic_cast<zUser*>(GetAppUser()))
        user->SetPassword("orvane");
    AnswerEveryBox();
    // Ctrl: the scratch store only, without the creation run and so without the table.
    ASSERT_TRUE(ChooseFromTestMenu(zzStoreCreationTest::kCreateStore, MK_CONTROL));
    ASSERT_TRUE(zzScratchStore::IsOpen());
    ASSERT_FALSE(myArticle.IsInStore());
    myCodes.clear();
    myApp->Connect("demo", "orvane", std::make_unique<cCodeRecorder>(myCodes));
    ASSERT_TRUE(EventuallyTold()) << myService.ReadLog();
    ASSERT_EQ(myCodes.front(), zzKesApp::ID_CMD_CONNECTED) << Notices() << myService.ReadLog();
    ASSERT_TRUE(Eventually(IsTaskListWorkedOff)) << myService.ReadLog();
    {
        zVWTextAggregate& body = OpenBody();
        ExpectStylesShown(body);
        ExpectSectionStyle(body, false);
        CloseArticle();
    }
    const zOID sectionDesign = zBookDesignID(int32_t(38)).GetzOID();
    ASSERT_FALSE(zSectionTable::kSourcezOID.IsInStore());

    ASSERT_TRUE(ChooseFromTestMenu(zzStoreCreationTest::kCreateStore));
    ASSERT_TRUE(Eventually([&] {
        return zSectionTable::kSourcezOID.IsInStore() && zzStoreCreationTest::GetStep() > zzStoreCreationTest::kLastStep
               && IsTaskListWorkedOff() && !ChildrenOf(zSectionTable::kSourcezOID).empty()
               && ChildrenOf(zSectionTable::kSourcezOID).front().IsInStore(kSecondaryIndex);
    })) << Boxes() << Notices() << myService.ReadLog();
    ASSERT_EQ(zSectionTable::Lookup(ProductOf(myArticle)), sectionDesign);
    ASSERT_FALSE(sectionDesign.IsInStore());

    // The service refuses the section's design once: the article opens all the same, plain.
    ASSERT_EQ(myService.Control("status 2054 14 once").back(), "ok");
    myRecorder->ClearRecords();
    {
        zVWTextAggregate& body = OpenBody();
        ExpectStylesShown(body);
        ExpectSectionStyle(body, false);
        CloseArticle();
    }
    EXPECT_FALSE(sectionDesign.IsInStore());
    EXPECT_EQ(myRecorder->GetCount(), 0u) << Notices();

    {
        zVWTextAggregate& body = OpenBody();
        ExpectStylesShown(body);
        ExpectSectionStyle(body, true);
        CloseArticle();
    }
    EXPECT_TRUE(sectionDesign.IsInStore());
}
