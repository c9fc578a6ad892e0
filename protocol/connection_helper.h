#pragma once
// zConnectionHelper: makes an item available before it is opened. On line it asks the service for
// the item (record and depth 3 refresh) and waits, under a hidden modal dialog that keeps the
// user's input away and shows the wait cursor, until the waiter is done; off line it asks with the
// "Open" dialog whether to connect now, to put the item into the Inbox for the next connection, or
// to cancel. The caller acts on the command it answers: 8631 open, 8629 nothing to open, 8654 put
// into the Inbox.

#include "items/oid.h"
#include "platform/frame/kes_general.h"
#include "platform/ui/bureaucrat.h"
#include "platform/ui/dialog_box.h"

#include <cstdint>
#include <functional>
#include <memory>

class cWaitCursor;

// The connection the user asked for did not come up.
class xHostConnectionFailure : public xKesGeneral {
    OV_CLASS(xHostConnectionFailure, xKesGeneral)
    static constexpr uint16_t kCode = 13398;
    xHostConnectionFailure() : xKesGeneral(kCode, KeepRunning) {}
};

// An item could not be brought from the service; the viewers catch it.
class xReplicateFailure : public xKesGeneral {
    OV_CLASS(xReplicateFailure, xKesGeneral)
    static constexpr uint16_t kCode = 13397;
    using xKesGeneral::xKesGeneral;
    xReplicateFailure() : xKesGeneral(kCode, KeepRunning) {}
};

// The user chose not to connect (or not to pay) for an item: the question was the answer, so the
// exception comes marked as reported and nothing more is said.
class xUserDidntConnect : public xKesGeneral {
    OV_CLASS(xUserDidntConnect, xKesGeneral)
    static constexpr uint16_t kCode = 13395;
    xUserDidntConnect() : xKesGeneral(kCode, KeepRunning) { SetSpareWord(1); }
};

// The download that Connect queues for the item: its end tells the dialog (8621). Destroying the
// handle stops that; Withdraw also takes the task out of its list and the store.
class zPendingDownload {
public:
    virtual ~zPendingDownload() = default;
    virtual void Withdraw() = 0;
};

class zConnectionHelper : public cBureaucrat {
    OV_CLASS(zConnectionHelper, cBureaucrat)

    enum Command : uint16_t {
        kCancel = 8629,
        kConnect = 8631,
        kAddToInbox = 8654,
        kWaitOver = 8621,
        kConnected = 8705,
        kConnectFailed = 8706,
    };
    static constexpr uint16_t kTemplateID = 8638;
    static constexpr uint16_t kFetchFlags = 0x3040;
    static constexpr uint16_t kWaiterPriority = 6;
    static constexpr uint16_t kDownloadFlags = 0x40;

    // The task list's part: queues a download of theItem with theFlags to run next once connected,
    // whose end sends 8621 to theTarget; null when none could be made. Without a hook, Connect
    // only connects.
    using DownloadTaskHook =
        std::function<std::unique_ptr<zPendingDownload>(const zOID& theItem, uint16_t theFlags, cBureaucrat* theTarget)>;
    static void SetDownloadTaskHook(DownloadTaskHook theHook);
    static const DownloadTaskHook& GetDownloadTaskHook();

    // theTarget, when not null, is fetched instead of theItem.
    zConnectionHelper(cBureaucrat* theOwner, const zOID& theItem, const zOID& theTarget, bool theConnectOnly);

    uint16_t MakeItemAvailable();
    uint16_t ConfirmConnect();
    // Asks as ConfirmConnect does; a refusal (8629, 8654) raises xUserDidntConnect. Answers
    // whether the client is connected now.
    bool ConnectOrRefuse();

    const zOID& GetItem() const { return myItem; }
    const zOID& GetFetchID() const { return myTarget.IsNull() ? myItem : myTarget; }
    bool HasTarget() const { return !myTarget.IsNull(); }
    bool IsConnectOnly() const { return myConnectOnly; }

private:
    zOID myItem;
    zOID myTarget;
    bool myConnectOnly;
};

// The "Open" question, on template 8638.
class zConfirmConnectDlgDir : public cDialogBox {
    OV_CLASS(zConfirmConnectDlgDir, cDialogBox)

    zConfirmConnectDlgDir(zConnectionHelper& theHelper, cBureaucrat* theOwner);
    ~zConfirmConnectDlgDir() override;

    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;

private:
    void DisableButtons();
    void EndWith(int theCode);
    void Connect();

    zConnectionHelper& myHelper;
    std::unique_ptr<cWaitCursor> myCursor;
    std::unique_ptr<zPendingDownload> myDownload;
};

// Runs without showing itself until the fetch's waiter sends 8621.
class zHiddenModalDlgDir : public cDialogBox {
    OV_CLASS(zHiddenModalDlgDir, cDialogBox)

    explicit zHiddenModalDlgDir(cBureaucrat* theOwner);
    ~zHiddenModalDlgDir() override;

    int Run();
    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;

private:
    std::unique_ptr<cWaitCursor> myCursor;
};
