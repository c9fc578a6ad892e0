#pragma once
// Mail in a fresh store, as the services start-up leaves it: the mail top folder with Drafts,
// Outgoing Mail, Sent Mail and the personal address book, the two task lists with the Check Mail
// task first in the Task List, the messaging classes registered, and a logged-in member.

#include "messaging/address_book.h"
#include "messaging/mail_msg.h"
#include "messaging/mail_msg_secondary.h"
#include "messaging/messaging_classes.h"
#include "tasks/check_mail_task.h"
#include "tests/items/inbox_fixture.h"

#include <memory>
#include <string>

// The member the program runs for.
class cTestMember : public cAppUser {
public:
    explicit cTestMember(std::string theName) : myName(std::move(theName)) {}
    const std::string& GetUserName() const override { return myName; }

private:
    std::string myName;
};

class MailTest : public InboxTest {
protected:
    void SetUp() override
    {
        InboxTest::SetUp();
        SetAppUser(std::make_unique<cTestMember>("demo"));
        RegisterMessagingClasses();
        zMailBoxFolder::CreateWithzOID(kMailDraftsFolderzOID);
        zMailOutboxFolder::CreateWithzOID(kMailOutgoingFolderzOID);
        zMailBoxFolder::CreateWithzOID(kMailSentFolderzOID);
        zAddressBook::Create(1, kPersonalAddressBookzOID);
        for (const zOID& list : {kTaskManagerzOID, kSystemTaskManagerzOID})
            if (!list.IsInStore())
                zSMTaskManager::Create(list);
        zSMCheckMailTask::Create();
        zItemLocker locker;
        Get<zSMTaskManager>(locker, kTaskManagerzOID).AddTask(kCheckMailTaskzOID, false, false);
    }
    void TearDown() override
    {
        SetAppUser(nullptr);
        InboxTest::TearDown();
    }
    void Reopen()
    {
        ReopenInbox();
        RegisterMessagingClasses();
    }

    // A new draft in Drafts with theTo as its To: text.
    static zOID Draft(std::string_view theTo, std::string_view theTitle = "Lunch")
    {
        const zOID id = zMailMsg::Create();
        {
            zItemLocker locker;
            auto& message = Get<zMailMsg>(locker, id);
            message.SetTitle(theTitle);
            message.SetToDisplay(theTo);
        }
        zItemLocker drafts;
        EXPECT_TRUE(Get<zFolder>(drafts, kMailDraftsFolderzOID).AddChild(id, kEndPositionzOID, 1));
        return id;
    }
    static std::vector<zOID> Tasks(const zOID& theList)
    {
        zItemLocker locker;
        auto& list = Get<zSMTaskManager>(locker, theList);
        std::vector<zOID> tasks;
        for (uint16_t at = 0; at < list.GetTaskCount(); ++at)
            tasks.push_back(list.GetToken(at).GetTaskzOID());
        return tasks;
    }
};
