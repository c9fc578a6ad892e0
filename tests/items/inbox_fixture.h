#pragma once
// The Inbox tree of a new store, in a fresh home: "The List", the Inbox with its two fixed
// children (the mail top folder and Downloads), the Task List that subscriptions queue into, the
// profile the surcharge threshold is read from, and priced documents to put in them.

#include "documents/doc_init.h"
#include "documents/document.h"
#include "items/downloads_folder.h"
#include "items/inbox_folder.h"
#include "items/list_folder.h"
#include "items/mail_inbox_folder.h"
#include "items/mail_outbox_folder.h"
#include "platform/core/profile.h"
#include "platform/frame/app_holders.h"
#include "resources/program_resources.h"
#include "tasks/subscription.h"
#include "tasks/task.h"
#include "tasks/task_manager.h"
#include "tests/fixtures/client/model_services_scope.h"
#include "tests/items/folder_fixture.h"

#include <memory>
#include <string>
#include <vector>

class InboxTest : public FolderTest {
protected:
    static void SetUpTestSuite() { InstallProgramResources(); }
    void SetUp() override
    {
        FolderTest::SetUp();
        myProfile = std::make_unique<cProfile>(myHome.GetPath() / "orvane.ini");
        SetAppProfileObject(myProfile.get());
        RegisterClasses();
        zListFolder::Create(kListFolderzOID);
        zInboxFolder::CreateWithzOID(kInboxFolderzOID);
        zMailInboxFolder::CreateWithzOID(kMailTopFolderzOID);
        zDownloadsFolder::CreateWithzOID(kDownloadsFolderzOID);
        for (const zOID& fixed : {kMailTopFolderzOID, kDownloadsFolderzOID})
            ASSERT_TRUE(Inbox().AddChild(fixed, kEndPositionzOID, 0));
    }
    void TearDown() override
    {
        myInboxLocker.Unlock();
        myListLocker.Unlock();
        SetAppProfileObject(nullptr);
        FolderTest::TearDown();
    }
    static void RegisterClasses()
    {
        zDocInit::RegisterClasses();
        RegisterTaskClasses();
        zSMTaskManager::RegisterClass();
        RegisterSubscriptionClasses();
    }
    void ReopenInbox()
    {
        myInboxLocker.Unlock();
        myListLocker.Unlock();
        ReopenFolders();
        RegisterClasses();
    }
    void SetThreshold(int theThreshold)
    {
        ASSERT_TRUE(myProfile->ProfileWriteInt("Preferences", "SurchargeThreshold", theThreshold));
    }

    // A document with theSurcharge at level 2; one not held lacks content the service has.
    static zOID Document(std::string_view theTitle, int16_t theSurcharge, bool theHeld = false)
    {
        const zOID id = zDocument::CreateNew(false, zDocument::kItemType, 4101);
        zItemLocker locker(id);
        auto* document = locker.GetPtrAs<zDocument>();
        document->SetTitle(theTitle);
        document->SetDocSurcharge(theSurcharge);
        if (!theHeld) {
            document->SetContentKind(0x0200);
            document->ClearContentHeld(0x0200);
        }
        return id;
    }
    zInboxFolder& Inbox() { return Get<zInboxFolder>(myInboxLocker, kInboxFolderzOID); }
    zListFolder& List() { return Get<zListFolder>(myListLocker, kListFolderzOID); }
    std::vector<zOID> ChildrenOf(const zOID& theFolder)
    {
        zItemLocker locker;
        return Get<zFolder>(locker, theFolder).GetChildIDs();
    }
    bool Contains(const zOID& theFolder, const zOID& theChild)
    {
        zItemLocker locker;
        return Get<zFolder>(locker, theFolder).HasChild(theChild);
    }
    // The message boxes the test has seen.
    size_t BoxCount() const
    {
        size_t count = 0;
        for (const auto& record : myNotices.GetRecords())
            count += record.myKind == cLogPresenter::Record::Kind::MessageBox ? 1 : 0;
        return count;
    }

    // The surcharge question is the application's, as in the program.
    ModelServicesScope myServices;
    std::unique_ptr<cProfile> myProfile;
    zItemLocker myInboxLocker;
    zItemLocker myListLocker;
};
