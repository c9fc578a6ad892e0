// The channel changer, the real client against the real local service: logged in through the
// login dialog without [Preferences] UseTheService, the program opens the service's channel
// changer in the built-in design that binds its buttons to the system folders; the first channel
// shows in the port, and pressing a button with the mouse shows its folder there, with the arrow
// beside the button.

#include "itemviewers/channel_button.h"
#include "itemviewers/channel_changer.h"
#include "platform/ui/font.h"
#include "shell/login_dialog.h"
#include "tests/e2e/e2e_fixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

const std::map<std::string, std::string> kChannelTree{
    {"top/folder.txt", "Id: SUPERFOLDER\nTitle: Orvane Central\n"},
    {"top/10-news/folder.txt", "Title: News\n"},
    {"channels.item", "Id: CHANNELCHANGERZOID\nTitle: Channel Changer\nDesign: 33\n"},
};

// A service whose changer names its own channels: the seed makes them the buttons of its design.
const std::map<std::string, std::string> kServiceChannelTree{
    {"top/folder.txt", "Id: SUPERFOLDER\nTitle: Orvane Central\n"},
    {"top/10-news/folder.txt", "Title: News\n"},
    {"top/20-computing/folder.txt", "Title: Computing\n"},
    {"top/40-community/folder.txt", "Title: Community\n"},
    {"channels.item", "Id: CHANNELCHANGERZOID\nTitle: Channel Changer\nDesign: 39\nChannel: Orvane Central, top/\n"
                      "Channel: News & Weather, top/10-news\nChannel: Computing, top/20-computing\n"
                      "Channel: Community, top/40-community\n"},
};

class ChannelChangerEndToEndTest : public EndToEndTest {
protected:
    void SetUp() override
    {
        EndToEndTest::SetUp();
        myIDs = Seed(SeedsServiceChannels() ? kServiceChannelTree : kChannelTree);
        StartService();
    }
    virtual bool SeedsServiceChannels() const { return false; }

    // Starts the program and logs in with the login dialog, as the user does, pressing Connect (or
    // Don't Connect); the service's home opens after it.
    void StartAndLogIn(uint16_t theButton = zLoginDialog::kConnectButton)
    {
        myClosesLogin = false;
        myBeforeInit = [this, theButton] {
            myDriver->AnswerNextDialog([theButton](cDialogBox& d) {
                cUiDriver::TypeText(*d.GetEditControl(zLoginDialog::kPasswordField), "orvane");
                cUiDriver::PressButton(d, theButton);
            });
        };
        PressOkAfterFailure();
        // Don't Connect needs the password's digest, which the profile keeps from the last session.
        const bool isConnecting = theButton == zLoginDialog::kConnectButton;
        StartWith(isConnecting ? ServiceProfile(myService.GetPort()) + "[Security]\nUSER=demo\n" + myMoreProfile : std::string());
        ASSERT_TRUE(Eventually([&] { return myDriver->GetPendingAnswerCount() == 0 && myApp->GetActiveDialog() == nullptr; }));
        ASSERT_EQ(IsConnected(), theButton == zLoginDialog::kConnectButton) << Notices();
    }

    // The changer once its window is laid out and nothing is pending any more.
    zVWChannelChanger* WaitForChanger()
    {
        zVWChannelChanger* changer = nullptr;
        EXPECT_TRUE(Eventually([&] {
            zInspectorDirector* director = zInspectorDirector::FindForItem(kChannelChangerzOID);
            changer = director ? dynamic_cast<zVWChannelChanger*>(director->GetViewer(0)) : nullptr;
            return changer && changer->IsState(zVWView::VW_LAID_OUT_STATE) && zReplicateWaiter::GetLiveCount() == 0
                   && zItemNotifyee::GetPendingCount() == 0;
        })) << Notices() << myService.ReadLog();
        EXPECT_TRUE(myDriver->RunUntilIdle());
        return changer;
    }

    static zVWLinkChannelButton* Button(zVWChannelChanger& theChanger, std::string_view theText)
    {
        zVWLinkChannelButton* found = nullptr;
        theChanger.ForEachViewer([&](zVWView& theViewer) {
            auto* button = dynamic_cast<zVWLinkChannelButton*>(&theViewer);
            if (button && button->GetLinkText().View() == theText)
                found = button;
            return found ? 1 : 0;
        });
        return found;
    }

    static std::vector<std::string> Titles(zVWChannelChanger& theChanger)
    {
        std::vector<std::string> titles;
        for (zVWLinkChannelButton* button : ViewersOf<zVWLinkChannelButton>(theChanger))
            titles.push_back(button->GetLinkText().Std());
        return titles;
    }
    static std::vector<std::string> Chosen(zVWChannelChanger& theChanger)
    {
        std::vector<std::string> chosen;
        theChanger.ForEachViewer([&](zVWView& theViewer) {
            auto* button = dynamic_cast<zVWLinkChannelButton*>(&theViewer);
            if (button && button->IsState(zVWLinkChannelButton::kSelectedState))
                chosen.emplace_back(button->GetLinkText().View());
            return 0;
        });
        return chosen;
    }

    static zOID PortItem(zVWLinkChannelButton& theButton)
    {
        zVWItem* port = theButton.GetItemViewPort();
        return port ? port->GetItemzOID() : zOID();
    }

    // The arrow stands 2 pixels right of the button's face, centred on it, in the changer's pane.
    static void ExpectArrowBeside(zVWChannelChanger& theChanger, zVWLinkChannelButton& theButton)
    {
        zChannelChangerLinkPane* pane = theButton.GetChannelPane();
        ASSERT_NE(pane, nullptr);
        zChannelChangerArrowPane* arrow = pane->GetArrowPane();
        ASSERT_NE(arrow, nullptr);
        const cPoint face = cPane::ConvertPoint(*pane, *theChanger.GetOwnPane(), cPoint(0, 0));
        const cRect at = arrow->GetFrameRect();
        EXPECT_EQ(at.GetLeft(), face.GetX() + pane->GetFaceWidth() + 2);
        EXPECT_EQ(at.GetTop(), face.GetY() + (pane->GetFaceHeight() - zChannelChangerArrowPane::kHeight) / 2);
        EXPECT_EQ(at.GetWidth(), zChannelChangerArrowPane::kWidth);
        EXPECT_EQ(at.GetHeight(), zChannelChangerArrowPane::kHeight);
    }

    // Each button's title is drawn whole on its face and ends before the icon's place, which holds
    // the icon inside the face: seen in the changer's picture, on the rows of the title, where the
    // title's dark pixels span its width in the button's font.
    static void ExpectTitlesWholeBesideTheirIcons(zVWChannelChanger& theChanger)
    {
        cPane& top = *theChanger.GetOwnPane();
        const cUiDriver::Picture picture = cUiDriver::TakePicture(top);
        auto isDark = [&](int32_t theX, int32_t theY) {
            const uint32_t c = picture.At(theX, theY);
            return ((c >> 16) & 0xFF) < 0x60 && ((c >> 8) & 0xFF) < 0x60 && (c & 0xFF) < 0x60;
        };
        for (zVWLinkChannelButton* button : ViewersOf<zVWLinkChannelButton>(theChanger)) {
            SCOPED_TRACE(button->GetLinkText().Std());
            zChannelChangerLinkPane& pane = *button->GetChannelPane();
            const cPoint at = cPane::ConvertPoint(pane, top, cPoint(0, 0));
            const cFont& font = button->GetFont(0, zVWLink::kLinkFontFamily, 11);
            const int32_t width = font.GetTextWidth(button->GetLinkText().View());
            const int32_t height = font.GetMetrics().myAscent + font.GetMetrics().myDescent;
            // Inside the face's edges, which are dark on one side or another.
            int32_t first = -1, last = -1;
            bool isIconDrawn = false;
            for (int32_t x = 2; x < pane.GetFaceWidth() - 2; ++x)
                for (int32_t y = pane.GetTextY(); y < pane.GetTextY() + height && y < pane.GetFaceHeight() - 2; ++y) {
                    if (!isDark(at.GetX() + x, at.GetY() + y))
                        continue;
                    if (x >= pane.GetIconX()) {
                        // The icon's right half: a face cut short shows none of it.
                        isIconDrawn = isIconDrawn || x >= pane.GetIconX() + pane.GetIconWidth() - 8;
                        continue;
                    }
                    first = first < 0 ? x : first;
                    last = x;
                }
            ASSERT_GE(first, 2) << "no title drawn";
            EXPECT_GE(last - first + 1, width - 3) << "the title is cut: " << width << " pixels wide";
            EXPECT_LT(last + 1, pane.GetIconX()) << "the title runs under the icon";
            EXPECT_LE(pane.GetIconX() + pane.GetIconWidth(), pane.GetFaceWidth()) << "the icon overhangs the face";
            EXPECT_TRUE(isIconDrawn) << "the icon is cut";
        }
    }

    std::map<std::string, zOID> myIDs;
};

class ServiceChannelsEndToEndTest : public ChannelChangerEndToEndTest {
protected:
    bool SeedsServiceChannels() const override { return true; }
};

}   // namespace

TEST_F(ChannelChangerEndToEndTest, OpensAfterTheLoginWithTheFirstChannelAndTheMouseChoosesAnother)
{
    StartAndLogIn();
    zVWChannelChanger* changer = WaitForChanger();
    ASSERT_NE(changer, nullptr);
    zVWLinkChannelButton* central = Button(*changer, "Orvane Central");
    zVWLinkChannelButton* mail = Button(*changer, "Mail");
    zVWLinkChannelButton* archive = Button(*changer, "Archive");
    ASSERT_TRUE(central && mail && archive);

    // Without FirstChannel the "Orvane Central" button is chosen: its folder is in the port.
    EXPECT_EQ(Chosen(*changer), std::vector<std::string>{"Orvane Central"});
    EXPECT_EQ(PortItem(*central), kTopzOID);
    ExpectArrowBeside(*changer, *central);
    EXPECT_EQ(central->GetChannelPane()->GetFaceFrame(), 2);
    ExpectTitlesWholeBesideTheirIcons(*changer);

    // Pressed, moved off and let go outside: only shown pressed while over it, nothing chosen.
    zChannelChangerLinkPane& mailPane = *mail->GetChannelPane();
    cUiDriver::Drag(mailPane, cPoint(5, 5), {{&mailPane, cPoint(-40, -40)}});
    EXPECT_TRUE(myDriver->RunUntilIdle());
    EXPECT_FALSE(mail->IsPressed());
    EXPECT_EQ(Chosen(*changer), std::vector<std::string>{"Orvane Central"});
    EXPECT_EQ(cPane::GetCapture(), nullptr) << "the capture goes with the button";

    // Pressed, off and back on, let go over it: the Archives show in the port, the arrow moves.
    cPane& archivePane = *archive->GetChannelPane();
    cUiDriver::Drag(archivePane, cPoint(5, 5), {{&archivePane, cPoint(-40, 5)}, {&archivePane, cPoint(6, 6)}});
    EXPECT_TRUE(myDriver->RunUntilIdle());
    EXPECT_EQ(cPane::GetCapture(), nullptr);
    EXPECT_EQ(Chosen(*changer), std::vector<std::string>{"Archive"});
    EXPECT_EQ(PortItem(*archive), kArchiveFolderzOID);
    EXPECT_EQ(central->GetChannelPane()->GetArrowPane(), nullptr);
    ExpectArrowBeside(*changer, *archive);
    // The port's viewer is the one at the document's level.
    ASSERT_NE(archive->GetItemViewPort(), nullptr);
    EXPECT_TRUE(archive->GetItemViewPort()->IsDocumentLevel());

    // The chosen button clicked again stays as it is.
    cUiDriver::Click(archivePane, cPoint(5, 5));
    EXPECT_TRUE(myDriver->RunUntilIdle());
    EXPECT_EQ(Chosen(*changer), std::vector<std::string>{"Archive"});
    EXPECT_EQ(PortItem(*archive), kArchiveFolderzOID);
    ASSERT_TRUE(cUiDriver::SavePicture(*changer->GetViewerWindow(), myHome.GetPath() / "channels.png"));
}

TEST_F(ChannelChangerEndToEndTest, FirstChannelNamesTheChannelChosenAtTheOpen)
{
    struct Case {
        const char* mySetting;
        std::vector<std::string> myChosen;
    };
    const Case cases[] = {
        {"Archive", {"Archive"}},
        {"No Such Channel", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mySetting);
        myMoreProfile = std::string("[Preferences]\nFirstChannel=") + c.mySetting + "\n";
        StartAndLogIn();
        zVWChannelChanger* changer = WaitForChanger();
        ASSERT_NE(changer, nullptr);
        EXPECT_EQ(Chosen(*changer), c.myChosen);
        StopClient();
    }
}

// The service's changer comes with its own design, whose buttons are the content's channel lines;
// the design stays in the store, so the changer opens the same off line.
TEST_F(ServiceChannelsEndToEndTest, TheChangerShowsTheServicesChannelsAndOpensOffLineFromTheStore)
{
    const std::vector<std::string> channels{"Orvane Central", "News & Weather", "Computing", "Community"};
    StartAndLogIn();
    zVWChannelChanger* changer = WaitForChanger();
    ASSERT_NE(changer, nullptr);
    EXPECT_EQ(Titles(*changer), channels);
    EXPECT_EQ(Chosen(*changer), std::vector<std::string>{"Orvane Central"});
    ExpectTitlesWholeBesideTheirIcons(*changer);
    zVWLinkChannelButton* central = Button(*changer, "Orvane Central");
    ASSERT_NE(central, nullptr);
    EXPECT_EQ(PortItem(*central), kSuperFolderzOID);

    // News & Weather pressed and let go over it: the news folder shows in the port.
    zVWLinkChannelButton* news = Button(*changer, "News & Weather");
    ASSERT_NE(news, nullptr);
    cUiDriver::Click(*news->GetChannelPane(), cPoint(5, 5));
    EXPECT_TRUE(myDriver->RunUntilIdle());
    ASSERT_TRUE(Eventually([&] { return PortItem(*news) == myIDs.at("top/10-news") && zReplicateWaiter::GetLiveCount() == 0; }))
        << Notices() << myService.ReadLog();
    EXPECT_EQ(Chosen(*changer), std::vector<std::string>{"News & Weather"});
    ExpectArrowBeside(*changer, *news);
    StopClient();

    StartAndLogIn(zLoginDialog::kDontConnectButton);
    changer = WaitForChanger();
    ASSERT_NE(changer, nullptr);
    EXPECT_EQ(Titles(*changer), channels);
    EXPECT_EQ(Chosen(*changer), std::vector<std::string>{"Orvane Central"});
    EXPECT_EQ(PortItem(*Button(*changer, "Orvane Central")), kSuperFolderzOID);
}

// The order a slow display gives: logged in, the changer's design has come but its channels'
// folders have not when the first channel is chosen. The service serves its book designs on a
// circuit of their own and holds the answers on the home circuit from the moment the changer
// lists its channels, so the changer is built and "Orvane Central" chosen while its folder is
// still out; the port fetches the folder, waits for it and shows it.
TEST_F(ServiceChannelsEndToEndTest, TheFirstChannelChosenBeforeItsFolderHasComeShowsItOnceFetched)
{
    constexpr uint16_t kDesignCatalog = 4105, kDesignCircuit = 4110;
    ASSERT_EQ(myService.Control("map 4105 4110").back(), "ok");
    ASSERT_EQ(myService.Control("delay 4101 600000").back(), "ok");
    StartAndLogIn();

    // The held answers go out a batch at a time until the changer has its list of channels and
    // the designs their circuit: what is asked after that stays held.
    auto listsItsChannels = [] {
        zCircuitManager* circuits = zCircuitManager::Get();
        return circuits && circuits->LookupCatalog(kDesignCatalog) == kDesignCircuit
               && !ChildrenOf(kChannelChangerzOID).empty();
    };
    ASSERT_TRUE(Eventually([&] {
        if (listsItsChannels())
            return true;
        myService.Control("advance 600000");
        return false;
    })) << Notices() << myService.ReadLog();

    // The port's wait for the folder lets the held answers go.
    bool hasWaited = false, wasMissing = false;
    myDriver->AnswerNextDialog([&](cDialogBox&) {
        hasWaited = true;
        wasMissing = !IsStored(kSuperFolderzOID);
        myService.Control("delay 4101 0");
        myService.Control("advance 600000");
    });
    zVWChannelChanger* changer = nullptr;
    ASSERT_TRUE(Eventually([&] {
        zInspectorDirector* director = zInspectorDirector::FindForItem(kChannelChangerzOID);
        changer = director ? dynamic_cast<zVWChannelChanger*>(director->GetViewer(0)) : nullptr;
        return changer && !Chosen(*changer).empty();
    })) << Notices() << myService.ReadLog();
    EXPECT_TRUE(hasWaited) << "the port did not wait for the channel's folder";
    if (hasWaited) {
        EXPECT_TRUE(wasMissing) << "the folder had come before the channel was chosen";
    }
    myService.Control("delay 4101 0");
    myService.Control("advance 600000");

    changer = WaitForChanger();
    ASSERT_NE(changer, nullptr);
    EXPECT_EQ(Chosen(*changer), std::vector<std::string>{"Orvane Central"});
    zVWLinkChannelButton* central = Button(*changer, "Orvane Central");
    ASSERT_NE(central, nullptr);
    EXPECT_EQ(PortItem(*central), kSuperFolderzOID);
    zVWItem* port = central->GetItemViewPort();
    ASSERT_TRUE(port && port->GetOwnPane());
    EXPECT_TRUE(port->GetOwnPane()->IsVisible()) << "the port shows the folder";
}
