#pragma once
// The editorial modules built into the program: the editor module "panedit.dll", which holds the
// editor's and the design tools' operations, and the resource module "panres.dll", which holds
// their dialog and menu templates. main registers them; the editorial start-up objects load them
// from the module registry as they would load the two libraries.
//
// The operations, by name (each an entry of "panedit.dll", and found through its two lookup
// entries "zEditMgrGetClassFunc" and "zDesignToolsGetClassFunc" as well):
//   zEditMgr::Create (application, resource library) -> 1; zEditMgr::Destroy;
//   zEditMgr::CreateMenus (the Editorial Mode item on the Options menu); zEditMgr::AddAllMenus and
//   zEditMgr::RemoveAllMenus (the Editorial menu and the Text menu's Styles submenu);
//   zDesignTools::Create, Destroy, CreateMenus (the Design menu is built) and AddAllMenus (it goes
//   onto the menu bar).
// Commands of those menus go the ordinary way: the controllers of the editorial parts take them.

#include "platform/core/resource_store.h"

#include <cstdint>
#include <span>

class cApplication;
class cLibrary;

namespace EditorialModules {

constexpr const char* kEditorModule = "panedit.dll";
constexpr const char* kResourceModule = "panres.dll";
// Window templates of the resource module.
constexpr uint16_t kNewItemTemplate = 9346, kEditConnectTemplate = 9347;
// Its menu templates: the Editorial Mode item, the Editorial menu, the Design menu, and the Styles
// submenu that editorial mode adds to the Text menu.
constexpr uint16_t kEditorialModeItemMenu = 9352, kEditorialMenu = 9353, kDesignMenu = 9354, kStylesMenu = 9355;

using CreateEntry = int (*)(cApplication*, const cLibrary*);
using PlainEntry = void (*)();
using GetClassFuncEntry = void (*(*)(const char*))();

}   // namespace EditorialModules

// Registers both modules in the module registry (again: replaces them); the resource module holds
// theResources (the table compiled from resources/editorial/panres.ovr, which main hands over).
void RegisterEditorialModules(std::span<const cResourceStore::Entry> theResources);
