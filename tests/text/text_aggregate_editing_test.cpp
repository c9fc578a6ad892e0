// Editing an aggregate text as a user does: typing through the window layer, a word chosen with a
// double click, made bold from the Text menu, cut and pasted through the private clipboard, then
// checked in the model, in the picture and after the store is reopened.

#include "text/text_aggregate_viewer.h"

#include "documents/clipboard_formats.h"
#include "platform/ui/win_constants.h"
#include "platform/ui/window_message.h"
#include "tests/fixtures/ui/ui_driver.h"
#include "tests/text/text_viewer_fixture.h"
#include "text/run.h"
#include "text/style_commands.h"
#include "text/styled_paragraph.h"
#include "text/text_panorama.h"

#include <QImage>

#include <filesystem>

namespace {

constexpr uint16_t kISEDITABLE = 280;

class TextAggregateEditing : public TextViewerTest {
protected:
    void SetUp() override
    {
        TextViewerTest::SetUp();
        RegisterProgramClipboardFormats();
    }
    zVWTextAggregate& Edit()
    {
        TextTopViewer& theTop = Show(zVWTextAggregate::kViewerType, "", {{kISEDITABLE, 1u}});
        theTop.Update();
        zVWTextAggregate* theText = theTop.Viewer<zVWTextAggregate>();
        EXPECT_NE(theText, nullptr);
        zTextPanorama& thePanorama = *theText->GetTextPanorama();
        thePanorama.TakeFocus();
        // The offscreen desktop activates no window: the panorama gets the notice a focused
        // pane of an active window gets.
        if (!thePanorama.GetCaret())
            thePanorama.OnActivated();
        return *theText;
    }
    void Key(uint16_t theKey) { cUiDriver::SendKey(*myWindow, theKey); }
    void Type(std::string_view theText) { cUiDriver::TypeText(*myWindow, theText); }

    static cPoint PointOf(zVWTextAggregate& theText, uint32_t theOffset)
    {
        zPosition thePosition;
        theText.OffsetToPosition(theOffset, thePosition, true);
        cPoint thePoint;
        theText.PositionToPoint(thePosition, thePoint);
        return cPoint(thePoint.GetX() + 1, thePoint.GetY() + 2);
    }
    static void Mouse(zVWTextAggregate& theText, uint16_t theMessage, const cPoint& theDocumentPoint, uint16_t theFlags = 0)
    {
        zTextPanorama& thePanorama = *theText.GetTextPanorama();
        const cPoint theClient = thePanorama.LogicalToClient(theDocumentPoint);
        const intptr_t theLParam = (intptr_t(uint16_t(theClient.GetY())) << 16) | uint16_t(theClient.GetX());
        thePanorama.HandleMessage(theMessage, theFlags, theLParam, 0);
    }
    // The style bits of the character at theOffset: of the run that ends after it.
    static uint8_t StyleAt(const zVWTextAggregate& theText, uint32_t theOffset)
    {
        zPosition thePosition;
        theText.OffsetToPosition(theOffset, thePosition, true);
        const zTextStyling* theStyling = theText.GetTextStylingAt(size_t(thePosition.myParagraphIndex),
                                                                  uint16_t(thePosition.myOffsetInParagraph + 1));
        return theStyling ? theStyling->GetStyleBits() : 0xFF;
    }
    // The dark pixels of the panorama's picture between two offsets of one line.
    int InkBetween(zVWTextAggregate& theText, uint32_t theFrom, uint32_t theTo)
    {
        zTextPanorama& thePanorama = *theText.GetTextPanorama();
        thePanorama.InvalidateAll(true);
        thePanorama.Update();
        const std::filesystem::path thePath = std::filesystem::path(::testing::TempDir()) / "aggregate_edited.png";
        EXPECT_TRUE(cUiDriver::SavePicture(thePanorama, thePath));
        const QImage thePicture(QString::fromStdString(thePath.string()));
        zPosition theStart;
        theText.OffsetToPosition(theFrom, theStart, true);
        const zLine* theLine = theText.LineAt(size_t(theStart.myLineIndex));
        const cPoint theLeft = thePanorama.LogicalToClient(PointOf(theText, theFrom));
        const cPoint theRight = thePanorama.LogicalToClient(PointOf(theText, theTo));
        int theInk = 0;
        for (int32_t theY = theLeft.GetY() - 2; theY < theLeft.GetY() - 2 + (theLine ? theLine->myHeight : 12); ++theY)
            for (int32_t theX = theLeft.GetX() - 1; theX < theRight.GetX() - 1; ++theX)
                if (thePicture.valid(theX, theY) && qGray(thePicture.pixel(theX, theY)) < 128)
                    ++theInk;
        return theInk;
    }
};

TEST_F(TextAggregateEditing, AUserMakesAWordBoldAndMovesItToTheNextParagraph)
{
    zVWTextAggregate& theText = Edit();
    Type("Members may borrow three volumes.");
    Key(VK_RETURN);
    Type("Notes stay with the article.");
    Mouse(theText, WM_LBUTTONDBLCLK, PointOf(theText, 14));
    ASSERT_EQ(Ends(theText), std::make_pair(12u, 18u)) << "\"borrow\"";

    // Bold from the Text menu, then cut from the Edit menu.
    ASSERT_EQ(theText.HandleCommand(zStyleCommands::ID_CMD_BOLD, nullptr, 1), 1);
    EXPECT_EQ(StyleAt(theText, 12), zTextStyling::Bold);
    EXPECT_EQ(StyleAt(theText, 11), 0);
    theText.HandleCommand(zVWPlainText::ID_CMD_CUT, nullptr, 1);
    const std::string theCut = "Members may  three volumes.\rNotes stay with the article.\r";
    ASSERT_EQ(theText.GetCharacters(), theCut);
    EXPECT_TRUE(IsProgramClipboardFormatAvailable(kTAGClipboardFormat));

    // A click before "with", and paste: the word comes back bold, the text around it plain.
    const auto theTarget = uint32_t(theCut.find("with"));
    Mouse(theText, WM_LBUTTONDOWN, PointOf(theText, theTarget), MK_LBUTTON);
    Mouse(theText, WM_LBUTTONUP, PointOf(theText, theTarget));
    ASSERT_EQ(Ends(theText), std::make_pair(theTarget, theTarget));
    theText.HandleCommand(zVWPlainText::ID_CMD_PASTE, nullptr, 1);
    Type(" ");
    const std::string theMoved = "Members may  three volumes.\rNotes stay borrow with the article.\r";
    ASSERT_EQ(theText.GetCharacters(), theMoved);
    const auto theWord = uint32_t(theMoved.find("borrow"));
    for (uint32_t theAt = theWord; theAt < theWord + 6; ++theAt)
        EXPECT_EQ(StyleAt(theText, theAt), zTextStyling::Bold) << theAt;
    EXPECT_EQ(StyleAt(theText, theWord - 1), 0);
    EXPECT_EQ(StyleAt(theText, theWord + 6), zTextStyling::Bold) << "the space typed after it goes on in its styling";
    EXPECT_EQ(StyleAt(theText, theWord + 7), 0);
    EXPECT_EQ(StyleAt(theText, 12), 0);
    EXPECT_TRUE(theText.CheckConsistency());
    EXPECT_EQ(NoticeCount(zVWTextAggregate::kPasteNotice), 0u);

    // The picture: the word has more ink bold than once it is plain again.
    const int theBoldInk = InkBetween(theText, theWord, theWord + 6);
    EXPECT_GT(theBoldInk, 0);
    theText.ApplyTextStylingToRange(zTextStyling(0, nullptr, zTextStyling::Bold), zTextStyling::Toggle, theWord,
                                    theWord + 6);
    EXPECT_GT(theBoldInk, InkBetween(theText, theWord, theWord + 6));
    theText.ApplyTextStylingToRange(zTextStyling(0, nullptr, zTextStyling::Bold), zTextStyling::Toggle, theWord,
                                    theWord + 6);

    // Saved and read back from the reopened store.
    SaveAndRebuild();
    myTop->Update();
    zVWTextAggregate& theAgain = *myTop->Viewer<zVWTextAggregate>();
    EXPECT_EQ(theAgain.GetCharacters(), theMoved);
    EXPECT_TRUE(theAgain.IsFlag(zVWPlainText::Consistent));
    EXPECT_EQ(StyleAt(theAgain, theWord), zTextStyling::Bold);
    EXPECT_EQ(StyleAt(theAgain, theWord - 1), 0);
}

}   // namespace
