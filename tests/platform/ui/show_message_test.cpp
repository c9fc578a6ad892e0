/*
 * Checks how a message box style becomes buttons and an answer. ShowMessage normally opens a box
 * and returns once it is answered, so the driver has to be given its answer before the call. An
 * installed presenter takes the place of the box, and without an application the default button is
 * the answer.
 */
#include "platform/ui/show_message.h"

#include "platform/ui/dialog_box.h"
#include "tests/fixtures/ui/ui_test.h"

#include <string>

namespace {

class ShowMessageTest : public cUiTest {};

TEST_F(ShowMessageTest, StyleGivesTheButtonsAndTheDefault)
{
    struct Case {
        uint16_t myStyle;
        std::vector<int> myIds;
        int myDefault;
    };
    // The icon bits must not affect the buttons: MB_ICONSTOP alone has no button bits, which is
    // the value of MB_OK. With MB_YESNOCANCEL, MB_DEFBUTTON3 picks the third id, IDCANCEL.
    const Case kCases[] = {
        {MB_OK, {IDOK}, IDOK},
        {MB_OKCANCEL, {IDOK, IDCANCEL}, IDOK},
        {MB_YESNO | MB_ICONQUESTION, {IDYES, IDNO}, IDYES},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, {IDYES, IDNO, IDCANCEL}, IDCANCEL},
        {MB_YESNO | MB_DEFBUTTON3, {IDYES, IDNO}, IDYES},   // no third button: the first
        {MB_ICONSTOP, {IDOK}, IDOK},
    };
    for (const Case& theCase : kCases) {
        SCOPED_TRACE(theCase.myStyle);
        cMessageBoxButtons theButtons = GetMessageBoxButtons(theCase.myStyle);
        // myIds is a fixed array of which the first myCount entries count, so the comparison stops
        // there.
        EXPECT_EQ(std::vector<int>(theButtons.myIds, theButtons.myIds + theButtons.myCount), theCase.myIds);
        EXPECT_EQ(theButtons.myDefault, theCase.myDefault);
    }
}

TEST_F(ShowMessageTest, AnswersTheIdOfTheButtonPressed)
{
    Driver().AnswerNextMessageBox(IDYES);
    // 0x24 is MB_YESNO (4) with MB_ICONQUESTION (0x20).
    EXPECT_EQ(ShowMessage("A file called \"a.txt\" already\nexists in this location.", "File Already Exists", 0x24), IDYES);
    ASSERT_EQ(Driver().GetSeen().size(), 1u);
    EXPECT_EQ(Driver().GetSeen()[0].myTitle, "File Already Exists");
    EXPECT_EQ(Driver().GetSeen()[0].myText, "A file called \"a.txt\" already\nexists in this location.");
    Driver().AnswerNextMessageBox(IDNO);
    EXPECT_EQ(MessageBox("Delete?", "Warning!", MB_YESNO), IDNO);
}

TEST_F(ShowMessageTest, EscapeIsCancelOrTheOnlyOkAndNothingInAYesNoBox)
{
    Driver().AnswerNextDialog([](cDialogBox& d) { cUiDriver::SendKey(d, VK_ESCAPE); });
    EXPECT_EQ(ShowMessage("text", "Error!", MB_OKCANCEL), IDCANCEL);
    Driver().AnswerNextDialog([](cDialogBox& d) { cUiDriver::SendKey(d, VK_ESCAPE); });
    EXPECT_EQ(ShowMessage("text", "Warning!", MB_OK), IDOK);
    // A Yes/No box has no cancel for Escape to choose, so it must stay open. Return then ends it
    // with the second button, IDNO; without that key the call would go on waiting.
    Driver().AnswerNextDialog([](cDialogBox& d) {
        cUiDriver::SendKey(d, VK_ESCAPE);
        EXPECT_FALSE(d.IsEnded());
        cUiDriver::SendKey(d, VK_RETURN);   // the default button
    });
    EXPECT_EQ(ShowMessage("text", "Question", MB_YESNO | MB_DEFBUTTON2), IDNO);
}

TEST_F(ShowMessageTest, InstalledPresenterAnswersInsteadOfABox)
{
    std::string theSeen;
    SetMessagePresenter([&](std::string_view theText, std::string_view theCaption, uint16_t) {
        theSeen = std::string(theCaption) + ": " + std::string(theText);
        return IDNO;
    });
    EXPECT_EQ(ShowMessage("No GetAccessor for attribute: 46", "Data Errors", MB_YESNO), IDNO);
    // An empty function takes the presenter out again. It holds a reference to the local theSeen,
    // so it must not outlive this test.
    SetMessagePresenter({});
    EXPECT_EQ(theSeen, "Data Errors: No GetAccessor for attribute: 46");
    EXPECT_TRUE(Driver().GetSeen().empty());
}

// Uses TEST rather than the fixture, so no application is set up and no box can be run.
TEST(ShowMessageWithoutApplicationTest, AnswersTheDefaultButton)
{
    EXPECT_EQ(ShowMessage("text", "caption", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(ShowMessage("text", "caption", MB_OK), IDOK);
}

}   // namespace
