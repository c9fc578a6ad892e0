/*
 * Keeps a tree of menus, each one pairing a list of items with a Qt menu bar or popup menu. An
 * item owns its sub-popup, while Qt actions are held through guarded pointers. Qt signals carry
 * the menu's 16-bit handle and look the menu up when they arrive, so a menu that has gone is
 * skipped. Opening a popup or choosing an item first climbs to the root menu: if that is the MDI
 * frame's menu bar the frame gets the message, otherwise the application handles it directly.
 */
#include "platform/ui/menu.h"

#include "platform/core/codepage.h"
#include "platform/ui/application.h"
#include "platform/ui/application_peer.h"
#include "platform/ui/command_status.h"
#include "platform/ui/handle_registry_p.h"
#include "platform/ui/mdi_frame.h"
#include "platform/ui/menu_peer.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>

// One entry of a menu. myId is 32 bits wide so that kPopupId (-1) can't collide with a 16-bit
// command id: command 65535 stays 65535. myPopup is set for popups alone. myIsChecked is the
// program's own mark, from which Chosen restores the action's tick.
struct cMenu::Item {
    int32_t myId = kSeparatorId;
    // Becomes null by itself when Qt deletes the action, which is why users of it test it first.
    QPointer<QAction> myAction;
    std::unique_ptr<cMenu> myPopup;
    bool myIsChecked = false;
};

namespace {

using cMenuHandles = tHandleRegistry<cMenu>;

// QString::fromStdString expects UTF-8, so the code page 1252 text is converted first.
QString ToQt(std::string_view theText)
{
    return QString::fromStdString(Cp1252ToUtf8(theText));
}

cDynString FromQt(const QString& theText)
{
    return cDynString(Utf8ToCp1252(theText.toStdString()));
}

// The title compared without its first "&".
std::string WithoutFirstMnemonic(std::string_view theText)
{
    // "&File" becomes "File"; in "Save && Exit" one "&" stays.
    std::string theResult(theText);
    if (size_t thePosition = theResult.find('&'); thePosition != std::string::npos)
        theResult.erase(thePosition, 1);
    return theResult;
}

}   // namespace

cMenu::cMenu(Kind theKind, std::string_view theTitle) : myTitle(theTitle), myKind(theKind)
{
    // Qt allows no widget to be made before its application object exists, and the peer makes one
    // below.
    cApplicationPeer::EnsureQtApplication();
    // The handle must be there before the peer: the peer's constructor reads it and binds it into
    // the signal handlers. In the other order they would look up handle 0.
    myHandle = cMenuHandles::Get().Add(this);
    myPeer = std::make_unique<cMenuPeer>(*this);
    if (myKind == Kind::Popup && myPeer->GetMenu())
        myPeer->GetMenu()->setTitle(ToQt(theTitle));
}

cMenu::~cMenu()
{
    myItems.clear();   // popups first: their Qt menus go before this one's
    myPeer.reset();
    cMenuHandles::Get().Remove(myHandle);
}

std::unique_ptr<cMenu> cMenu::Load(uint16_t theTemplateId, Kind theKind, std::string_view theTitle)
{
    cMenuTemplate theTemplate = cMenuTemplate::Load(theTemplateId);
    // A popup's template may be the popup itself (one pop-up item with its title) or its items.
    if (theKind == Kind::Popup && theTemplate.myItems.size() == 1 && theTemplate.myItems.front().IsPopup()) {
        // With a template of one popup "&Edit" holding three items, the result is a popup of those
        // three items, not a popup with "&Edit" nested in it. A title passed by the caller wins
        // over the template's.
        const cMenuTemplate::Item& thePopup = theTemplate.myItems.front();
        return FromTemplate(thePopup.myItems, theKind, theTitle.empty() ? std::string_view(thePopup.myText) : theTitle);
    }
    return FromTemplate(theTemplate.myItems, theKind, theTitle);
}

std::unique_ptr<cMenu> cMenu::FromTemplate(const std::vector<cMenuTemplate::Item>& theItems, Kind theKind, std::string_view theTitle)
{
    auto theMenu = std::make_unique<cMenu>(theKind, theTitle);
    theMenu->Build(theItems);
    return theMenu;
}

// Adds the items in template order. A nested popup is built completely, through FromTemplate and
// this method again, before it is attached.
void cMenu::Build(const std::vector<cMenuTemplate::Item>& theItems)
{
    for (const cMenuTemplate::Item& theItem : theItems) {
        if (theItem.IsSeparator()) {
            AppendSeparator();
        } else if (theItem.IsPopup()) {
            AppendPopup(FromTemplate(theItem.myItems, Kind::Popup, theItem.myText));
        } else {
            AppendItem(theItem.myText, theItem.myId);
            // The states are set by command id through FindItem, so the item must be appended
            // first, and ids should be unique within the menu for the state to reach this item.
            // Grayed and disabled both end as a disabled action.
            if (theItem.IsGrayed() || (theItem.myFlags & cMenuTemplate::Disabled))
                EnableItem(theItem.myId, 0);
            if (theItem.IsChecked())
                CheckItem(theItem.myId, 1);
        }
    }
}

cMenu* cMenu::FromHandle(uint16_t theHandle)
{
    return cMenuHandles::Get().Find(theHandle);
}

void cMenu::SetTitle(std::string_view theTitle)
{
    myTitle = theTitle;
    // A menu bar has no QMenu; its title lives in myTitle alone.
    if (QMenu* theMenu = myPeer->GetMenu())
        theMenu->setTitle(ToQt(theTitle));
}

uint32_t cMenu::GetItemCount() const
{
    return static_cast<uint32_t>(myItems.size());
}

int32_t cMenu::GetItemId(uint32_t thePosition) const
{
    // A position past the end gives the same answer as a separator; compare with GetItemCount to
    // tell them apart.
    return thePosition < myItems.size() ? myItems[thePosition]->myId : kSeparatorId;
}

cMenu* cMenu::GetSubMenu(uint32_t thePosition) const
{
    return thePosition < myItems.size() ? myItems[thePosition]->myPopup.get() : nullptr;
}

cDynString cMenu::GetItemTextAt(uint32_t thePosition) const
{
    if (thePosition >= myItems.size())
        return {};
    // A popup's text comes from its title in myTitle, any other item's from its Qt action.
    const Item& theItem = *myItems[thePosition];
    if (theItem.myPopup)
        return theItem.myPopup->GetTitle();
    return theItem.myAction ? FromQt(theItem.myAction->text()) : cDynString();
}

// Searches depth first in menu order, so with duplicate ids the first one is found. Popup entries
// are entered, never matched themselves, and command 0 finds nothing because separators carry that
// id.
cMenu::Item* cMenu::FindItem(uint16_t theCommand) const
{
    for (const std::unique_ptr<Item>& theItem : myItems) {
        if (theItem->myPopup) {
            if (Item* theFound = theItem->myPopup->FindItem(theCommand))
                return theFound;
        } else if (theItem->myId == theCommand && theCommand != 0) {
            return theItem.get();
        }
    }
    return nullptr;
}

bool cMenu::EnableItem(uint16_t theCommand, int theState)
{
    Item* theItem = FindItem(theCommand);
    if (!theItem || !theItem->myAction)
        return false;
    // Any nonzero state enables the item.
    theItem->myAction->setEnabled(theState != 0);
    return true;
}

bool cMenu::IsItemEnabled(uint16_t theCommand) const
{
    Item* theItem = FindItem(theCommand);
    return theItem && theItem->myAction && theItem->myAction->isEnabled();
}

bool cMenu::CheckItem(uint16_t theCommand, int theState)
{
    Item* theItem = FindItem(theCommand);
    if (!theItem || !theItem->myAction)
        return false;
    theItem->myIsChecked = theState != 0;
    // Only a checkable action can show a tick, so this comes before setChecked. Clearing the mark
    // of an item that was never checked leaves it uncheckable.
    theItem->myAction->setCheckable(theItem->myIsChecked || theItem->myAction->isCheckable());
    theItem->myAction->setChecked(theItem->myIsChecked);
    return true;
}

bool cMenu::IsItemChecked(uint16_t theCommand) const
{
    Item* theItem = FindItem(theCommand);
    // Asks the item's own mark, since Qt may have toggled the action's tick before Chosen puts it
    // back.
    return theItem && theItem->myIsChecked;
}

bool cMenu::SetItemText(uint16_t theCommand, std::string_view theText)
{
    Item* theItem = FindItem(theCommand);
    if (!theItem || !theItem->myAction)
        return false;
    theItem->myAction->setText(ToQt(theText));
    return true;
}

cDynString cMenu::GetItemText(uint16_t theCommand) const
{
    Item* theItem = FindItem(theCommand);
    // The text comes back with its "&" and any accelerator part after a tab, as the action holds
    // it.
    return theItem && theItem->myAction ? FromQt(theItem->myAction->text()) : cDynString();
}

bool cMenu::HasItem(uint16_t theCommand) const
{
    return FindItem(theCommand) != nullptr;
}

void cMenu::ResetAllItems()
{
    for (const std::unique_ptr<Item>& theItem : myItems) {
        if (theItem->myPopup) {
            // The popup entry itself is left enabled, so that the user can still open it; only the
            // items inside are reset.
            theItem->myPopup->ResetAllItems();
        } else if (theItem->myId > 0 && theItem->myAction) {
            theItem->myAction->setEnabled(false);
            theItem->myIsChecked = false;
            theItem->myAction->setChecked(false);
        }
    }
}

cMenu* cMenu::FindItemMenu(uint16_t theCommand)
{
    // Walks in the same order as FindItem, so both settle on the same item when an id occurs
    // twice.
    for (const std::unique_ptr<Item>& theItem : myItems) {
        if (theItem->myPopup) {
            if (cMenu* theFound = theItem->myPopup->FindItemMenu(theCommand))
                return theFound;
        } else if (theItem->myId == theCommand && theCommand != 0) {
            return this;
        }
    }
    return nullptr;
}

// Each item adds one action to the widget, in the same order as myItems. InsertPopup relies on
// this, since it uses one position for both lists.
void cMenu::AppendItem(std::string_view theText, uint16_t theCommand)
{
    auto theItem = std::make_unique<Item>();
    theItem->myId = theCommand;
    theItem->myAction = myPeer->AddItem(ToQt(theText), theCommand);
    myItems.push_back(std::move(theItem));
}

void cMenu::AppendSeparator()
{
    auto theItem = std::make_unique<Item>();
    theItem->myId = kSeparatorId;
    theItem->myAction = myPeer->AddSeparator();
    myItems.push_back(std::move(theItem));
}

void cMenu::AppendPopup(std::unique_ptr<cMenu> thePopup)
{
    InsertPopup(GetItemCount(), std::move(thePopup));
}

void cMenu::InsertPopup(uint32_t thePosition, std::unique_ptr<cMenu> thePopup)
{
    if (!thePopup)
        return;
    // A position past the end means append: with 3 items, 10 becomes 3, and the peer is then given
    // -1.
    thePosition = std::min<uint32_t>(thePosition, GetItemCount());
    auto theItem = std::make_unique<Item>();
    theItem->myId = kPopupId;
    // Opened and Chosen climb these links to find the root menu, and IsPopupOf uses them too.
    thePopup->myParent = this;
    // Must come before the move below, while thePopup still points to the menu.
    theItem->myAction = myPeer->AddPopup(*thePopup, thePosition < GetItemCount() ? static_cast<int>(thePosition) : -1);
    theItem->myPopup = std::move(thePopup);
    myItems.insert(myItems.begin() + thePosition, std::move(theItem));
}

bool cMenu::DeleteItem(uint16_t theCommand)
{
    for (size_t i = 0; i < myItems.size(); ++i) {
        Item& theItem = *myItems[i];
        if (theItem.myPopup) {
            if (theItem.myPopup->DeleteItem(theCommand))
                return true;
        } else if (theItem.myId == theCommand && theCommand != 0) {
            // The action goes before the item, which holds the pointer to it. After the erase
            // theItem is a dead reference and the indexes have shifted, so the method returns at
            // once.
            myPeer->RemoveAction(theItem.myAction);
            myItems.erase(myItems.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    }
    return false;
}

std::unique_ptr<cMenu> cMenu::RemovePopup(uint32_t thePosition)
{
    if (thePosition >= myItems.size() || !myItems[thePosition]->myPopup)
        return nullptr;
    std::unique_ptr<Item> theItem = std::move(myItems[thePosition]);
    myItems.erase(myItems.begin() + thePosition);
    // This only unhooks the popup's action; it belongs to the popup's own QMenu, so the popup can
    // be inserted again elsewhere.
    myPeer->RemoveAction(theItem->myAction);
    theItem->myPopup->myParent = nullptr;
    // myPopup is a member of a local, not a local itself, so the move has to be written out.
    return std::move(theItem->myPopup);
}

// theTitle is given without the mnemonic: "File" finds "&File". The comparison is case-sensitive.
cMenu* cMenu::FindSubMenu(std::string_view theTitle) const
{
    for (const std::unique_ptr<Item>& theItem : myItems)
        if (theItem->myPopup && WithoutFirstMnemonic(theItem->myPopup->GetTitle().View()) == theTitle)
            return theItem->myPopup.get();
    return nullptr;
}

bool cMenu::IsPopupOf(const cMenu* thePopup) const
{
    // Starts at the parent, so a menu is not a popup of itself; null gives false.
    for (const cMenu* m = thePopup ? thePopup->myParent : nullptr; m; m = m->myParent)
        if (m == this)
            return true;
    return false;
}

cMenu* cMenu::FindPopup(uint16_t theHandle) const
{
    cMenu* theMenu = FromHandle(theHandle);
    // The registry holds menus of other trees as well, so a handle found there must still prove to
    // lie below this menu.
    return theMenu && IsPopupOf(theMenu) ? theMenu : nullptr;
}

std::vector<uint16_t> cMenu::GetCommandIds() const
{
    std::vector<uint16_t> theIds;
    for (const std::unique_ptr<Item>& theItem : myItems) {
        if (theItem->myPopup) {
            std::vector<uint16_t> theInner = theItem->myPopup->GetCommandIds();
            theIds.insert(theIds.end(), theInner.begin(), theInner.end());
        } else if (theItem->myId > 0) {
            theIds.push_back(static_cast<uint16_t>(theItem->myId));
        }
    }
    return theIds;
}

// Brings the item states up to date just before the popup shows. It is called from the QMenu's
// aboutToShow signal.
void cMenu::Opened()
{
    cApplication* theApplication = cApplication::GetCurrent();
    if (!theApplication)
        return;
    const cMenu* theRoot = this;
    while (theRoot->myParent)
        theRoot = theRoot->myParent;
    cMDIFrame* theFrame = theApplication->GetMDIFrame();
    if (theFrame && theFrame->GetMenuBar() == theRoot) {
        // The message carries the popup's position in its parent along with its handle; it stays 0
        // when there is no parent.
        uint16_t thePosition = 0;
        if (myParent)
            for (uint32_t i = 0; i < myParent->GetItemCount(); ++i)
                if (myParent->GetSubMenu(i) == this)
                    thePosition = static_cast<uint16_t>(i);
        theFrame->HandleMessage(WM_INITMENUPOPUP, myHandle, cWindowMessage::MakeLParam(thePosition, 0));
        return;
    }
    // The reset must come before the state pass, which would otherwise have its results wiped.
    ResetAllItems();
    cCommandStatus theStatus(this);
    theApplication->RunCommandStatePass(theStatus);
}

void cMenu::Chosen(uint16_t theCommand)
{
    cApplication* theApplication = cApplication::GetCurrent();
    if (!theApplication)
        return;
    // Qt ticks a checkable item when it is chosen; the tick is the program's to set.
    if (Item* theItem = FindItem(theCommand); theItem && theItem->myAction)
        theItem->myAction->setChecked(theItem->myIsChecked);
    const cMenu* theRoot = this;
    while (theRoot->myParent)
        theRoot = theRoot->myParent;
    // Under the frame's menu bar the command is posted. Elsewhere HandleCommand runs inside this
    // call, so it stays the last step: a handler that destroys this menu would leave its members
    // invalid.
    cMDIFrame* theFrame = theApplication->GetMDIFrame();
    if (theFrame && theFrame->GetMenuBar() == theRoot)
        theFrame->PostMessage(WM_COMMAND, theCommand, 0);
    else
        theApplication->HandleCommand(theCommand, nullptr, 1);
}

// The peer.

cMenuPeer::cMenuPeer(cMenu& theMenu) : myMenu(theMenu)
{
    // Runs inside the cMenu constructor, before myPeer is assigned, so it may use no more than the
    // handle and the kind.
    uint16_t theHandle = theMenu.GetHandle();
    if (theMenu.IsMenuBar()) {
        myWidget = new QMenuBar();
        return;
    }
    auto* theQMenu = new QMenu();
    myWidget = theQMenu;
    QObject::connect(theQMenu, &QMenu::aboutToShow, theQMenu, [theHandle] {
        cApplication::Guarded([theHandle] {
            if (cMenu* m = cMenu::FromHandle(theHandle))
                m->Opened();
        });
    });
}

cMenuPeer::~cMenuPeer()
{
    // Null if Qt has already deleted the widget, for instance together with a parent window. The
    // actions made by AddItem and AddSeparator are its children and go with it.
    delete myWidget.data();
}

QMenuBar* cMenuPeer::GetMenuBar() const
{
    return qobject_cast<QMenuBar*>(myWidget.data());
}

QMenu* cMenuPeer::GetMenu() const
{
    return qobject_cast<QMenu*>(myWidget.data());
}

QAction* cMenuPeer::AddItem(const QString& theText, uint16_t theCommand)
{
    // Being a child of the widget marks the action as the peer's own, which RemoveAction checks
    // before deleting.
    auto* theAction = new QAction(theText, myWidget);
    uint16_t theHandle = myMenu.GetHandle();
    QObject::connect(theAction, &QAction::triggered, theAction, [theHandle, theCommand] {
        cApplication::Guarded([theHandle, theCommand] {
            if (cMenu* m = cMenu::FromHandle(theHandle))
                m->Chosen(theCommand);
        });
    });
    myWidget->addAction(theAction);
    return theAction;
}

QAction* cMenuPeer::AddSeparator()
{
    auto* theAction = new QAction(myWidget);
    theAction->setSeparator(true);
    myWidget->addAction(theAction);
    return theAction;
}

QAction* cMenuPeer::AddPopup(cMenu& thePopup, int thePosition)
{
    // thePopup must be of Kind::Popup, as a menu bar has no QMenu to take the action from.
    QMenu* theQMenu = thePopup.GetPeer().GetMenu();
    QAction* theAction = theQMenu->menuAction();
    QList<QAction*> theActions = myWidget->actions();
    if (thePosition >= 0 && thePosition < theActions.size())
        myWidget->insertAction(theActions[thePosition], theAction);
    else
        myWidget->addAction(theAction);
    return theAction;
}

void cMenuPeer::RemoveAction(QAction* theAction)
{
    if (!theAction || !myWidget)
        return;
    myWidget->removeAction(theAction);
    // Deletes actions made here. A popup's menuAction has its QMenu as parent and survives.
    if (theAction->parent() == myWidget)
        delete theAction;
}

void cMenuPeer::Open()
{
    // Emits the signal without showing the menu, so Opened runs as usual; a menu bar does nothing.
    if (QMenu* theQMenu = GetMenu())
        emit theQMenu->aboutToShow();
}
