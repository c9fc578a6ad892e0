#pragma once
// The replication and store-maintenance tests behind the three entries of one pull-down: the
// modifier key held (Alt, Ctrl, Shift, in that order; the first held wins) picks the test, and
// the entries' texts follow the keys while the menu is shown. They work on the scratch store.
// Every request whose waiter comes back is counted under a notification id of its own (0xFF01
// upward, at most 240 at a time); the last answer shows "Operation Complete", with the number of
// requests that failed.

#include "items/oid.h"
#include "testharness/test_obj.h"

#include <array>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

class zWaiter;

class zzReplicationTest : public zzTestObj {
    OV_CLASS(zzReplicationTest, zzTestObj)

    enum Keys : uint16_t { AltKey = 0, CtrlKey, ShiftKey, NoKey };
    static constexpr uint16_t kFirstCommand = 8225;
    static constexpr uint16_t kFirstNotification = 0xFF00, kLastNotification = 0xFFF0;
    // The notification of "Update item", which counts nothing.
    static constexpr uint16_t kUpdateItemNotification = 0xFFFF;

    explicit zzReplicationTest(cBureaucrat* theSuperior);
    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
    void UpdateCommandState(cCommandStatus& theStatus, uint16_t theWord) override;

    // The keys held now, as the window system reports them.
    static Keys GetHeldKeys();
    // The entry texts of 8225, 8226 and 8227 for theKeys.
    static const std::array<std::string_view, 3>& GetEntryTexts(Keys theKeys);

    // The notification ids still waiting for their answers, and the last one handed out.
    static const std::vector<uint16_t>& GetPending();
    static uint16_t GetLastNotification();

    void DeepReplicate();
    void ReplicateClipboard();
    void UpdateClipboard();
    void UpdateClipboardItem();
    void OnReplicationComplete(uint16_t theNotification, bool theIsFailed);
    // The targets of the clipboard's link elements in order; nothing when the clipboard holds no
    // link collection.
    static std::optional<std::vector<zOID>> GetClipboardLinkTargets();
    // The target of the collection's first element when it is a link, else the null id.
    static zOID GetClipboardLinkTarget();

private:
    // Runs the test of theIndex under theKeys.
    void RunTest(Keys theKeys, uint16_t theIndex);
    // Counts theWaiter under the next notification id; false, and the waiter left alone, when
    // 240 are outstanding.
    bool Watch(zWaiter& theWaiter);

    // The test that waits for the line, as the keys and entry that chose it.
    Keys myAwaitedKeys = NoKey;
    int myAwaitedIndex = -1;
};
