// Addressing mail from the address book, the real client against the real local service: the
// Address dialog fills To: and cc: from the book (and leaves them alone on Cancel); a typed name
// that several entries match is settled in the Address Conflict dialog when the message is sent;
// the addresses of a received message are picked in the Save Addresses dialog. Recipients and the
// subject are typed into the message's window with key events.

#include "messaging/addr_book_entry.h"
#include "messaging/addr_resolution_dialog.h"
#include "messaging/address_book.h"
#include "messaging/addressing_dialog.h"
#include "messaging/copy_addr_to_pab_dialog.h"
#include "messaging/mail_msg.h"
#include "platform/ui/dialog_box.h"
#include "platform/ui/edit_control.h"
#include "platform/ui/list_box.h"
#include "platform/ui/menu.h"
#include "tests/e2e/e2e_fixture.h"
#include "tests/fixtures/ui/ui_driver.h"

namespace {

constexpr uint16_t kNewMailMessage = 8472;

// The tests share one pattern: queue a handler for the next dialog, click the design button that
// opens it, then check the message, the book or the service's deliveries. Entries are made
// directly in the book, while messages are written through the window.
class MailAddressingEndToEndTest : public EndToEndTest {
protected:
    void SetUp() override
    {
        EndToEndTest::SetUp();
        // Seeded before the service starts, so the message is there from the beginning. Its
        // sender, second, and its cc:, host, are the two candidates the Save Addresses test
        // expects.
        Seed(MailTree({"demo", "second", "host"}, "Title: Desk meeting\nFrom: second\nCc: host\n\nAt nine.\n"));
        StartService();
    }

    // An entry of the book as the user would have made it.
    static void AddEntry(std::string_view theFirst, std::string_view theLast, std::string_view theAddress)
    {
        // The entry is created and filled in first and joins the book as a separate step below. A
        // failed ASSERT here leaves this helper but does not end the calling test.
        const zOID made = zAddrBookEntry::Create();
        {
            zItemLocker locker(made);
            auto* entry = locker.GetPtrAs<zAddrBookEntry>();
            ASSERT_NE(entry, nullptr);
            entry->SetFirstName(theFirst);
            entry->SetLastName(theLast);
            entry->SetAddress(theAddress);
        }
        zItemLocker book(kPersonalAddressBookzOID);
        ASSERT_NE(book.GetPtrAs<zAddressBook>(), nullptr);
        // Appended at the end, so the book keeps the order of the calls; the Address dialog does
        // its own sorting.
        book.GetPtrAs<zAddressBook>()->AddChild(made, kEndPositionzOID);
    }

    zVWMessage* NewMessageFromTheMenu()
    {
        // Counted before the click, so that the wait can tell the new window from those already
        // open.
        const size_t windows = myApp->GetDocWindowCount();
        cMenu& options = *myApp->GetDesktop()->GetMenuBar()->FindSubMenu("Options");
        cUiDriver::OpenMenuBarPopup(*myApp->GetMDIFrame(), options);
        EXPECT_TRUE(cUiDriver::ClickMenuItem(options, kNewMailMessage));
        return WaitForNewMessageWindow(windows);
    }
    // Gives "?" when the id does not lead to a mail message, so a lost draft cannot pass for one
    // with an empty To: line.
    static std::string ToOf(const zOID& theMessage)
    {
        zItemLocker locker(theMessage);
        auto* message = locker.GetPtrAs<zMailMsg>();
        return message ? message->GetToDisplay().Std() : "?";
    }
    static std::string CcOf(const zOID& theMessage)
    {
        zItemLocker locker(theMessage);
        auto* message = locker.GetPtrAs<zMailMsg>();
        return message ? message->GetCcDisplay().Std() : "?";
    }
    static cListBox& List(cDialogBox& theDialog, uint16_t theId)
    {
        auto* list = dynamic_cast<cListBox*>(theDialog.FindSubview(theId));
        EXPECT_NE(list, nullptr) << theId;
        return *list;
    }
    // A button that is not in the dialog also counts as disabled, so a false result says more when
    // the same id is seen enabled elsewhere in the test.
    static bool IsEnabled(cDialogBox& theDialog, uint16_t theId)
    {
        cView* button = theDialog.FindSubview(theId);
        return button && button->IsEnabled();
    }
};

}   // namespace

TEST_F(MailAddressingEndToEndTest, TheAddressDialogFillsToAndCcFromTheBookAndCancelLeavesThem)
{
    StartClient();
    AddEntry("Sam", "Second", "second");
    AddEntry("Hal", "Host", "host");
    zVWMessage* writing = NewMessageFromTheMenu();
    ASSERT_NE(writing, nullptr);
    // The id is kept because it identifies the message across dialogs, while the viewer is looked
    // up afresh after them.
    const zOID draft = writing->GetItemzOID();

    // Cancel after adding: nothing changes, and no cc: list is made.
    myDriver->AnswerNextDialog([&](cDialogBox& theDialog) {
        using D = zAddressingDialog;
        ASSERT_EQ(List(theDialog, D::kBookList).GetCount(), 2);
        cUiDriver::ClickRow(List(theDialog, D::kBookList), 0);
        cUiDriver::PressButton(theDialog, D::kAddCc);
        EXPECT_EQ(List(theDialog, D::kCcList).GetCount(), 1);
        // 3 is the Cancel button's id, here and in the Address Conflict dialog.
        cUiDriver::PressButton(theDialog, 3);
    });
    // The handler runs during this click. The dialog is finished when the click returns, so the
    // draft is read without waiting.
    ClickDesignButton(*writing, "Address");
    EXPECT_EQ(ToOf(draft), "");
    EXPECT_EQ(CcOf(draft), "");

    myDriver->AnswerNextDialog([&](cDialogBox& theDialog) {
        using D = zAddressingDialog;
        cListBox& book = List(theDialog, D::kBookList);
        // Sorted by last name: Host, then Second.
        EXPECT_EQ(book.GetTextAt(0).Std(), "Host, Hal");
        // No row is selected when the dialog opens, so there is nothing to add yet.
        EXPECT_FALSE(IsEnabled(theDialog, D::kAddTo));
        cUiDriver::ClickRow(book, 1);
        EXPECT_TRUE(IsEnabled(theDialog, D::kAddTo));
        EXPECT_TRUE(IsEnabled(theDialog, D::kAddCc));
        cUiDriver::PressButton(theDialog, D::kAddTo);
        EXPECT_FALSE(IsEnabled(theDialog, D::kAddTo)) << "the book's selection went with the add";
        // A double click adds to To: as well; the same address may go in twice.
        cUiDriver::ClickRow(book, 1, true);
        // One line from the button and one from the double click, both for Sam Second.
        EXPECT_EQ(List(theDialog, D::kToList).GetCount(), 2);
        cUiDriver::ClickRow(book, 0);
        cUiDriver::PressButton(theDialog, D::kAddCc);
        // A To: line selected: the other lists lose their selections and the Adds go grey.
        cUiDriver::ClickRow(List(theDialog, D::kToList), 1);
        EXPECT_TRUE(IsEnabled(theDialog, D::kRemoveTo));
        EXPECT_FALSE(IsEnabled(theDialog, D::kAddTo));
        EXPECT_EQ(List(theDialog, D::kCcList).GetSelectionCount(), 0);
        cUiDriver::PressButton(theDialog, D::kRemoveTo);
        // Remove takes out the selected line and leaves its twin with the same address: two lines
        // become one, so To: ends up with a single Sam Second.
        EXPECT_EQ(List(theDialog, D::kToList).GetCount(), 1);
        cUiDriver::PressButton(theDialog, D::kOk);
    });
    ClickDesignButton(*writing, "Address");
    // The message shows first name then last, unlike the dialog's "Host, Hal" form.
    EXPECT_EQ(ToOf(draft), "Sam Second");
    EXPECT_EQ(CcOf(draft), "Hal Host");

    // Typed subject, then Send: the message reaches both and keeps its title.
    writing = dynamic_cast<zVWMessage*>(zInspectorDirector::FindForItem(draft)->GetViewer(0));
    // Looked up again by the draft's id, so the test does not depend on the earlier viewer
    // outlasting the dialog's changes.
    ASSERT_NE(writing, nullptr);
    TypeInto(Field(*writing, "Subject:"), "Seating plan");
    // Taken before Send, so that the counts below cover deliveries made from this point on.
    const uint64_t mark = myService.TraceMark();
    ClickDesignButton(*writing, "Send");
    // Delivery happens in the service after the click has returned, hence the polling. Exactly one
    // delivery to each member is expected.
    ASSERT_TRUE(Eventually([&] { return DeliveriesTo(mark, "second") == 1 && DeliveriesTo(mark, "host") == 1; }))
        << Notices() << myService.ReadLog();
    // After sending, the message is reached through Permanent and not by the draft's id as it
    // stands.
    zItemLocker locker(Permanent(draft));
    ASSERT_NE(locker.GetPtrAs<zMailMsg>(), nullptr);
    EXPECT_EQ(locker.GetPtrAs<zMailMsg>()->GetTitle().Std(), "Seating plan");
}

TEST_F(MailAddressingEndToEndTest, ANameThatSeveralEntriesMatchIsSettledWhenTheMessageIsSent)
{
    StartClient();
    AddEntry("Sam", "Second", "second");
    AddEntry("Sam", "Host", "host");
    zVWMessage* writing = NewMessageFromTheMenu();
    ASSERT_NE(writing, nullptr);
    const zOID draft = writing->GetItemzOID();
    // Sam is the first name of both entries, so the typed text alone cannot decide between second
    // and host. The question is put off until Send.
    TypeInto(Field(*writing, "To:"), "Sam");
    TypeInto(Field(*writing, "Subject:"), "Lunch");

    // Cancel stops the send: the message stays a draft, in its window.
    myDriver->AnswerNextDialog([&](cDialogBox& theDialog) {
        EXPECT_EQ(theDialog.GetTitle().Std(), "Address Conflict");
        // The dialog shows the typed name with a full stop after it.
        EXPECT_EQ(dynamic_cast<cControl*>(theDialog.FindSubview(zAddrResolutionDlg::kNameText))->GetText().Std(), "Sam.");
        cListBox& choices = List(theDialog, zAddrResolutionDlg::kChoiceList);
        EXPECT_EQ(choices.GetCount(), 2);
        EXPECT_EQ(choices.GetSelectedIndex(), 0);
        cUiDriver::PressButton(theDialog, 3);
    });
    ClickDesignButton(*writing, "Send");
    ASSERT_NE(zInspectorDirector::FindForItem(draft), nullptr);
    {
        zItemLocker locker(draft);
        ASSERT_NE(locker.GetPtrAs<zMailMsg>(), nullptr);
        // Still being a draft and having no send task show together that the cancelled send left
        // nothing under way.
        EXPECT_TRUE(locker.GetPtrAs<zMailMsg>()->IsDraft());
        EXPECT_TRUE(locker.GetPtrAs<zMailMsg>()->GetSendTaskzOID().IsNull());
    }

    // A double click on a line takes it.
    std::string chosen;
    myDriver->AnswerNextDialog([&](cDialogBox& theDialog) {
        cListBox& choices = List(theDialog, zAddrResolutionDlg::kChoiceList);
        // Row 1 is taken because row 0 starts out selected: the double click has to make the
        // choice itself. The text is kept for working out the recipient after the dialog has gone.
        chosen = choices.GetTextAt(1).Std();
        cUiDriver::ClickRow(choices, 1, true);
    });
    writing = dynamic_cast<zVWMessage*>(zInspectorDirector::FindForItem(draft)->GetViewer(0));
    const uint64_t mark = myService.TraceMark();
    ClickDesignButton(*writing, "Send");
    // The order of the choices is not assumed; the recipient is read from the chosen line. The
    // search is case-sensitive, so the last name "Second" does not match but the address "second"
    // does. Without a match the member is host.
    const std::string member = chosen.find("second") != std::string::npos ? "second" : "host";
    EXPECT_NE(chosen.find("Sam "), std::string::npos) << chosen;
    ASSERT_TRUE(Eventually([&] { return DeliveriesTo(mark, member) == 1; })) << Notices() << myService.ReadLog();
    // The entry that was not chosen must get nothing, counted from the same mark.
    EXPECT_EQ(DeliveriesTo(mark, member == "second" ? "host" : "second"), 0u);
}

TEST_F(MailAddressingEndToEndTest, TheAddressesOfAReceivedMessageArePickedForTheBook)
{
    StartClient();
    // The seeded message has to reach the client first; waiting for a non-empty result also makes
    // front() valid on the next line.
    ASSERT_TRUE(Eventually([&] { return !MailTitled("Desk meeting").empty(); })) << myService.ReadLog();
    const zOID received = MailTitled("Desk meeting").front();
    zMailMsg::OpenInWindow(received);
    // The director, its viewer and the finished layout may come at different moments. A null at
    // either step counts as not ready and the wait goes on, so the casts after it can be
    // dereferenced.
    ASSERT_TRUE(Eventually([&] {
        zInspectorDirector* director = zInspectorDirector::FindForItem(received);
        auto* viewer = director ? dynamic_cast<zVWMessage*>(director->GetViewer(0)) : nullptr;
        return viewer && viewer->IsState(zVWView::VW_LAID_OUT_STATE);
    })) << Notices();
    ASSERT_TRUE(myDriver->RunUntilIdle());
    auto& reading = *dynamic_cast<zVWMessage*>(zInspectorDirector::FindForItem(received)->GetViewer(0));

    myDriver->AnswerNextDialog([&](cDialogBox& theDialog) {
        cListBox& candidates = List(theDialog, zCopyAddrToPABDlg::kList);
        ASSERT_EQ(candidates.GetCount(), 2);
        EXPECT_EQ(candidates.GetSelectionCount(), 2) << "every line starts selected";
        // Deselecting every line greys Add; one line again enables it.
        cUiDriver::ClickRow(candidates, 0);
        // Each click toggles one line and leaves the other alone: from both selected, row 0 goes
        // off, then row 1, and nothing is left.
        cUiDriver::ClickRow(candidates, 1);
        EXPECT_FALSE(IsEnabled(theDialog, zCopyAddrToPABDlg::kAdd));
        cUiDriver::ClickRow(candidates, 1);
        EXPECT_TRUE(IsEnabled(theDialog, zCopyAddrToPABDlg::kAdd));
        // Row 1 alone is selected now, so one address should be copied. The final check shows that
        // it is host.
        cUiDriver::PressButton(theDialog, zCopyAddrToPABDlg::kAdd);
    });
    ClickDesignButton(reading, "Copy to Address Book");
    std::vector<std::string> book;
    // Reads the book itself instead of the dialog. Children that are not address entries are
    // skipped.
    for (const zOID& child : ChildrenOf(kPersonalAddressBookzOID)) {
        zItemLocker locker(child);
        if (auto* entry = locker.GetPtrAs<zAddrBookEntry>())
            book.push_back(entry->GetAddress().Std());
    }
    // Comparing the whole list also proves that the deselected address, second, was not added.
    EXPECT_EQ(book, std::vector<std::string>{"host"});
}
