#pragma once
// The main window's toolbar (template 9906, child 9907 of the main window): the Inbox, Archives
// and Find buttons, the banner and the status panel. It owns the status manager that decides
// which status object the panel shows and its own status object for the connection's texts; its
// Inbox button shows the Inbox's read state; dragged items dropped on Inbox are filed there and
// on Archives copied there.

#include "platform/ui/pane.h"

#include <cstdint>
#include <memory>
#include <string_view>

class zKesStatusMgr;
class zKesStatusObj;
class zStatusPanel;
class zKesPanel;

class zKesToolbar : public cPane {
    OV_CLASS(zKesToolbar, cPane)

    static constexpr uint16_t kTemplateId = 9906;
    static constexpr uint16_t kPaneId = 9907;
    enum Control : uint16_t { kInboxButton = 8962, kArchivesButton = 8963, kFindButton = 8495, kBannerButton = 8964,
                              kStatusPanel = 9908, kStatusText = 12968 };
    static constexpr uint16_t kInboxChanged = 8965;
    enum Bitmap : uint16_t { kInboxPicture = 12964, kArchivesPicture = 12965, kFindPicture = 12966, kBannerPicture = 12967,
                             kInboxUnreadPicture = 12969, kInboxNewPicture = 12970 };

    // Built from template 9906 in the main window, with theDirector taking the controls' commands.
    zKesToolbar(cView* theMainWindow, cBureaucrat* theDirector);
    explicit zKesToolbar(const cTemplateItem& theItem);
    // Finishes and removes its own status object, then deletes the manager.
    ~zKesToolbar() override;

    void SetStatusPanel(zStatusPanel* thePanel);
    zStatusPanel* GetStatusPanel() const { return myStatusPanel; }
    void ShowStatusObject(zKesStatusObj* theObject, bool theFront);
    void RemoveStatusObject(zKesStatusObj* theObject);
    // Through the toolbar's own status object; nothing without one.
    void SetStatusText(std::string_view theText);
    zKesStatusMgr* GetStatusManager() const { return myStatusManager.get(); }
    zKesStatusObj* GetOwnStatusObject() const { return myOwnStatus.get(); }
    uint16_t GetInboxState() const { return myInboxState; }

    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
    int DragOver(const cPoint& thePoint, cDragDrop& theDrag) override;
    int Drop(const cPoint& thePoint, cDragDrop& theDrag) override;
    void Draw(cDeviceContext& theDC, const cRect& theUpdateRect) override;
    int TakeFocus() override { return 0; }

private:
    void UpdateInboxPicture();
    // Whether the drag may drop on the current drop button (and the cursor it shows).
    bool IsAcceptedHere(cDragDrop& theDrag);
    void DropOnArchives(cDragDrop& theDrag);
    void DropOnInbox(cDragDrop& theDrag);

    std::unique_ptr<zKesStatusMgr> myStatusManager;
    zStatusPanel* myStatusPanel = nullptr;   // a child of the toolbar
    uint16_t myInboxState = 0;
    std::unique_ptr<zKesStatusObj> myOwnStatus;
};
