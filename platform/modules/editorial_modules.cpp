/*
 * Builds two modules in memory, one with the named operations behind the editorial and design
 * menus and one with their templates, and registers both. A caller finds an operation by name and
 * runs Create first, which stores the application and resource library that later calls take the
 * menu bar and templates from. The menu operations turn templates into popups and insert them,
 * remembering handles in file-level variables so that the removal operations can find them again.
 * The design menu is built in one operation and inserted in another, so its CreateMenus has to run
 * before its AddAllMenus.
 */
#include "platform/modules/editorial_modules.h"

#include "platform/core/resource_templates.h"
#include "platform/frame/library.h"
#include "platform/frame/module.h"
#include "platform/frame/module_registry.h"
#include "platform/ui/application.h"
#include "platform/ui/mdi_frame.h"
#include "platform/ui/menu.h"

#include <memory>
#include <optional>
#include <string_view>

namespace {

using namespace EditorialModules;

// What each part was created with. The menus are remembered by handle: the menu bar they sit on
// may be gone (the main window closes before the parts are torn down), and a handle then finds
// nothing.
struct cPartState {
    // Not owned. While it is null, MenuBarOf falls back to the current application.
    cApplication* myApplication = nullptr;
    // Not owned. MenuTemplateOf reads it anew for each template, so it has to live as long as
    // menus may still be built; null means that no template is found.
    const cLibrary* myResources = nullptr;
};
cPartState theEditor;
cPartState theTools;
// Zero until EditMgrCreateMenus has appended the item; EditMgrDestroy deletes only an item
// recorded here.
uint16_t theEditorialModeItemCommand = 0;
uint16_t theEditorialMenuHandle = 0;
uint16_t theStylesMenuHandle = 0;
uint16_t theDesignMenuHandle = 0;
std::unique_ptr<cMenu> theDesignMenu;   // built by CreateMenus, until AddAllMenus hands it to the bar

// Looks the bar up afresh on each call, because the frame may have gone since the last one; null
// when the application, the frame or its bar is missing.
cMenu* MenuBarOf(const cPartState& thePart)
{
    cApplication* theApplication = thePart.myApplication ? thePart.myApplication : cApplication::GetCurrent();
    cMDIFrame* theFrame = theApplication ? theApplication->GetMDIFrame() : nullptr;
    return theFrame ? theFrame->GetMenuBar() : nullptr;
}

// Empty before the part's Create has run with a library, and for a number that the library's
// resources lack.
std::optional<cMenuTemplate> MenuTemplateOf(const cPartState& thePart, uint16_t theNumber)
{
    if (!thePart.myResources)
        return std::nullopt;
    const cResourceStore::Entry* theEntry = thePart.myResources->GetModule().FindResource(cResourceStore::MenuTemplate, theNumber);
    if (!theEntry)
        return std::nullopt;
    return cMenuTemplate::Parse(theEntry->GetBytes(), theNumber);
}

// The popup of the template's first item, titled as the template titles it.
std::unique_ptr<cMenu> PopupOf(const cPartState& thePart, uint16_t theNumber)
{
    std::optional<cMenuTemplate> theTemplate = MenuTemplateOf(thePart, theNumber);
    // Only the first item counts, and it has to be a popup; otherwise the null answer makes the
    // caller add nothing.
    if (!theTemplate || theTemplate->myItems.empty() || !theTemplate->myItems.front().IsPopup())
        return nullptr;
    const cMenuTemplate::Item& thePopup = theTemplate->myItems.front();
    return cMenu::FromTemplate(thePopup.myItems, cMenu::Kind::Popup, thePopup.myText);
}

// Popups go before the Window menu, where the program's own menus end.
void InsertIntoBar(cMenu& theBar, std::unique_ptr<cMenu> thePopup)
{
    // Without a Window menu the position stays at the item count, which appends. On a bar of File,
    // Edit, Window, Help the loop stops at 2 and the popup takes that place; a second popup then
    // finds Window at 3 and lands after the first.
    uint32_t thePosition = theBar.GetItemCount();
    for (uint32_t i = 0; i < theBar.GetItemCount(); ++i)
        if (cMenu* theSub = theBar.GetSubMenu(i); theSub && theSub == theBar.FindSubMenu("Window")) {
            thePosition = i;
            break;
        }
    theBar.InsertPopup(thePosition, std::move(thePopup));
}

// Asks the popup for its parent instead of assuming the menu bar, so it also removes the Styles
// submenu, whose parent is the Text menu.
void RemoveFromBar(uint16_t& theHandle)
{
    cMenu* thePopup = theHandle ? cMenu::FromHandle(theHandle) : nullptr;
    // Zeroed before the early returns, so that a handle whose menu has gone is forgotten too and a
    // repeated call does nothing.
    theHandle = 0;
    cMenu* theBar = thePopup ? thePopup->GetParentMenu() : nullptr;
    if (!theBar)
        return;
    for (uint32_t i = 0; i < theBar->GetItemCount(); ++i)
        if (theBar->GetSubMenu(i) == thePopup) {
            // The loop must not go on after this: the deletion shifts the items and thePopup no
            // longer stands for a menu on the bar.
            theBar->DeletePopup(i);
            return;
        }
}

// The editor's operations.

int EditMgrCreate(cApplication* theApplication, const cLibrary* theResources)
{
    theEditor = {theApplication, theResources};
    return 1;
}

void EditMgrRemoveAllMenus()
{
    RemoveFromBar(theEditorialMenuHandle);
    RemoveFromBar(theStylesMenuHandle);
}

void EditMgrDestroy()
{
    EditMgrRemoveAllMenus();
    if (cMenu* theBar = MenuBarOf(theEditor); theBar && theEditorialModeItemCommand)
        if (cMenu* theMenu = theBar->FindItemMenu(theEditorialModeItemCommand))
            theMenu->DeleteItem(theEditorialModeItemCommand);
    theEditorialModeItemCommand = 0;
    // Cleared last, because MenuBarOf above still reads the application from it.
    theEditor = {};
}

// The Editorial Mode item goes at the end of the Options menu.
void EditMgrCreateMenus()
{
    cMenu* theBar = MenuBarOf(theEditor);
    cMenu* theOptions = theBar ? theBar->FindSubMenu("Options") : nullptr;
    std::optional<cMenuTemplate> theTemplate = MenuTemplateOf(theEditor, kEditorialModeItemMenu);
    // Finding the item's id on the Options menu means an earlier call did the work; without this
    // test a second separator and item would be appended.
    if (!theOptions || !theTemplate || theTemplate->myItems.empty() || theOptions->HasItem(theTemplate->myItems.front().myId))
        return;
    theOptions->AppendSeparator();
    theOptions->AppendItem(theTemplate->myItems.front().myText, theTemplate->myItems.front().myId);
    theEditorialModeItemCommand = theTemplate->myItems.front().myId;
}

void EditMgrAddAllMenus()
{
    cMenu* theBar = MenuBarOf(theEditor);
    // A remembered handle counts only while a menu still answers to it. Once the old bar has gone
    // with its menus, the popups are built again for the new one.
    if (!theBar || (theEditorialMenuHandle && cMenu::FromHandle(theEditorialMenuHandle)))
        return;
    std::unique_ptr<cMenu> thePopup = PopupOf(theEditor, kEditorialMenu);
    if (!thePopup)
        return;
    // Read before the move below, which leaves thePopup empty.
    theEditorialMenuHandle = thePopup->GetHandle();
    InsertIntoBar(*theBar, std::move(thePopup));
    // The Styles submenu at the end of the Text menu; the text and link viewers fill it with the
    // named styles of their designs.
    cMenu* theText = theBar->FindSubMenu("Text");
    if (std::unique_ptr<cMenu> theStyles = PopupOf(theEditor, kStylesMenu); theText && theStyles) {
        theStylesMenuHandle = theStyles->GetHandle();
        theText->AppendPopup(std::move(theStyles));
    }
}

// The design tools' operations.

int DesignToolsCreate(cApplication* theApplication, const cLibrary* theResources)
{
    theTools = {theApplication, theResources};
    return 1;
}

void DesignToolsDestroy()
{
    // The menu is either on the bar, reached by its handle, or still waiting in theDesignMenu;
    // these two lines cover both.
    RemoveFromBar(theDesignMenuHandle);
    theDesignMenu.reset();
    theTools = {};
}

void DesignToolsCreateMenus()
{
    if (!theDesignMenu)
        theDesignMenu = PopupOf(theTools, kDesignMenu);
}

void DesignToolsAddAllMenus()
{
    cMenu* theBar = MenuBarOf(theTools);
    // Without a bar the built menu stays in theDesignMenu, so a later call can still insert it.
    if (!theBar || !theDesignMenu)
        return;
    theDesignMenuHandle = theDesignMenu->GetHandle();
    InsertIntoBar(*theBar, std::move(theDesignMenu));
}

// Gives functions of different signatures one type, so that they fit one table. A caller has to
// cast the address back to the function's own type before the call, such as CreateEntry for the
// two Create operations; calling through a wrong type is undefined behaviour.
template <class Function>
cModule::Entry EntryOf(Function theFunction)
{
    return reinterpret_cast<cModule::Entry>(theFunction);
}

// Both ways of finding an operation read this table, so a line added here shows up in the lookup
// entry and among the module's own entries.
const cModule::NamedEntry kEditorEntries[] = {
    {"zEditMgr::Create", EntryOf(&EditMgrCreate)},
    {"zEditMgr::Destroy", EntryOf(&EditMgrDestroy)},
    {"zEditMgr::CreateMenus", EntryOf(&EditMgrCreateMenus)},
    {"zEditMgr::AddAllMenus", EntryOf(&EditMgrAddAllMenus)},
    {"zEditMgr::RemoveAllMenus", EntryOf(&EditMgrRemoveAllMenus)},
};
const cModule::NamedEntry kDesignToolEntries[] = {
    {"zDesignTools::Create", EntryOf(&DesignToolsCreate)},
    {"zDesignTools::Destroy", EntryOf(&DesignToolsDestroy)},
    {"zDesignTools::CreateMenus", EntryOf(&DesignToolsCreateMenus)},
    {"zDesignTools::AddAllMenus", EntryOf(&DesignToolsAddAllMenus)},
};

// The lookup entries: the operation of that name, or null for a name the module does not know.
template <const auto& theEntries>
cModule::Entry GetClassFunc(const char* theName)
{
    if (!theName)
        return nullptr;
    // The string_view makes this a comparison of the characters, not of the pointers; case counts.
    for (const cModule::NamedEntry& theEntry : theEntries)
        if (std::string_view(theEntry.myName) == theName)
            return theEntry.myAddress;
    return nullptr;
}

}   // namespace

void RegisterEditorialModules(std::span<const cResourceStore::Entry> theResources)
{
    auto theEditorModule = std::make_unique<cModule>(kEditorModule, std::initializer_list<cModule::NamedEntry>{
        {"zEditMgrGetClassFunc", EntryOf(&GetClassFunc<kEditorEntries>)},
        {"zDesignToolsGetClassFunc", EntryOf(&GetClassFunc<kDesignToolEntries>)},
    });
    for (const cModule::NamedEntry& theEntry : kEditorEntries)
        theEditorModule->AddEntry(theEntry.myName, theEntry.myAddress);
    for (const cModule::NamedEntry& theEntry : kDesignToolEntries)
        theEditorModule->AddEntry(theEntry.myName, theEntry.myAddress);
    auto theResourceModule = std::make_unique<cModule>(kResourceModule, std::initializer_list<cModule::NamedEntry>{});
    theResourceModule->SetResources(theResources);
    // Registered only once filled, since the moves hand both modules over and leave the local
    // pointers empty.
    cModuleRegistry::Get().Register(std::move(theEditorModule));
    cModuleRegistry::Get().Register(std::move(theResourceModule));
}
