#pragma once
// A menu: the menu bar of a frame or a popup, built from a menu template (texts with their "&"
// mnemonics and, after a tab, the accelerator's text). Items are reached by command id anywhere
// below the menu, popups by position. A popup belongs to the menu that holds it; RemovePopup takes
// it out and hands it over.

#include "platform/core/dyn_string.h"
#include "platform/core/object.h"
#include "platform/core/resource_templates.h"
#include "platform/ui/forward.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class cMenuPeer;

class cMenu : public cObject {
    OV_CLASS(cMenu, cObject)

    enum class Kind { MenuBar, Popup };
    static constexpr int32_t kSeparatorId = 0;
    static constexpr int32_t kPopupId = -1;

    explicit cMenu(Kind theKind, std::string_view theTitle = {});
    ~cMenu() override;

    // A menu bar, or the items of one popup titled theTitle, from menu template theTemplateId.
    static std::unique_ptr<cMenu> Load(uint16_t theTemplateId, Kind theKind, std::string_view theTitle = {});
    static std::unique_ptr<cMenu> FromTemplate(const std::vector<cMenuTemplate::Item>& theItems, Kind theKind,
                                               std::string_view theTitle = {});

    uint16_t GetHandle() const { return myHandle; }
    static cMenu* FromHandle(uint16_t theHandle);
    Kind GetKind() const { return myKind; }
    bool IsMenuBar() const { return myKind == Kind::MenuBar; }
    const cDynString& GetTitle() const { return myTitle; }
    void SetTitle(std::string_view theTitle);
    cMenu* GetParentMenu() const { return myParent; }

    // Positions, from 0.
    uint32_t GetItemCount() const;
    // The item's command id; kSeparatorId for a separator, kPopupId for a popup.
    int32_t GetItemId(uint32_t thePosition) const;
    cMenu* GetSubMenu(uint32_t thePosition) const;   // null when the item is no popup
    cDynString GetItemTextAt(uint32_t thePosition) const;

    // Items by command id, anywhere below this menu; false when there is no such item.
    bool EnableItem(uint16_t theCommand, int theState = 1);
    bool IsItemEnabled(uint16_t theCommand) const;
    bool CheckItem(uint16_t theCommand, int theState = 1);
    bool IsItemChecked(uint16_t theCommand) const;
    bool SetItemText(uint16_t theCommand, std::string_view theText);
    cDynString GetItemText(uint16_t theCommand) const;
    bool HasItem(uint16_t theCommand) const;
    // Greys and unchecks every item below this menu: the state pass starts from here, so that a
    // command that nobody enables stays greyed and one that nobody checks shows no mark.
    void ResetAllItems();
    // The menu (this one or one below it) that holds the item itself; null when there is none.
    cMenu* FindItemMenu(uint16_t theCommand);

    void AppendItem(std::string_view theText, uint16_t theCommand);
    void AppendSeparator();
    void AppendPopup(std::unique_ptr<cMenu> thePopup);
    void InsertPopup(uint32_t thePosition, std::unique_ptr<cMenu> thePopup);
    bool DeleteItem(uint16_t theCommand);
    // Takes the popup at thePosition out of the menu and hands it over; null when none is there.
    std::unique_ptr<cMenu> RemovePopup(uint32_t thePosition);
    // RemovePopup and delete.
    bool DeletePopup(uint32_t thePosition) { return RemovePopup(thePosition) != nullptr; }

    // The popup of this menu whose title, with its first "&" removed, is theTitle; direct popups.
    cMenu* FindSubMenu(std::string_view theTitle) const;
    // True when thePopup lies anywhere below this menu.
    bool IsPopupOf(const cMenu* thePopup) const;
    cMenu* FindPopup(uint16_t theHandle) const;
    // Every command id below this menu, in menu order.
    std::vector<uint16_t> GetCommandIds() const;

    cMenuPeer& GetPeer() const { return *myPeer; }

private:
    friend class cMenuPeer;
    struct Item;
    void Opened();
    void Chosen(uint16_t theCommand);
    Item* FindItem(uint16_t theCommand) const;
    void Build(const std::vector<cMenuTemplate::Item>& theItems);

    std::unique_ptr<cMenuPeer> myPeer;
    std::vector<std::unique_ptr<Item>> myItems;
    cMenu* myParent = nullptr;
    cDynString myTitle;
    Kind myKind;
    uint16_t myHandle = 0;
};
