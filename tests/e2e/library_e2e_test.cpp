// Libraries of files end to end against the real local service: a library message seeded with its
// files opens in its own window, its Download button asks for the directory, the Task List fetches
// the compressed file pods and the files are expanded into a subdirectory of their own; the state
// reads back after a restart and Read Me opens the read-me through the opener. A line dropped in
// the middle of a download leaves no file and the download goes through at the next connection.
// A contribution goes up into the library's upload folder with the fields the service fills.

#include "browsers/browser_grid.h"
#include "browsers/browser_navigator.h"
#include "browsers/browser_row.h"
#include "browsers/browser_viewer.h"
#include "browsers/folder_viewer.h"
#include "items/attribute_ids.h"
#include "messaging/library_msg.h"
#include "messaging/library_msg_secondary.h"
#include "itemviewers/library_viewer.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/list_box.h"
#include "platform/ui/static_text.h"
#include "shell/kes_app.h"
#include "shell/status_panel.h"
#include "shell/toolbar.h"
#include "messaging/mail_msg.h"
#include "tasks/replicate_task.h"
#include "text/plain_text_viewer.h"
#include "text/text_panorama.h"
#include "tests/e2e/e2e_fixture.h"
#include "tests/messaging/attached_paths.h"
#include "tests/fixtures/ui/ui_driver.h"
#include "viewers/inspector_director.h"

#include <set>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> theOpened;
uint32_t RecordingOpener(const fs::path& theFile)
{
    theOpened.push_back(theFile);
    return 33;
}

// The List Files dialog's directory text, file list and Delete All.
constexpr uint16_t kDirectoryText = 9013, kFileList = 9014, kDeleteAll = 9015;

const std::string kReadMe = "Read me first.\n";
const std::string kNotes = "Notes for the road.\n";
// 1 MB that does not compress, so that its pod takes some 500 messages on the line.
std::string Noise(size_t theCount)
{
    std::string bytes(theCount, '\0');
    uint32_t state = 2463534242u;
    for (char& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = char(state >> 24);
    }
    return bytes;
}
const std::string kBigFile = Noise(1024 * 1024);

std::map<std::string, std::string> LibraryTree()
{
    return {
        {"top/folder.txt", "Id: SUPERFOLDER\nTitle: Orvane Central\n"},
        {"top/30-library/folder.txt", "Title: Software Library\nFlags: upload\nUploadFolder: 90-new-uploads\n"},
        {"top/30-library/90-new-uploads/folder.txt", "Title: New Uploads\nAccess: contribute\n"},
        {"top/30-library/10-notepad.libmsg", "Title: Notepad\nVersion: 1.2\nAuthor: Desk\nReadFile: readme.txt\n"
                                             "DownloadName: NOTEPAD\nFile: pkg/readme.txt\nFile: pkg/notes.txt\n\n"
                                             "A notepad.\n"},
        {"top/30-library/20-big.libmsg", "Title: Big\nPrice: 10\nDownloadName: BIG\nFile: big/big.bin\n\nLarge.\n"},
        {"files/pkg/readme.txt", kReadMe},
        {"files/pkg/notes.txt", kNotes},
        {"files/big/big.bin", kBigFile},
    };
}

class LibraryEndToEndTest : public EndToEndTest {
protected:
    void SetUp() override
    {
        EndToEndTest::SetUp();
        myIDs = Seed(LibraryTree());
        StartService();
        theOpened.clear();
        zLibraryMsg::SetOpener(&RecordingOpener);
        // A directory of its own: a second home would be taken for the program's.
        char pattern[] = "/tmp/orvane-saved-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        myTarget = pattern;
    }
    void TearDown() override
    {
        zLibraryMsg::SetOpener(nullptr);
        EndToEndTest::TearDown();
        std::error_code error;
        if (!myTarget.empty())
            fs::remove_all(myTarget, error);
    }

    // Opens theItem in its own design, as opening it from its folder does, and answers its viewer.
    zVWLibrary* OpenLibraryMessage(const zOID& theItem)
    {
        EXPECT_NE(Fetch(theItem, 0x2FC0), 0xFFFF);
        {
            zItemLocker locker(theItem);
            auto* item = locker.GetPtrAs<zItem>();
            EXPECT_NE(item, nullptr);
            if (!item)
                return nullptr;
            item->Open(-1, -1, 0, 1);
        }
        zVWLibrary* viewer = nullptr;
        EXPECT_TRUE(Eventually([&] {
            zInspectorDirector* director = zInspectorDirector::FindForItem(theItem);
            viewer = director ? dynamic_cast<zVWLibrary*>(director->GetViewer(0)) : nullptr;
            return viewer && viewer->IsState(zVWView::VW_LAID_OUT_STATE);
        })) << Notices() << myService.ReadLog();
        myDriver->RunUntilIdle();
        return viewer;
    }
    // The push button of the window labelled theTitle.
    static cPushButton* Button(cView& theView, std::string_view theTitle)
    {
        if (auto* button = dynamic_cast<cPushButton*>(&theView); button && button->GetText().View() == theTitle)
            return button;
        for (cView* child : theView.GetChildren())
            if (cPushButton* found = Button(*child, theTitle))
                return found;
        return nullptr;
    }
    // The directory dialog of Download, answered with theDirectory.
    void ChooseDirectoryNext(const fs::path& theDirectory)
    {
        myDriver->AnswerNextDialog([theDirectory](cDialogBox& theDialog) {
            auto* files = dynamic_cast<cFileDialog*>(&theDialog);
            ASSERT_NE(files, nullptr);
            ASSERT_EQ(files->GetMode(), cFileDialog::Mode::Directory);
            files->ChangeDirectory(theDirectory);
            cUiDriver::PressButton(theDialog, cFileDialog::kOkId);
        });
    }
    static std::string Read(const fs::path& thePath)
    {
        std::ifstream in(thePath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static std::vector<std::string> Names(const fs::path& theDirectory)
    {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry : fs::recursive_directory_iterator(theDirectory, error))
            names.push_back(entry.path().lexically_relative(theDirectory).generic_string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static uint16_t FlagsOf(const zOID& theMessage)
    {
        zItemLocker locker(theMessage);
        auto* message = locker.GetPtrAs<zLibraryMsg>();
        return message ? message->GetLibFlags() : 0xFFFF;
    }

    static zBrowserGrid* GridOf(const zOID& theFolder)
    {
        zInspectorDirector* director = zInspectorDirector::FindForItem(theFolder);
        auto* viewer = director ? dynamic_cast<zVWFolder*>(director->GetViewer(0)) : nullptr;
        zVWBrowser* browser = viewer ? viewer->FindActiveBrowser() : nullptr;
        return browser ? browser->GetGridWidget() : nullptr;
    }
    static std::vector<zOID> RowsOf(const zOID& theFolder)
    {
        std::vector<zOID> rows;
        zBrowserGrid* grid = GridOf(theFolder);
        if (grid && grid->GetNavigator())
            for (const zBrowserRow* row : grid->GetNavigator()->GetRows())
                rows.push_back(row->GetzOID());
        return rows;
    }
    static cPoint RowPoint(const zOID& theFolder, int32_t theRow)
    {
        const cRect rect = GridOf(theFolder)->GetCellRect(0, theRow);
        return cPoint(100, rect.GetTop() + rect.GetHeight() / 2);
    }
    // The client, with the service's windows in use, started; the service's home, then the library
    // from its row, in their windows, nothing selected.
    void StartInTheLibrarysWindow()
    {
        myMoreProfile = "[Preferences]\nUseTheService=1\n";
        StartClient();
        const zOID library = myIDs.at("top/30-library");
        myApp->HandleCommand(zzKesApp::kServiceHomeCommand, nullptr, 1);
        ASSERT_TRUE(Eventually([] { return IsStored(kSuperFolderzOID); })) << Notices() << myService.ReadLog();
        myApp->HandleCommand(zzKesApp::kServiceHomeCommand, nullptr, 1);
        ASSERT_TRUE(Eventually([&] { return RowsOf(kSuperFolderzOID) == std::vector<zOID>{library}; }))
            << Notices() << myService.ReadLog();
        cUiDriver::Click(*GridOf(kSuperFolderzOID), RowPoint(kSuperFolderzOID, 0));
        cUiDriver::DoubleClick(*GridOf(kSuperFolderzOID), RowPoint(kSuperFolderzOID, 0));
        ASSERT_TRUE(Eventually([&] { return GridOf(library) && RowsOf(library).size() == 3; }))
            << Notices() << myService.ReadLog();
        EXPECT_TRUE(myDriver->RunUntilIdle());
    }
    // Clicks theItem's row in the open folder window of theFolder.
    void ClickRowOf(const zOID& theFolder, const zOID& theItem)
    {
        const std::vector<zOID> rows = RowsOf(theFolder);
        const int32_t row = int32_t(std::find(rows.begin(), rows.end(), theItem) - rows.begin());
        ASSERT_LT(size_t(row), rows.size());
        cUiDriver::Click(*GridOf(theFolder), RowPoint(theFolder, row));
    }
    std::map<std::string, zOID> myIDs;
    fs::path myTarget;
};

TEST_F(LibraryEndToEndTest, DownloadFromTheWindowSavesThePackageIntoItsOwnSubdirectoryAndReadMeOpensIt)
{
    StartClient();
    const zOID id = myIDs.at("top/30-library/10-notepad.libmsg");
    zVWLibrary* viewer = OpenLibraryMessage(id);
    ASSERT_NE(viewer, nullptr);
    const std::vector<std::string> received = AttachedPaths(id);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(viewer->QueryCommand(zVWLibrary::kCmdReadMe), 0) << "nothing is saved yet";
    cPushButton* download = Button(*viewer->GetViewerWindow(), "Download");
    ASSERT_NE(download, nullptr);
    ChooseDirectoryNext(myTarget);
    cUiDriver::Click(*download);
    ASSERT_TRUE(Eventually([&] { return myDriver->GetPendingAnswerCount() == 0; }));
    ASSERT_TRUE(Eventually([&] { return (FlagsOf(id) & (zLibraryMsg::kSaved | zLibraryMsg::kNotAllSaved)) != 0; }))
        << Notices() << myService.ReadLog();
    EXPECT_EQ(FlagsOf(id) & zLibraryMsg::kSaved, zLibraryMsg::kSaved);
    EXPECT_EQ(Names(myTarget), (std::vector<std::string>{"NOTEPAD", "NOTEPAD/notes.txt", "NOTEPAD/readme.txt"}));
    EXPECT_EQ(Read(myTarget / "NOTEPAD" / "readme.txt"), kReadMe);
    EXPECT_EQ(Read(myTarget / "NOTEPAD" / "notes.txt"), kNotes);
    EXPECT_TRUE(ChildrenOf(kDownloadsFolderzOID).size() == 1 && ChildrenOf(kDownloadsFolderzOID)[0] == id);
    EXPECT_TRUE(theOpened.empty()) << "nothing is opened on its own";
    // The open window made the attached files name the saved copies.
    const std::vector<std::string> saved = {(myTarget / "NOTEPAD" / "readme.txt").string(),
                                            (myTarget / "NOTEPAD" / "notes.txt").string()};
    EXPECT_TRUE(Eventually([&] { return AttachedPaths(id) == saved; }));
    StopClient();

    // After a restart the message still knows where its files went; Read Me opens the read-me.
    StartClient(false);
    EXPECT_EQ(FlagsOf(id) & zLibraryMsg::kSaved, zLibraryMsg::kSaved);
    {
        zItemLocker locker(id);
        EXPECT_EQ(locker.GetPtrAs<zLibraryMsg>()->GetDownloadDirectory().Std(), (myTarget / "NOTEPAD").string());
    }
    viewer = OpenLibraryMessage(id);
    ASSERT_NE(viewer, nullptr);
    cPushButton* readMe = Button(*viewer->GetViewerWindow(), "Read Me");
    ASSERT_NE(readMe, nullptr);
    cUiDriver::Click(*readMe);
    ASSERT_TRUE(Eventually([&] { return !theOpened.empty(); }));
    EXPECT_EQ(theOpened, (std::vector<fs::path>{myTarget / "NOTEPAD" / "readme.txt"}));

    // Files lists the saved copies; its Delete All takes them and the package's subdirectory.
    cPushButton* files = Button(*viewer->GetViewerWindow(), "Files");
    ASSERT_NE(files, nullptr);
    std::vector<std::string> listed;
    std::string shownDirectory;
    myDriver->AnswerNextDialog([&](cDialogBox& theDialog) {
        if (auto* list = dynamic_cast<cListBox*>(theDialog.FindSubview(kFileList)))
            for (int32_t row = 0; row < list->GetCount(); ++row)
                listed.push_back(list->GetTextAt(row).Std());
        if (auto* text = dynamic_cast<cStaticText*>(theDialog.FindSubview(kDirectoryText)))
            shownDirectory = text->GetText().Std();
        cUiDriver::PressButton(theDialog, kDeleteAll);
        cUiDriver::PressButton(theDialog, 3);
    });
    cUiDriver::Click(*files);
    ASSERT_TRUE(Eventually([&] { return myDriver->GetPendingAnswerCount() == 0; }));
    myDriver->RunUntilIdle();
    EXPECT_EQ(listed, saved);
    EXPECT_EQ(shownDirectory, (myTarget / "NOTEPAD").string());
    EXPECT_TRUE(Names(myTarget).empty());
    EXPECT_EQ(FlagsOf(id) & zLibraryMsg::kSaved, 0);
    EXPECT_EQ(AttachedPaths(id), received) << "as received";
    EXPECT_EQ(viewer->QueryCommand(zVWLibrary::kCmdReadMe), 0);
}

// The library's folder window: Upload from the menu bar starts a contribution to the library; a
// row opened from it downloads from its window's Download, which asks for the directory and the
// price, and the toolbar's panel shows the download going until the file is saved.
TEST_F(LibraryEndToEndTest, TheLibrarysWindowContributesFromTheMenuAndDownloadsTheSelectedRowWithItsProgressShown)
{
    const zOID library = myIDs.at("top/30-library");
    const zOID big = myIDs.at("top/30-library/20-big.libmsg");
    ASSERT_NO_FATAL_FAILURE(StartInTheLibrarysWindow());

    ASSERT_TRUE(ChooseFromNewMenu(zVWBrowser::kCmdUpload));
    ASSERT_EQ(ChildrenOf(kMailDraftsFolderzOID).size(), 1u);
    const zOID draft = ChildrenOf(kMailDraftsFolderzOID)[0];
    zInspectorDirector* form = nullptr;
    ASSERT_TRUE(Eventually([&] {
        form = zInspectorDirector::FindForItem(draft);
        return form && dynamic_cast<zVWLibrary*>(form->GetViewer(0));
    })) << Notices();
    {
        zItemLocker locker(draft);
        auto* message = locker.GetPtrAs<zLibraryMsg>();
        ASSERT_NE(message, nullptr);
        EXPECT_TRUE(message->IsDraft());
        EXPECT_EQ(message->GetTargetFolderzOID(), library);
    }
    ASSERT_TRUE(form->CloseAll(true, 0));
    myDriver->RunUntilIdle();

    // The big file's row opens its window (a double-click), and its Download button starts it.
    ASSERT_NO_FATAL_FAILURE(ClickRowOf(library, big));
    const std::vector<zOID> rows = RowsOf(library);
    const int32_t row = int32_t(std::find(rows.begin(), rows.end(), big) - rows.begin());
    cUiDriver::DoubleClick(*GridOf(library), RowPoint(library, row));
    zVWLibrary* viewer = nullptr;
    ASSERT_TRUE(Eventually([&] {
        zInspectorDirector* director = zInspectorDirector::FindForItem(big);
        viewer = director ? dynamic_cast<zVWLibrary*>(director->GetViewer(0)) : nullptr;
        return viewer && viewer->IsState(zVWView::VW_LAID_OUT_STATE);
    })) << Notices() << myService.ReadLog();
    myDriver->RunUntilIdle();
    cPushButton* download = Button(*viewer->GetViewerWindow(), "Download");
    ASSERT_NE(download, nullptr);
    ASSERT_EQ(myService.Control("throttle 300000").back(), "ok");
    ChooseDirectoryNext(myTarget);
    myRecorder->AnswerNextBox(2);
    cUiDriver::Click(*download);
    ASSERT_TRUE(Eventually([&] { return myDriver->GetPendingAnswerCount() == 0; }));
    EXPECT_NE(Notices().find("Big will cost"), std::string::npos) << Notices();

    zStatusPanel& panel = *myApp->GetToolbar()->GetStatusPanel();
    std::set<int32_t> fills;
    ASSERT_TRUE(Eventually([&] {
        if (panel.GetText().find("Downloading \"Big\"") != std::string::npos)
            fills.insert(panel.GetFill());
        return (FlagsOf(big) & (zLibraryMsg::kSaved | zLibraryMsg::kNotAllSaved)) != 0;
    })) << Notices() << myService.ReadLog();
    ASSERT_EQ(myService.Control("throttle 0").back(), "ok");
    EXPECT_EQ(FlagsOf(big) & zLibraryMsg::kSaved, zLibraryMsg::kSaved);
    EXPECT_EQ(Read(myTarget / "big.bin"), kBigFile);
    const auto between = std::count_if(fills.begin(), fills.end(), [&](int32_t f) { return f > 0 && f < panel.GetGaugeWidth(); });
    EXPECT_GE(between, 10) << fills.size();
}

// A row chosen in the library's folder window downloads from that window's Download button, with
// no window of its own opened: the directory and the price are asked, and the file is saved there.
TEST_F(LibraryEndToEndTest, ARowChosenInTheFolderWindowDownloadsFromItsDownloadButton)
{
    const zOID library = myIDs.at("top/30-library");
    const zOID big = myIDs.at("top/30-library/20-big.libmsg");
    ASSERT_NO_FATAL_FAILURE(StartInTheLibrarysWindow());
    ASSERT_NO_FATAL_FAILURE(ClickRowOf(library, big));
    myDriver->RunUntilIdle();
    zInspectorDirector* folderWindow = zInspectorDirector::FindForItem(library);
    ASSERT_NE(folderWindow, nullptr);
    cPushButton* download = Button(*folderWindow->GetViewerWindow(), "Download");
    ASSERT_NE(download, nullptr);
    ChooseDirectoryNext(myTarget);
    myRecorder->AnswerNextBox(2);
    cUiDriver::Click(*download);
    ASSERT_TRUE(Eventually([&] { return myDriver->GetPendingAnswerCount() == 0; }));
    EXPECT_NE(Notices().find("Big will cost"), std::string::npos) << Notices();
    ASSERT_TRUE(Eventually([&] { return (FlagsOf(big) & (zLibraryMsg::kSaved | zLibraryMsg::kNotAllSaved)) != 0; }))
        << Notices() << myService.ReadLog();
    EXPECT_EQ(FlagsOf(big) & zLibraryMsg::kSaved, zLibraryMsg::kSaved);
    EXPECT_EQ(Read(myTarget / "big.bin"), kBigFile);
    EXPECT_EQ(zInspectorDirector::FindForItem(big), nullptr);
}

TEST_F(LibraryEndToEndTest, ALineDroppedInTheMiddleLeavesNoFileAndTheNextConnectionCompletesTheDownloadOnce)
{
    StartClient();
    const zOID id = myIDs.at("top/30-library/20-big.libmsg");
    ASSERT_NE(Fetch(id, 0x02C0), 0xFFFF);
    // The 1 MB pod goes in about 500 messages: the line drops well inside it.
    ASSERT_EQ(myService.Control("drop after 120 msgs").back(), "ok");
    zOID task;
    {
        zItemLocker locker(id);
        auto* message = locker.GetPtrAs<zLibraryMsg>();
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->GetSurcharge(3), 10);
        task = message->QueueDownload(myTarget.string(), true);
    }
    ASSERT_TRUE(Eventually([&] { return !IsConnected(); })) << myService.ReadLog();
    myDriver->RunUntilIdle();
    EXPECT_TRUE(Names(myTarget).empty()) << "no file that looks complete, nor a part of one";
    EXPECT_NE(StatusOf(task), zSMTask::kCompleted);
    EXPECT_EQ(FlagsOf(id) & zLibraryMsg::kSaved, 0);
    StopClient();

    ASSERT_EQ(myService.Stop(), 0);
    StartService();
    StartClient();
    ASSERT_TRUE(Eventually([&] { return (FlagsOf(id) & zLibraryMsg::kSaved) != 0; })) << myService.ReadLog();
    EXPECT_EQ(Read(myTarget / "big.bin"), kBigFile);
    EXPECT_EQ(Names(myTarget), (std::vector<std::string>{"big.bin"}));
}

TEST_F(LibraryEndToEndTest, AContributionSentFromItsWindowGoesIntoTheUploadFolderWithTheFieldsTheServiceFills)
{
    StartClient();
    const zOID library = myIDs.at("top/30-library");
    const zOID uploads = myIDs.at("top/30-library/90-new-uploads");
    ASSERT_NE(Fetch(library, 0x02C0), 0xFFFF);
    const fs::path file = myTarget / "mine.txt";
    std::ofstream(file) << "my contribution";
    // A new draft in Drafts for the library, with the user's file, as the contribute command
    // leaves it; it opens in the upload form.
    const zOID made = zLibraryMsg::Create(zLibraryMsg::kContributionCatalog, library, true);
    ASSERT_TRUE(AddToFolder(kMailDraftsFolderzOID, made));
    {
        zItemLocker locker(made);
        auto* message = locker.GetPtrAs<zLibraryMsg>();
        ASSERT_NE(message, nullptr);
        message->SetTitle("My Tool");
        message->SetRating("");
        message->SetAttribute(zAttributeValue(0), aidFileNames);
        auto list = message->GetAttribute(aidFileNames).TakeObject<zPointerListIterator>();
        list->Insert(std::make_unique<zAttachmentFileSpec>(file.string(), 0, 0, 0u, 0));
        message->Inspect(-1, -1, 0, 0);
    }
    zVWLibrary* viewer = nullptr;
    ASSERT_TRUE(Eventually([&] {
        zInspectorDirector* director = zInspectorDirector::FindForItem(made);
        viewer = director ? dynamic_cast<zVWLibrary*>(director->GetViewer(0)) : nullptr;
        return viewer && viewer->IsState(zVWView::VW_LAID_OUT_STATE);
    })) << Notices();
    myDriver->RunUntilIdle();
    cPushButton* send = Button(*viewer->GetViewerWindow(), "Send");
    ASSERT_NE(send, nullptr);
    // Without a description the upload is refused and the window stays.
    myRecorder->AnswerNextBox(2);
    cUiDriver::Click(*send);
    myDriver->RunUntilIdle();
    ASSERT_FALSE(myRecorder->GetRecords().empty());
    EXPECT_EQ(myRecorder->Last().myNumber, zVWLibrary::kOneButtonBox);
    EXPECT_NE(Notices().find("You must fill in a title and a description before uploading."), std::string::npos) << Notices();
    ASSERT_NE(zInspectorDirector::FindForItem(made), nullptr);
    EXPECT_TRUE(ChildrenOf(kMailOutgoingFolderzOID).empty());
    // With one it goes: the window closes and the Task List uploads it.
    std::vector<zVWPlainText*> bodies;
    viewer->ForEachViewer([&](zVWView& theViewer) {
        if (auto* body = dynamic_cast<zVWPlainText*>(&theViewer))
            bodies.push_back(body);
        return 0;
    });
    ASSERT_EQ(bodies.size(), 1u);
    cView& text = *bodies[0]->GetTextPanorama();
    cUiDriver::Click(text);
    cUiDriver::TypeText(text, "A tool of mine.");
    cUiDriver::Click(*Button(*viewer->GetViewerWindow(), "Send"));
    ASSERT_TRUE(Eventually([&] { return zInspectorDirector::FindForItem(made) == nullptr; })) << Notices();
    ASSERT_TRUE(Eventually([&] { return ChildrenOf(kMailOutgoingFolderzOID).empty(); })) << myService.ReadLog();
    const zOID id = Permanent(made);
    EXPECT_TRUE(std::find(ChildrenOf(uploads).begin(), ChildrenOf(uploads).end(), id) != ChildrenOf(uploads).end())
        << "the local upload folder shows it";
    // What the service keeps, fetched afresh.
    id.DeleteFromStore(zOID::Removal::WithItem);
    ASSERT_EQ(Fetch(uploads, 0x02C0), 0);
    EXPECT_TRUE(std::find(ChildrenOf(uploads).begin(), ChildrenOf(uploads).end(), id) != ChildrenOf(uploads).end());
    ASSERT_EQ(Fetch(id, 0x02C0), 0);
    zItemLocker locker(id);
    auto* message = locker.GetPtrAs<zLibraryMsg>();
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->GetTitle().Std(), "My Tool");
    EXPECT_EQ(message->GetRating().Std(), "Not Yet Rated");
    EXPECT_EQ(message->GetDownloads(), 0);
    zItemLocker body(id, kSecondaryIndex);
    auto* secondary = body.GetPtrAs<zLibraryMsgSecondary>();
    ASSERT_NE(secondary, nullptr);
    EXPECT_EQ(secondary->GetDownloadName().Std(), "MYTOOL");
    EXPECT_EQ(secondary->GetUncompressedSize(), 15u);
    EXPECT_GT(secondary->GetCompressedSize(), 0u);
}

} // namespace
