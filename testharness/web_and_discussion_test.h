#pragma once
// The web and discussion test: "WWW" asks for a URL, has the proxy of [WebTest] PROXY fetch the
// page, turns it into a new article in the local top folder and opens it; "Crash" is the
// harness's fault trigger, which fails in order; "Test Discussions" is not built yet.

#include "items/oid.h"
#include "testharness/test_obj.h"

#include <chrono>
#include <string>
#include <string_view>

class zzWebAndDiscussionTest : public zzTestObj {
    OV_CLASS(zzWebAndDiscussionTest, zzTestObj)

    static constexpr uint16_t kTestDiscussions = 8252, kWWW = 8253, kCrash = 8254;
    // The URL prompt: the one-line prompt window with its texts set.
    static constexpr uint16_t kURLDialog = 265, kPromptText = 9227, kURLField = 9228;
    static constexpr uint32_t kURLLimit = 32767;
    static constexpr int32_t kArticleDesign = 8;
    // How long the fetch waits for the proxy each time, before it takes what came as the page.
    static constexpr std::chrono::seconds kWait{15};

    explicit zzWebAndDiscussionTest(cBureaucrat* theSuperior);
    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
    void UpdateCommandState(cCommandStatus& theStatus, uint16_t theWord) override;

    // The URL typed into the prompt; empty when it was cancelled.
    static std::string AskForURL();
    // The article made from the page at theURL; null, after saying why, when none could be made.
    static zOID FetchWebPage(std::string_view theURL);

private:
    void RunWWW();
};
