#include "protocol/upload_waiter.h"

#include "documents/document.h"
#include "items/attachment_file_spec.h"
#include "items/attribute_ids.h"
#include "items/item.h"
#include "items/pointer_list.h"
#include "protocol/cancel_requests.h"
#include "protocol/circuit_keeper.h"
#include "protocol/circuit_manager.h"
#include "protocol/end_of_group.h"
#include "protocol/new_zoid_request.h"
#include "protocol/status_response.h"
#include "store/object_store.h"
#include "store/oid_translator.h"
#include "store/pod.h"
#include "store/pod_chores.h"
#include "store/pod_streams.h"
#include "store/pod_transfer.h"

namespace {

constexpr uint16_t kContentKindBits = 0x0F00;
constexpr uint16_t kOwnRecordOnly = 0x0040;
constexpr uint16_t kFileContent = 0x0800;

} // namespace

zUploadWaiter::zUploadWaiter(const zOID& theItem, std::unique_ptr<zServiceMessage> theRequest)
    : zResponseWaiter(std::move(theRequest)), myItem(theItem)
{
    if (zCircuitManager* manager = zCircuitManager::Get()) {
        myItemCircuit = manager->AddWaiterForCatalog(theItem.GetType(), this);
        if (!GetCircuit())
            KeepCircuit(myItemCircuit);
    }
}

zUploadWaiter::~zUploadWaiter()
{
    // The service holds a group it has begun; one that will never end is dropped there.
    if (myTurnTaken && !myGroupAnswered && !IsCancelled()) {
        try {
            zCircuitManager* manager = zCircuitManager::Get();
            const uint32_t circuit = manager ? manager->LookupCatalog(myItem.GetType()) : myItem.GetType();
            zCancelRequestsSR cancel(circuit, nullptr, nullptr);
            cancel.SetMode(zCancelRequestsSR::kCancelUploadGroup);
            cancel.Send(nullptr, 0);
        } catch (...) {
            // No circuit any more: the service drops the group with the session.
        }
    }
    PassItemTurn();
    mySecondaryLocker.Unlock();
    myPartLocker.Unlock();
}

const zOID& zUploadWaiter::CurrentItemID()
{
    if (zObjectStore* store = zObjectStore::Get())
        if (zOIDTranslator* translator = store->GetTranslator())
            translator->Translate(myItem);
    return myItem;
}

void zUploadWaiter::SendRequest()
{
    ProceedWithUpload();
}

void zUploadWaiter::ProceedWithUpload()
{
    // A temporary id goes out only once the service has replaced it.
    if (CurrentItemID().GetKind() != zOID::kServiceKind)
        return;
    SetSent();
    if (myItemCircuit)
        myItemCircuit->TakeTurn(this);
    else
        TakeTurn();
}

int zUploadWaiter::TakeTurn()
{
    if (!IsSent() || myTurnTaken)
        return 0;
    myTurnTaken = true;
    if (IsAddRequest())
        zResponseWaiter::SendRequest();   // the parts follow its confirmation
    else
        Continue();
    return 1;
}

void zUploadWaiter::Continue()
{
    // The parts of an add follow only its confirmation.
    if (myGroupNumber != 0 || IsCancelled() || !myTurnTaken || (IsAddRequest() && !IsAnswered()))
        return;
    if (myNextPart != 0) {
        // Progress for the notifyees that follow every step.
        SetArrival(myItem, uint16_t(myNextPart - 1));
        Deliver();
        SetArrival(zOID(), 0);
    }
    if (myPodInProgress) {
        myPodInProgress = SendPodMessage(false);
        return;
    }
    const zOID& id = CurrentItemID();
    if (myNextPart == kPrimaryIndex) {
        myItemLocker.Lock(id);
        auto* item = myItemLocker.GetPtrAs<zItem>();
        if (!item) {
            SetStatus(1);
            Cancel();
            PassItemTurn();
            return;
        }
        myLastPart = item->GetLastPart();
        const uint16_t held = item->GetReplicateFlags();
        // The content kinds the service will hold, and the last pod of each class completes the
        // item's content there.
        item->SetContentKind(0);
        uint16_t lastOfClass[3] = {};
        for (uint16_t part = kFirstPodIndex; part <= myLastPart; ++part) {
            zItemLocker locker(id, part);
            const auto* pod = locker.GetPtrAs<zPod>();
            if (!pod)
                continue;
            const uint16_t kind = uint16_t(pod->GetFlags() & kContentKindBits);
            item->SetContentKind(kind);
            if (kind & (zPod::kKind100 | zPod::kDefaultKind))
                lastOfClass[0] = part;
            if (kind & zPod::kKind400)
                lastOfClass[1] = part;
            if (kind & zPod::kFileKind)
                lastOfClass[2] = part;
        }
        for (uint16_t part : lastOfClass) {
            zItemLocker locker(id, part);
            if (auto* pod = part != 0 ? locker.GetPtrAs<zPod>() : nullptr)
                pod->ChangeFlags(zPod::kSetsOwnerContent);
        }
        item->Send(this, 0);
        if ((held & ~kOwnRecordOnly) == 0)
            myNextPart = myLastPart;   // the item holds nothing but its record
        ++myNextPart;
        return;
    }
    if (myNextPart == kSecondaryIndex) {
        ++myNextPart;
        mySecondaryLocker.Lock(id, kSecondaryIndex);
        if (zStorable* secondary = mySecondaryLocker.GetPtr()) {
            secondary->Send(this, 0);
            return;
        }
    }
    // The pods; parts missing from the store are skipped.
    for (; myNextPart <= myLastPart; ++myNextPart) {
        myPartLocker.Unlock();
        myPartLocker.Lock(id, myNextPart);
        if (auto* pod = myPartLocker.GetPtrAs<zPod>()) {
            // A file still being compressed into its pod goes once its last block is in.
            if ((pod->GetFlags() & zPod::kIncomplete) != 0) {
                ContinueAfterCompression(*pod);
                return;
            }
            ++myNextPart;
            myPodInProgress = SendPodMessage(true);
            return;
        }
    }
    SendEndOfGroup();
}

void zUploadWaiter::ContinueAfterCompression(zPod& thePod)
{
    auto* stream = dynamic_cast<zCompressPodStream*>(thePod.GetHookedStream());
    zCompressChore* chore = stream ? stream->GetCompressChore() : nullptr;
    if (!chore || !myItemCircuit) {
        // Nothing will complete the pod: the upload cannot send it.
        SetStatus(1);
        Cancel();
        PassItemTurn();
        return;
    }
    // The waiter may have gone when the compression ends: it is asked for on its circuit.
    const uint32_t circuitID = myItemCircuit->GetCircuitID();
    chore->SetUploadNotice([this, circuitID] {
        zCircuitManager* manager = zCircuitManager::Get();
        zCircuitKeeper* circuit = manager ? manager->FindCircuitByIDAny(circuitID, true) : nullptr;
        if (circuit && circuit->IndexOfWaiter(this) >= 0)
            Continue();
    });
}

bool zUploadWaiter::SendPodMessage(bool theFirst)
{
    auto* pod = myPartLocker.GetPtrAs<zPod>();
    if (!pod)
        return false;
    if (theFirst)
        pod->Send(this, 0);
    else
        zPodPart(pod->GetzOID(), pod->GetPartNumber()).Send(this, 0);
    // The transfer reader goes once the pod's last byte is in a message.
    return pod->GetTransfer() != nullptr;
}

void zUploadWaiter::SendEndOfGroup()
{
    zEndOfGroupSM end(myItem.GetType());
    end.Send(nullptr, 0);
    myGroupNumber = end.GetMessageNumber();
    if (!IsAddRequest() && GetRequest())
        zResponseWaiter::SendRequest();
    mySecondaryLocker.Unlock();
    myPartLocker.Unlock();
    PassItemTurn();
}

void zUploadWaiter::PassItemTurn()
{
    if (!myItemLocker)
        return;
    if (myItemCircuit)
        myItemCircuit->PassTurn(this);
    myItemLocker.Unlock();
}

bool zUploadWaiter::HandleResponse(zServiceMessage& theMessage)
{
    // The item's permanent id is taken at its answer: the translator may let the pair go before
    // the upload does.
    if (theMessage.GetClassID() == zNewzOIDResponseSM::kClassID)
        CurrentItemID();
    auto* status = dynamic_cast<zStatusResponseSM*>(&theMessage);
    if (status && !status->IsLocal()) {
        if (GetRequest() && status->GetMessageNumber() == GetRequest()->GetMessageNumber() && status->GetStatus() != 0)
            myGroupAnswered = true;   // the occasion failed: the upload ends
        else if (myGroupNumber != 0 && status->GetMessageNumber() == myGroupNumber) {
            const uint16_t code = status->GetStatus();
            myGroupAnswered = code != kGroupPending;
            if (code == 0)
                MarkUploaded();
            else if (code != kGroupPending)
                SetStatus(code);
            return true;
        }
    }
    return zResponseWaiter::HandleResponse(theMessage);
}

void zUploadWaiter::MarkUploaded()
{
    const zOID& id = CurrentItemID();
    for (uint16_t part = kPrimaryIndex; part <= myLastPart; ++part) {
        zItemLocker locker(id, part);
        if (zStorable* stored = locker.GetPtr()) {
            stored->SetStateFlags(zStorable::kFromService, true);
            stored->SetStateFlags(zStorable::kChangedLocally, false);
        }
    }
}

void zUploadDocumentWaiter::SendRequest()
{
    if (!IsStarted())
        return;
    if (zObjectStore* store = zObjectStore::Get(); store && !store->CanTranslatezOIDs())
        return;
    PrepareAttachments();
    ProceedWithUpload();
}

void zUploadDocumentWaiter::PrepareAttachments()
{
    zItemLocker locker(CurrentItemID());
    auto* document = locker.GetPtrAs<zDocument>();
    // The attachment list of a document that came from the service names files of the peer's
    // choosing: nothing of this machine is read for it.
    if (!document || document->HasState(zStorable::kFromService) || (document->GetReplicateFlags() & kFileContent))
        return;
    if (auto list = document->GetAttribute(aidFileNames).TakeObject<zPointerListIterator>()) {
        for (list->First(); !list->IsDone(); list->Next()) {
            auto* spec = dynamic_cast<zAttachmentFileSpec*>(list->GetCurrent());
            if (spec && !spec->IsDirectory() && spec->GetPodPart() == 0)
                document->AttachFileSpec(*spec);
        }
    }
    document->PrepareAttachmentsForUpload();
    document->SetContentFlag800(true);
}
