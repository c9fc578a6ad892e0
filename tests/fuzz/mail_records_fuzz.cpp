// The readers of mail: a mail message, its body, the person entries, and the discussions' notes
// and folders with their bodies through the constructor table in the store form and the
// service's form, an address list on its own, and a gateway's inbound file. The first byte chooses
// the reader. A record that reads is written again in its form, and what its writer makes must
// read again.

#include "documents/doc_init.h"
#include "localservice/mail_service.h"
#include "messaging/addr_book_entry.h"
#include "messaging/address_book.h"
#include "messaging/discussion_folder.h"
#include "messaging/mail_msg.h"
#include "messaging/mail_msg_secondary.h"
#include "messaging/member_dir_entry.h"
#include "messaging/messaging_classes.h"
#include "messaging/note_message.h"
#include "messaging/person_info_entry.h"
#include "store/decompressor.h"
#include "tests/fuzz/fuzz_records.h"
#include "tests/fuzz/fuzz_store.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
void OrvaneFuzzSeeds(std::vector<std::string>& seeds);

namespace {

enum Reader : uint8_t { kStoreRecord, kWireRecord, kAddressList, kInbound, kReaderCount };

void EnsureStore()
{
    static bool isOpen = false;
    if (!isOpen) {
        OpenFuzzStore(OrvaneFuzzHome() / "mail");
        // Notes are documents: their classes and value classes (a link among them) come first,
        // as the program's start-up registers them.
        zDocInit::RegisterClasses();
        zDocInit::RegisterAttributes();
        RegisterMessagingClasses();
        isOpen = true;
    }
}

// The records this target is about; the constructor table also reads the other classes, whose
// own targets check them (some, such as the service's item answers, are read and written in
// different shapes on purpose).
bool IsMailRecord(const zTransferable& theObject)
{
    return dynamic_cast<const zMailMsg*>(&theObject) || dynamic_cast<const zMailMsgSecondary*>(&theObject) ||
           dynamic_cast<const zAddressBook*>(&theObject) || dynamic_cast<const zPersonInfoEntry*>(&theObject) ||
           dynamic_cast<const zNoteMessage*>(&theObject) || dynamic_cast<const zNoteMessageSecondary*>(&theObject) ||
           dynamic_cast<const zDiscussionFolder*>(&theObject) || dynamic_cast<const zDiscussionFolderSecondary*>(&theObject);
}

void RoundTrip(const uint8_t* theBytes, size_t theSize, uint16_t theForm)
{
    std::unique_ptr<zTransferable> object;
    OrvaneFuzzRun([&] {
        zDecompressor source(theBytes, uint32_t(theSize), theForm);
        object = CreateStorable(source);
    });
    if (!object || !IsMailRecord(*object))
        return;
    zLinearizer out(0, theForm);
    bool isWritten = false;
    OrvaneFuzzRun([&] {
        object->Linearize(out);
        isWritten = true;
    });
    if (!isWritten)
        return;
    try {
        zDecompressor again(out.GetBuffer(), out.GetLength(), theForm);
        if (!CreateStorable(again))
            std::abort();
    } catch (const cError&) {
        std::abort();
    }
}

std::string Seed(Reader theReader, const std::vector<uint8_t>& theBytes)
{
    std::string seed(1, char(theReader));
    seed.append(theBytes.begin(), theBytes.end());
    return seed;
}

// theObject's bytes in both forms, each behind its reader's byte.
void AddBothForms(std::vector<std::string>& theSeeds, zTransferable& theObject)
{
    theSeeds.push_back(Seed(kStoreRecord, FuzzRecordBytes(theObject, zLinearizer::StoreForm)));
    theSeeds.push_back(Seed(kWireRecord, FuzzRecordBytes(theObject, zLinearizer::WireForm)));
}

// A discussion with a branch and a note addressed to a member, and their bodies: the branch list
// and the counts are in the store form only.
void AddDiscussionSeeds(std::vector<std::string>& theSeeds)
{
    const zOID discussion = zDiscussionFolder::Create(zOID());
    const zOID branch = zDiscussionFolder::Create(discussion);
    const zOID note = zNoteMessage::Create();
    zItemLocker locker(discussion);
    auto* folder = locker.GetPtrAs<zDiscussionFolder>();
    if (!folder || branch.IsNull() || note.IsNull())
        return;
    folder->SetTitle("Tides");
    folder->SetFromDisplay("Second Member");
    folder->SetDaysBeforeDiscard(30);
    folder->AddChild(note, kEndPositionzOID);
    folder->AddChild(branch, kEndPositionzOID);
    folder->SetLastNoteRead(note);
    AddBothForms(theSeeds, *folder);
    zItemLocker body(discussion, kSecondaryIndex);
    if (auto* secondary = body.GetPtrAs<zDiscussionFolderSecondary>())
        AddBothForms(theSeeds, *secondary);
    zItemLocker noteLocker(note);
    if (auto* message = noteLocker.GetPtrAs<zNoteMessage>()) {
        message->SetTitle("High water");
        message->SetToAddress(zAddress(1, "second"));
        AddBothForms(theSeeds, *message);
    }
    zItemLocker noteBody(note, kSecondaryIndex);
    if (auto* secondary = noteBody.GetPtrAs<zNoteMessageSecondary>())
        AddBothForms(theSeeds, *secondary);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 0x10000)
        return 0;
    EnsureStore();
    switch (Reader(data[0] % kReaderCount)) {
    case kStoreRecord:
        RoundTrip(data + 1, size - 1, zLinearizer::StoreForm);
        break;
    case kWireRecord:
        RoundTrip(data + 1, size - 1, zLinearizer::WireForm);
        break;
    case kAddressList:
        OrvaneFuzzRun([&] {
            zDecompressor source(data + 1, uint32_t(size - 1), zLinearizer::StoreForm);
            ListOfzAddress list;
            list.Read(source);
            zLinearizer out(0, zLinearizer::StoreForm);
            list.Write(out);
            zDecompressor again(out.GetBuffer(), out.GetLength(), zLinearizer::StoreForm);
            ListOfzAddress read;
            read.Read(again);
            if (read.GetCount() != list.GetCount())
                std::abort();
        });
        break;
    default: {
        const lsMailService::InboundMail mail =
            lsMailService::ParseInbound(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
        if (mail.myBody.size() > size)
            std::abort();
        break;
    }
    }
    return 0;
}

void OrvaneFuzzSeeds(std::vector<std::string>& seeds)
{
    EnsureStore();
    const zOID id = zMailMsg::Create();
    {
        zItemLocker locker(id);
        auto* message = locker.GetPtrAs<zMailMsg>();
        message->SetTitle("Lunch");
        message->SetToDisplay("second\r\nIN:reader@example.org");
        message->SetCcDisplay("CIS:71234,567");
        for (uint16_t form : {zLinearizer::StoreForm, zLinearizer::WireForm})
            seeds.push_back(Seed(form == zLinearizer::StoreForm ? kStoreRecord : kWireRecord, FuzzRecordBytes(*message, form)));
        zItemLocker body(id, kSecondaryIndex);
        if (auto* secondary = body.GetPtrAs<zMailMsgSecondary>()) {
            for (uint16_t form : {zLinearizer::StoreForm, zLinearizer::WireForm})
                seeds.push_back(Seed(form == zLinearizer::StoreForm ? kStoreRecord : kWireRecord, FuzzRecordBytes(*secondary, form)));
            zLinearizer list(0, zLinearizer::StoreForm);
            secondary->GetToList().Write(list);
            seeds.push_back(Seed(kAddressList, std::vector<uint8_t>(list.GetBuffer(), list.GetBuffer() + list.GetLength())));
        }
    }
    const zOID entry = zAddrBookEntry::Create();
    {
        zItemLocker locker(entry);
        auto* person = locker.GetPtrAs<zAddrBookEntry>();
        person->SetFirstName("Kim");
        person->SetLastName("Roe");
        person->SetNickname("kim");
        person->SetOrganization("Tide Tables");
        seeds.push_back(Seed(kStoreRecord, FuzzRecordBytes(*person, zLinearizer::StoreForm)));
    }
    const zOID member = zMemberDirEntry::Create();
    {
        zItemLocker locker(member);
        auto* person = locker.GetPtrAs<zMemberDirEntry>();
        person->SetAddress("second");
        seeds.push_back(Seed(kWireRecord, FuzzRecordBytes(*person, zLinearizer::WireForm)));
    }
    AddDiscussionSeeds(seeds);
    const std::string inbound = "From: INTERNET:reader@example.org\r\nTo: demo\r\nSubject: Tides\r\n\r\nHigh at noon.\r\n";
    seeds.push_back(Seed(kInbound, std::vector<uint8_t>(inbound.begin(), inbound.end())));
}
