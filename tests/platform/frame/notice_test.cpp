/*
 * Checks that message codes have texts and that notices and the program's exception show them. Two
 * tests guard the texts: one goes through a fixed table of code ranges, the other scans the source
 * tree for literal codes, so a code added without a text fails here. The others build
 * cErrorMessage and xKesGeneral objects and read what the recorder noted: kind, number, title,
 * text and answer. The dialog form differs from the plain notice in that it shows nothing until
 * Run.
 */
#include "platform/frame/error_message.h"
#include "platform/frame/kes_general.h"
#include "platform/frame/notice_texts.h"

#include "resources/program_resources.h"
#include "tests/fixtures/frame/chore_driver.h"
#include "tests/fixtures/frame/notice_recorder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The codes the program's parts name, as ranges.
const std::pair<uint16_t, uint16_t> kNamedCodes[] = {
    // notices and the program's exceptions
    {13034, 13034}, {13041, 13041}, {13117, 13117}, {13124, 13125}, {13136, 13136}, {13150, 13150},
    {13164, 13168}, {13171, 13171}, {13176, 13176}, {13178, 13178}, {13180, 13185}, {13189, 13189},
    {13206, 13206}, {13210, 13210}, {13212, 13214}, {13228, 13228}, {13237, 13241}, {13256, 13257},
    {13277, 13277}, {13295, 13296}, {13298, 13299}, {13345, 13351}, {13364, 13366}, {13374, 13376},
    {13394, 13395}, {13397, 13398}, {13400, 13400}, {13405, 13405}, {13408, 13411}, {13415, 13415},
    {13495, 13495}, {13521, 13521}, {13523, 13523}, {13538, 13539},
    // the run loop's codes of the library errors
    {13035, 13048}, {13050, 13050}, {13052, 13071}, {13073, 13078}, {13080, 13080},
    {13084, 13087}, {13092, 13101}, {13258, 13259},
};

// The resources are installed once for the whole suite, before the first test, while each test
// gets a recorder of its own that starts empty.
class NoticeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InstallProgramResources(); }
    cNoticeRecorder myNotices;
};

TEST_F(NoticeTest, EveryCodeThePartsNameHasAText)
{
    // Both ends of a range belong to it, so {13124, 13125} checks two codes. The counter is wider
    // than the codes so that it could pass even a range ending at 65535 without wrapping round.
    for (auto [first, last] : kNamedCodes)
        for (uint32_t code = first; code <= last; ++code)
            EXPECT_TRUE(cNoticeTexts::HasText(uint16_t(code))) << "no text for message " << code;
}

// Message codes in the program's code: literal codes passed to a notice or to the program's
// exception, and constants whose name says they are codes.
std::set<uint16_t> CodesUsedIn(const std::string& theSource)
{
    // After the name may come a closing '>' (as in make_unique) and a variable name, then '(' or
    // '{' and a first argument of five digits starting with 1. The final \b keeps a six-digit
    // number from matching by its first five digits.
    static const std::regex theCalls(
        R"((?:cErrorMessage|xKesGeneral|zErrorChronos|ShowNotice)>?(?:\s+\w+)?\s*[\(\{]\s*(1[0-9]{4})\b)");
    // Takes names starting with KESERR_, or with k and having Code somewhere in them, when a
    // five-digit literal follows the equals sign.
    static const std::regex theConstants(R"((?:KESERR_\w+|k\w*Code\w*)\s*=\s*(1[0-9]{4})\b)");
    std::set<uint16_t> codes;
    // The patterns are reached through pointers because the iterator refers to the regex it is
    // given, which must outlive it. Group 1 holds the digits in both patterns, so one loop serves
    // both.
    for (const std::regex* pattern : {&theCalls, &theConstants})
        for (std::sregex_iterator it(theSource.begin(), theSource.end(), *pattern), end; it != end; ++it)
            codes.insert(uint16_t(std::stoi((*it)[1].str())));
    return codes;
}

TEST_F(NoticeTest, EveryCodeUsedInTheCodeHasAText)
{
    const std::string root = ORVANE_SOURCE_DIR;   // defined for every test binary
    size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string path = entry.path().string();
        // Cutting off the root leaves a path that starts with a slash, so the prefixes below match
        // only at the top of the tree. "/build" also covers names that merely begin that way, such
        // as "/build-debug".
        const std::string relative = path.substr(root.size());
        if (relative.starts_with("/build") || relative.starts_with("/tests") || relative.starts_with("/."))
            continue;
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h"))
            continue;
        ++files;
        std::ifstream file(entry.path());
        std::stringstream text;
        text << file.rdbuf();
        // The patterns take any number from 10000 to 19999; those below 13034, the lowest code in
        // kNamedCodes, are let through without a text.
        for (uint16_t code : CodesUsedIn(text.str()))
            EXPECT_TRUE(code < 13034 || cNoticeTexts::HasText(code)) << relative << " uses message " << code;
    }
    // Without this a wrong root with no source files in it would pass, having checked nothing.
    EXPECT_GT(files, 10u);
}

TEST_F(NoticeTest, TheScanFindsCodesInCallsAndConstants)
{
    // One sample for each form the patterns know, plus a call with a variable, which must add
    // nothing. The second argument 1 of xKesGeneral is not taken for a code either.
    const auto codes = CodesUsedIn("cErrorMessage notice(13167);\nthrow xKesGeneral(13164, 1);\n"
                                   "static constexpr uint16_t kBadBlockCode = 13184;\ncErrorMessage(theCode);\n"
                                   "std::make_unique<cErrorMessage>(13256);\nKESERR_OPEN = 13165,\n");
    EXPECT_EQ(codes, (std::set<uint16_t>{13164, 13165, 13167, 13184, 13256}));
}

TEST_F(NoticeTest, ACodeWithoutATextStillShowsSomething)
{
    EXPECT_FALSE(cNoticeTexts::HasText(1));
    // The fallback is built from the number, so a missing text still tells which code was meant.
    EXPECT_EQ(cNoticeTexts::GetText(1), "Message 1");
}

TEST_F(NoticeTest, BuildingAnErrorMessageShowsTheNoticeOfItsCode)
{
    {
        cErrorMessage notice(13167);
        ASSERT_EQ(myNotices.GetCount(), 1u);
        EXPECT_TRUE(notice.IsShown());
    }
    const auto& shown = myNotices.Last();
    EXPECT_EQ(shown.myKind, cLogPresenter::Record::Kind::Notice);
    EXPECT_EQ(shown.myNumber, 13167);
    EXPECT_EQ(shown.myTitle, cNoticeTexts::kTitle);
    EXPECT_EQ(shown.myText, cNoticeTexts::GetText(13167));

    // The form with a text and a title has no code, so it is recorded under number 0. Last() is
    // asked again for each check because this notice is now the latest record.
    cErrorMessage text("Auto-schedule ran at 3:00", "Orvane Update");
    EXPECT_EQ(myNotices.Last().myNumber, 0);
    EXPECT_EQ(myNotices.Last().myTitle, "Orvane Update");
    EXPECT_EQ(myNotices.Last().myText, "Auto-schedule ran at 3:00");
}

TEST_F(NoticeTest, SeveralNoticesLiveAtOnceAndGoInReverse)
{
    auto first = std::make_unique<cErrorMessage>(13256);
    auto second = std::make_unique<cErrorMessage>(13034);
    auto third = std::make_unique<cErrorMessage>(13539);
    third.reset();
    second.reset();
    first.reset();
    // Destroying the notices removes no records: the recorder lists them in the order they were
    // built, not the order they went.
    ASSERT_EQ(myNotices.GetCount(), 3u);
    EXPECT_EQ(myNotices.GetRecords()[0].myNumber, 13256);
    EXPECT_EQ(myNotices.GetRecords()[2].myNumber, 13539);
}

TEST_F(NoticeTest, TheProgramsExceptionCarriesItsCodeAndCloseWord)
{
    try {
        throw xKesGeneral(13164, xKesGeneral::RequestClose, "udata.xxx: record 17 is short");
    } catch (const cError& error) {
        // The run loop tells the family by its type descriptor.
        ASSERT_TRUE(error.GetClass()->IsDerivedFrom(GetFrameErrorType()));
        EXPECT_EQ(error.GetLibraryErrorType(), cError::Framing);
        // A cast to a reference throws std::bad_cast if the error is of another class, so a wrong
        // type cannot slip through as a null pointer.
        const auto& kes = dynamic_cast<const xKesGeneral&>(error);
        EXPECT_EQ(kes.GetCode(), 13164);
        EXPECT_TRUE(kes.IsCloseRequested());
        EXPECT_STREQ(kes.what(), "message 13164: udata.xxx: record 17 is short");
        // The copy must carry the code, the close word and the detail text alike. GetText puts the
        // detail on a line of its own below the code's text, whereas what() puts it after the
        // number.
        const xKesGeneral copy = kes;
        EXPECT_EQ(copy.GetCode(), 13164);
        EXPECT_EQ(copy.GetCloseWord(), 1);
        EXPECT_EQ(copy.GetText(), cNoticeTexts::GetText(13164) + "\nudata.xxx: record 17 is short");
    }
    // Without a second argument no close is asked for.
    EXPECT_FALSE(xKesGeneral(13523).IsCloseRequested());
    EXPECT_FALSE(cError().GetClass()->IsDerivedFrom(GetFrameErrorType()));
}

TEST_F(NoticeTest, TheExceptionsReportShowsTheNoticeOfItsCode)
{
    xKesGeneral(13495).Report();
    ASSERT_EQ(myNotices.GetCount(), 1u);
    EXPECT_EQ(myNotices.Last().myNumber, 13495);
    EXPECT_EQ(myNotices.Last().myText, cNoticeTexts::GetText(13495));
}

TEST_F(NoticeTest, TheDialogFormTakesItsParameterAndRunsUntilAnswered)
{
    cChoreDriver driver;
    cErrorMessage warning(13185, cErrorMessage::Form::Dialog);
    EXPECT_FALSE(warning.IsShown());
    EXPECT_EQ(myNotices.GetCount(), 0u);
    warning.SetParameter(1, "20");
    // The value has to land inside the code's own text, so the search includes the word that
    // follows it.
    EXPECT_NE(warning.GetText().Find("20 minutes"), cString::kNotFound);

    // A count-down answers it with 3 after a few steps while it runs.
    class CountDown : public cChore {
    public:
        explicit CountDown(cErrorMessage& theNotice) : myNotice(theNotice) {}
        void DoStep(StepAnswer& theAnswer) override
        {
            // Steps one to four only count down from 5 to 1; the fifth reaches 0 and answers. The
            // chore finishes in that same step, so it no longer uses the notice when the second
            // Run begins.
            if (--myLeft > 0)
                return;
            myNotice.HandleCommand(3);
            theAnswer.myAnswer = Finished;
        }
        cErrorMessage& myNotice;
        int myLeft = 5;
    };
    GetChoreScheduler().Schedule(std::make_unique<CountDown>(warning));
    EXPECT_EQ(warning.Run(), 3);
    EXPECT_EQ(myNotices.Last().myAnswer, 3);
    // Nothing to answer it: the focused button answers for the user.
    EXPECT_EQ(warning.Run(), warning.GetBox().GetDefaultAnswer());
    EXPECT_EQ(warning.HandleCommand(3), 0);   // not running
}

} // namespace
