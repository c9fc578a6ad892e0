/*
 * Runs message boxes without a user: a template built in memory is installed in the program's
 * resource store, boxes are made from it by number, and the notice recorder supplies or notes
 * their answers. An answer can come from a queued reply, from a chore stepped while the box runs,
 * or from the focused button when nothing else replies. Button indexes follow the template's
 * positions, while Run returns the button's id.
 */
#include "platform/frame/message_box.h"

#include "platform/core/library_errors.h"
#include "platform/core/resource_store.h"
#include "platform/frame/chore_scheduler.h"
#include "tests/fixtures/frame/chore_driver.h"
#include "tests/fixtures/frame/notice_recorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A message-box template in its stored form, from a readable description.
struct ButtonText { uint16_t myPosition; uint16_t myId; const char* myLabel; };
// Lays out 64 bytes of title, 256 of text, the button count at 320 and from 322 on one 36-byte
// record per button; three buttons make 430 bytes. Ids are stored low byte first, so 13654
// (0x3556) becomes 0x56, 0x35. The zero fill ends the strings, which holds only while title, text
// and label stay shorter than 64, 256 and 32 bytes, as no length is checked here.
std::vector<uint8_t> TemplateBytes(const char* theTitle, const char* theText, std::vector<ButtonText> theButtons)
{
    std::vector<uint8_t> bytes(64 + 256 + 2 + 36 * theButtons.size(), 0);
    std::memcpy(bytes.data(), theTitle, std::strlen(theTitle));
    std::memcpy(bytes.data() + 64, theText, std::strlen(theText));
    bytes[320] = uint8_t(theButtons.size());
    uint8_t* at = bytes.data() + 322;
    for (const ButtonText& button : theButtons) {
        at[0] = uint8_t(button.myPosition);
        at[2] = uint8_t(button.myId & 0xFF);
        at[3] = uint8_t(button.myId >> 8);
        std::memcpy(at + 4, button.myLabel, std::strlen(button.myLabel));
        at += 36;
    }
    return bytes;
}

// The buttons are stored out of order on purpose: positions 2, 0, 1 must come out as Yes, No,
// Cancel.
const std::vector<uint8_t> kUpload = TemplateBytes(
    "Upload Changes", "Your changes to '%%1' go to %%2 at once.",
    {{2, 3, "Cancel"}, {0, 13654, "Yes"}, {1, 13652, "No"}});
// The entry points into kUpload's bytes, so kUpload has to be defined first and must not change
// afterwards.
const cResourceStore::Entry kTable[] = {
    {cResourceStore::MessageBoxTemplate, 7005, kUpload.data(), uint32_t(kUpload.size())},
};

// The table is in the store only for the length of each test, so what one test sees does not
// depend on another.
class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override { cResourceStore::Program().Install(kTable); }
    void TearDown() override { cResourceStore::Program().Uninstall(kTable); }

    cNoticeRecorder myBoxes;
    cChoreDriver myDriver;
};

TEST_F(MessageBoxTest, ATemplateGivesTitleTextAndButtonsInTheirPositions)
{
    cMessageBox box(nullptr, 7005);
    EXPECT_EQ(box.GetTitle(), "Upload Changes");
    ASSERT_EQ(box.GetButtonCount(), 3u);
    const std::pair<const char*, uint16_t> expected[] = {{"Yes", 13654}, {"No", 13652}, {"Cancel", 3}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(box.GetButton(i).myLabel, expected[i].first);
        EXPECT_EQ(box.GetButton(i).myId, expected[i].second);
    }
}

TEST_F(MessageBoxTest, ArgumentsGoInOncePerPass)
{
    cMessageBox box(nullptr, 7005);
    EXPECT_EQ(box.GetText(), "Your changes to '%%1' go to %%2 at once.");
    box.SetArgument(2, "the service");
    EXPECT_EQ(box.GetText(), "Your changes to '%%1' go to the service at once.");
    box.SetArgument(1, "Notes %%2");   // a marker inside a value is not replaced again
    EXPECT_EQ(box.GetText(), "Your changes to 'Notes %%2' go to the service at once.");
    // The new text uses the marker with a single percent sign, which is accepted too. Arguments
    // set earlier apply to it, and the %%2 inside argument 1 still stays although argument 2 has a
    // value.
    box.SetText("Minutes: %1");
    EXPECT_EQ(box.GetText(), "Minutes: Notes %%2");
}

TEST_F(MessageBoxTest, RunAnswersTheButtonPressedAfterARelabel)
{
    cMessageBox box(nullptr, 7005);
    box.SetButtonLabel(0, "Upload");
    // The callback is called while the box runs, so it can check the state in mid-run; 13652 is
    // then the answer.
    myBoxes.AnswerNextBox(13652, [](cMessageBox& theBox) {
        EXPECT_TRUE(theBox.IsRunning());
        EXPECT_EQ(theBox.GetButton(0).myLabel, "Upload");
    });
    EXPECT_EQ(box.Run(), 13652);
    EXPECT_FALSE(box.IsRunning());
    EXPECT_EQ(myBoxes.Last().myKind, cLogPresenter::Record::Kind::MessageBox);
    EXPECT_EQ(myBoxes.Last().myNumber, 7005);
    EXPECT_EQ(myBoxes.Last().myAnswer, 13652);
}

TEST_F(MessageBoxTest, AChoreCanAnswerARunningBox)
{
    // The surcharge confirmation's timer delivers 13654 while the box runs.
    class Answerer : public cChore {
    public:
        explicit Answerer(cMessageBox& theBox) : myBox(theBox) {}
        void DoStep(StepAnswer& theAnswer) override
        {
            // The first step only asks to be called again after 3000 hundredths of a second; the
            // second one answers the box and finishes.
            if (++mySteps == 1) {
                theAnswer.myAnswer = Wait;
                theAnswer.myDelay = 3000;   // half a minute
                return;
            }
            myBox.SetText("answered for you");
            myBox.HandleCommand(13654);
            theAnswer.myAnswer = Finished;
        }
        cMessageBox& myBox;
        int mySteps = 0;
    };
    cMessageBox box(nullptr, 7005);
    GetChoreScheduler().Schedule(std::make_unique<Answerer>(box));
    // Each modal step lets the driver run chores once and tells whether any ran, which is how the
    // scheduler gets its turn inside Run.
    myBoxes.SetModalStep([&] { return myDriver.RunUntilIdle(1) > 0; });
    EXPECT_EQ(box.Run(), 13654);
    // The focused button would answer 13654 as well, so the changed text and the 30000 ms on the
    // driver's clock are what show that the chore answered.
    EXPECT_EQ(myBoxes.Last().myText, "answered for you");
    EXPECT_GE(myDriver.GetNowMs(), 30000u);
}

TEST_F(MessageBoxTest, NothingToAnswerMeansTheFocusedButtonAnswers)
{
    cMessageBox box(nullptr, 7005);
    EXPECT_EQ(box.Run(), 13654);
    // Index 2 is Cancel in position order, whose id is 3.
    box.SetFocusButton(2);
    EXPECT_EQ(box.Run(), 3);
    box.SetFocusButton(7);   // no such button: the focus stays
    EXPECT_EQ(box.GetFocusButton(), 2u);
}

TEST_F(MessageBoxTest, ABoxWithoutTemplateHasOneOkButton)
{
    cMessageBox box(nullptr, "Test 12", "Folder %%1 has %%2 items.");
    box.SetArgument(1, "Inbox");
    box.SetArgument(2, "3");
    EXPECT_EQ(box.GetText(), "Folder Inbox has 3 items.");
    ASSERT_EQ(box.GetButtonCount(), 1u);
    EXPECT_EQ(box.GetButton(0).myLabel, "OK");
    EXPECT_EQ(box.Run(), cMessageBox::kOk);
}

TEST_F(MessageBoxTest, AMissingTemplateIsAResourceError)
{
    // The store holds only 7005, so the constructor itself must throw.
    EXPECT_THROW(cMessageBox(nullptr, 7006), xResourceNotFound);
}

TEST_F(MessageBoxTest, CommandsOutsideARunChangeNothing)
{
    cMessageBox box(nullptr, 7005);
    EXPECT_EQ(box.HandleCommand(3), 0);
    // An End before the run must not be remembered: otherwise the next Run would stop at once with
    // 3 instead of giving the focused button's 13654.
    box.End(3);
    EXPECT_FALSE(box.IsEnded());
    EXPECT_EQ(box.Run(), 13654);
}

} // namespace
