#pragma once
// The web and discussion test: "WWW" asks for a URL, has the proxy of [WebTest] PROXY fetch the
// page, turns it into a new article in the local top folder and opens it; "Crash" is the
// harness's fault trigger, which fails in order; "Test Discussions" builds a large discussion,
// its notes' bodies imported from a text file, in the folder whose link is on the clipboard, all
// committed through the system task list.

#include "items/oid.h"
#include "testharness/test_obj.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

class zDocumentSecondary;

class zzWebAndDiscussionTest : public zzTestObj {
    OV_CLASS(zzWebAndDiscussionTest, zzTestObj)

    static constexpr uint16_t kTestDiscussions = 8252, kWWW = 8253, kCrash = 8254;
    // The URL prompt: the one-line prompt window with its texts set.
    static constexpr uint16_t kURLDialog = 265, kPromptText = 9227, kURLField = 9228;
    static constexpr uint32_t kURLLimit = 32767;
    static constexpr int32_t kArticleDesign = 8;
    // How long the fetch waits for the proxy each time, before it takes what came as the page.
    static constexpr std::chrono::seconds kWait{15};

    static constexpr int32_t kDefaultDiscussionSize = 250;
    // A note's body takes at most this much of its text file.
    static constexpr size_t kMaxTextFileBytes = 64 * 1024;
    static constexpr std::string_view kTextFileName = "test.txt", kAutomatedTest = "Automated test";

    explicit zzWebAndDiscussionTest(cBureaucrat* theSuperior);
    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
    void UpdateCommandState(cCommandStatus& theStatus, uint16_t theWord) override;

    // The URL typed into the prompt; empty when it was cancelled.
    static std::string AskForURL();
    // The article made from the page at theURL; null, after saying why, when none could be made.
    static zOID FetchWebPage(std::string_view theURL);

    // A discussion (or branch) titled theTitle in theContainer, committed; null when none was made.
    static zOID CreateTestBranch(const zOID& theContainer, std::string_view theTitle, std::string_view theAuthor);
    // A note whose body is the text file's, committed; null when none was made.
    static zOID CreateTestNote(const zOID& theContainer, std::string_view theTitle, std::string_view theTextFile,
                               std::string_view theAddressee);
    // [EDITORIAL] TestTextPath joined with theFileName; the name alone without the setting.
    static std::filesystem::path GetTextFilePath(std::string_view theFileName);
    // The file's text as theBody's root element; when it cannot be read, the file the user picks
    // instead. False, and the body unchanged, when there is none.
    static bool ImportTextFile(zDocumentSecondary& theBody, std::string_view theFileName);

    const zOID& GetDiscussionzOID() const { return myDiscussionzOID; }

private:
    void RunWWW();
    // False when it stopped before making anything.
    bool RunTestDiscussions();

    std::string myUserName = "Harness Tester";
    zOID myDiscussionzOID;
};
