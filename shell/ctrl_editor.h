#pragma once
// zCtrlEditor: the command controller of editorial mode, made by the editor's start-up object.
// It owns the program-wide switch (the editorial-mode flag): entering puts the editor's menus on
// the menu bar and " [Editor]" on the main window's title, leaving asks every desktop window
// first and takes both away again. Its handlers in the command dictionary open the Super Folder
// and the system task list, make new items in a folder and edit items from their local copy or an
// up-to-date one; they live as long as the controller.

#include "items/oid.h"
#include "platform/ui/bureaucrat.h"

#include <cstdint>
#include <memory>

class cApplication;
class zVWItem;
class zVWView;
class zzKesApp;

class zCtrlEditor : public cBureaucrat {
    OV_CLASS(zCtrlEditor, cBureaucrat)

    static constexpr uint16_t kToggleEditorialMode = 8536, kSystemTaskList = 8429, kSuperFolder = 8426,
                              kSuperFolderArrived = 8425, kNewItem = 8363, kEditNow = 8373, kEditUpdated = 8374,
                              kEditorialModeLeft = 9187;
    // String list 11995: the menu texts and the title suffix.
    static constexpr uint16_t kTexts = 11995, kEndEditorialModeText = 1, kEditorialModeText = 2, kTitleSuffixText = 3;
    static constexpr uint16_t kSuperFolderNotStored = 13212, kSuperFolderNotRetrieved = 13213;
    static constexpr uint16_t kOpenAtOnce = 4;

    explicit zCtrlEditor(cApplication* theApplication);
    ~zCtrlEditor() override;
    // The factory the editor's start-up object calls.
    static std::unique_ptr<cBureaucrat> Make(cApplication* theApplication);
    static zCtrlEditor* Get();

    // 8425: the Super Folder's fetch has ended.
    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;

    // Leaves editorial mode when it is on (unless a window refuses), else enters it: at once when
    // connected, otherwise after the connect dialog. Answers 1.
    static int ToggleEditorialMode(zzKesApp& theApplication);
    static void EnterEditorialMode(zzKesApp& theApplication);
    void OpenSuperFolder();
    // The New Item dialog for theFolder.
    static int NewItem(const zOID& theFolder);

    // Whether the item may be edited now from its local copy, or from an up-to-date one: editorial
    // mode is on, at most one item is selected, the item is stored and modifiable.
    static bool CanEditNow(const zOID& theItem);
    static bool CanEditUpdated(const zOID& theItem);
    static int EditNow(const zOID& theItem);
    // The item opened again from its local copy in the top item viewer that shows it.
    static int EditInViewerNow(const zOID& theItem, zVWItem& theViewer);
    static int EditUpdated(const zOID& theItem, uint32_t theValue = 0, int32_t theDesign = 0);

private:
    static void RegisterCommands();
    static void UnregisterCommands();
    // Sends 9187 to the desktop's windows; false when one refused to see editorial mode end.
    static bool AskWindowsToLeave(zzKesApp& theApplication);
    static void SetModeText(zzKesApp& theApplication, uint16_t theTextIndex);
};
