// Named styles in a body from the service, the real client against the real local service: an
// article seeded with a named style run and a section opens in its design, its text laid out and
// painted in the design's named styles, and shows them again from the store after a restart.

#include "itemviewers/color_table.h"
#include "items/item_surrogate.h"
#include "platform/ui/mdi_frame.h"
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
constexpr uint8_t kDeepRed = 11;   // kOVDeepRed

// Paragraph 0 is plain, 1 holds the run of style 300, 2 is the section of style 301, 3 plain.
const std::map<std::string, std::string> kFeatureTree{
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
     "Title: Storm Chasers\nDesign: 37\n\n"
     "Plain words first.\n\n"
     "They saw [[style:300|three tornadoes]] before dark.\n\n"
     "[[section:301]]\n"
     "Never chase alone.\n"
     "[[section:end]]\n\n"
     "After.\n"},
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

    zOID myArticle;
};

}   // namespace

TEST_F(NamedStylesEndToEndTest, AnArticleWithANamedStyleRunAndASectionShowsThemAndStillDoesAfterARestart)
{
    StartClient();
    {
        zVWTextAggregate& body = OpenBody();
        ExpectStylesShown(body);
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
