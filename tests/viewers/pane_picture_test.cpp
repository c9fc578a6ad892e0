// A picture of a small layout with each kind of viewer pane, looked at as a user would: every text
// shows inside its own pane, nothing is cut off at a pane's or the window's edge, no two panes
// overlap, and nothing is drawn where no pane is. Not pixel-exact: the checks look for ink.
#include "viewers/bitmap_pane.h"
#include "viewers/bolt.h"
#include "viewers/link_pane.h"
#include "viewers/name_pane.h"
#include "viewers/value_pane.h"
#include "viewers/viewer_push_button.h"

#include "platform/ui/bitmap.h"
#include "platform/ui/font.h"
#include "tests/fixtures/ui/pane_test_window.h"
#include "tests/viewers/pane_fixture.h"
#include "tests/viewers/test_link.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr uint16_t kYPOS = 300, kNAMEPOS = 285, NTOR_RIGHT = 743;

// Dark enough to be the ink of text (the text colour is black on white here).
bool IsInk(uint32_t thePixel)
{
    return ((thePixel >> 16) & 0xFF) < 0x80 && ((thePixel >> 8) & 0xFF) < 0x80 && (thePixel & 0xFF) < 0x80;
}

bool HasInk(const cUiDriver::Picture& thePicture, const cRect& theArea)
{
    for (int32_t y = theArea.GetTop(); y < theArea.GetBottom(); ++y)
        for (int32_t x = theArea.GetLeft(); x < theArea.GetRight(); ++x)
            if (IsInk(thePicture.At(x, y)))
                return true;
    return false;
}

struct Shown {
    std::string myName;
    cRect myRect;                 // in the window
    std::string myText;           // empty: no text to find
    cRect myTextArea;             // where the text must show, in the window
};

class PanePictureTest : public PaneViewerTest {};

}   // namespace

TEST_F(PanePictureTest, EachPaneKindShowsItsTextInsideItsOwnPlace)
{
    const zOID target = StoreItem("Annual report");
    auto& link = static_cast<TestLink&>(ShowLeaf({{kZOIDPROP, target}, {kTITLE, std::string("Annual report")},
                                                  {kNAMEPOS, uint32_t(NTOR_RIGHT)}, {kXPOS, 10u}, {kYPOS, 120u}},
                                                 {}, kTestLink));
    link.Update();
    myTop->LayOut();
    cPane& top = TopPane();

    auto* name = new zNamePane(&top, cRect(10, 10, 100, 34), 1, link);
    name->SetText("Title:");
    auto* value = new zValuePane(&top, cRect(110, 10, 250, 34), 2, link);
    value->SetText("Annual report");
    auto* button = new zPushButton(&top, cRect(10, 46, 100, 74), "Open", 31002);
    auto* picture = new zBitmapPane(&top, link, PaneBox(110, 46, 40, 40));
    picture->SetBackground(RGB(255, 255, 255));
    picture->SetBitmap(cBitmap::FromResource(11370), 12, 12);
    auto* bolt = new zBolt(&top);
    bolt->SetBusy(1);
    bolt->Place();
    auto* border = new zBasicPane(&top, &link, PaneBox(160, 46, 80, 40));
    border->SetBackground(RGB(255, 255, 255));
    border->SetFrameWidth(1, 1);
    myDriver->RunUntilIdle();

    const zLinkPane& linkPane = *link.GetLinkPane();
    const cRect linkRect = linkPane.GetFrameRect();
    const cFont& font = link.GetFont(0, zVWLink::kLinkFontFamily, 11);
    const std::vector<Shown> shown = {
        {"name", name->GetRect(), "Title:", name->GetRect()},
        {"value", value->GetRect(), "Annual report", value->GetRect()},
        {"button", button->GetRect(), "Open", button->GetRect()},
        {"bitmap", picture->GetRect(), "", {}},
        {"bolt", bolt->GetRect(), "", {}},
        {"framed pane", border->GetRect(), "", {}},
        {"link", linkRect, "Annual report",
         cRect(linkRect.GetLeft() + linkPane.GetTextX(), linkRect.GetTop(), linkRect.GetRight(), linkRect.GetBottom())},
    };

    const cRect window = top.GetClientRect();
    for (size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(shown[i].myName);
        const cRect& r = shown[i].myRect;
        EXPECT_FALSE(r.IsEmpty());
        EXPECT_TRUE(r.GetLeft() >= 0 && r.GetTop() >= 0 && r.GetRight() <= window.GetRight() &&
                    r.GetBottom() <= window.GetBottom())
            << "inside the window";
        for (size_t j = i + 1; j < shown.size(); ++j)
            EXPECT_FALSE(r.Intersects(shown[j].myRect)) << "overlaps " << shown[j].myName;
        if (!shown[i].myText.empty()) {
            EXPECT_LE(font.GetTextWidth(shown[i].myText), shown[i].myTextArea.GetWidth()) << "the text fits its place";
            EXPECT_LE(font.GetLineHeight(), r.GetHeight());
        }
    }

    const cUiDriver::Picture image = cUiDriver::TakePicture(top);
    cUiDriver::SavePicture(top, myHome / "pane_picture.png");
    if (const char* keep = std::getenv("ORVANE_KEEP_PICTURES"))
        cUiDriver::SavePicture(top, std::filesystem::path(keep) / "pane_picture.png");
    for (const Shown& s : shown) {
        SCOPED_TRACE(s.myName);
        if (!s.myText.empty()) {
            EXPECT_TRUE(HasInk(image, s.myTextArea)) << "its text shows";
        }
    }
    EXPECT_EQ(link.GetDisplayText().View(), "Annual report") << "the name is shown whole";
    // Where no pane is, the window is bare.
    for (int32_t y = 0; y < image.myHeight; y += 2)
        for (int32_t x = 0; x < image.myWidth; x += 2) {
            bool isCovered = false;
            for (const Shown& s : shown)
                isCovered = isCovered || s.myRect.Contains(cPoint(x, y));
            if (!isCovered && IsInk(image.At(x, y)))
                ADD_FAILURE() << "ink outside every pane at " << x << ", " << y;
        }
}
