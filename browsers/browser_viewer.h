#pragma once
// zVWBrowser: the viewer a design places wherever the children of a folder are shown as a list.
// It draws nothing itself; it is the hub of the list's parts: it makes the row navigator and
// hands it to the grid viewer, the column header and the cells as they announce themselves,
// keeps the framework's selection count in step with the grid's selection, says which commands
// the selection (or, without one, the folder) allows, routes other commands to the selected
// rows, and carries out the browser commands: delete, cut, copy and paste as links, new folder,
// rename, select all, expand and collapse all, subscribe, mark unread, duplicate and stationery.
// The commands whose items are not built yet (mail, discussions, uploads, downloads) say so.

#include "viewers/collection.h"

#include <cstdint>
#include <vector>

class cObjectList;
class zBrowserGrid;
class zBrowserNavigator;
class zBrowserRow;
class zSimplezOIDList;
class zVWCell;
class zVWColumnHeader;
class zVWGrid;

class zVWBrowser : public zVWCollection {
    OV_CLASS(zVWBrowser, zVWCollection)

    static constexpr uint16_t kViewerType = 416;
    enum Command : uint16_t {
        kCmdOpen = 257, kCmdCut = 513, kCmdCopy = 514, kCmdPaste = 515, kCmdDelete = 516, kCmdSelectAll = 8467,
        kCmdNewMessage = 8472, kCmdNewSubject = 8473, kCmdReply = 8474, kCmdReplyAll = 8475, kCmdForward = 8476,
        kCmdMarkUnread = 8486, kCmdNewFolder = 8490, kCmdReplyViaMail = 8492, kCmdDownload = 8493,
        kCmdUpload = 8494, kCmdExpandAll = 8513, kCmdCollapseAll = 8514, kCmdRename = 8521, kCmdSubscribe = 8932,
        kCmdSelectionChanged = 8297, kCmdClearSelection = 8309, kCmdDuplicatesArrived = 8302,
        kCmdResync = 8372
    };
    // Resources of the commands.
    static constexpr uint16_t kDeleteDialog = 264, kRenameDialog = 265, kDeleteText = 9226, kNameText = 9227,
                              kNameEdit = 9228, kDeleteStrings = 267, kNameStrings = 268;
    static constexpr uint16_t kNotAvailableNotice = 13258;
    static constexpr uint16_t kMaxNestingForNewFolder = 7;

    zVWBrowser(zVWCollection* theEnclosure, cBureaucrat* theSupervisor, const zBDElem* theElement, uint16_t* theIndex,
               uint16_t theViewerType);
    ~zVWBrowser() override;

    // Registers the class and the row and cell classes with the inspector registry, and the
    // selection collection and the browser commands with the command dictionary (once).
    static void RegisterClass();

    void ConstructPane() override;
    // Announces the browser to the viewer that holds it (8301), then lays out and updates the
    // command buttons.
    void Update() override;
    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
    int QueryCommand(uint16_t theCommand) override;
    zNavigator* GetNavigator() const override;
    bool IsEditable() const override { return false; }
    void DeselectAll() override;
    bool IsValid() const override;
    // Commands for the selection go to each selected row (its handler at type 399, else its item
    // at 441) while the browser is active.
    uint16_t HandleOwnCommand(uint16_t theCommand, cObject* theArgument, uint16_t thePhase, uint16_t* theOut) override;
    uint16_t HandleOwnCommandLast(uint16_t theCommand, cObject* theArgument, uint16_t thePhase,
                                  uint16_t* theOut) override;
    // The browser's own commands come here first, selected or not: a query answers whether the
    // command is available, else it is carried out. Answers 3 for a command that is not the
    // browser's, or while the browser is not active.
    uint16_t DoBrowserCommand(uint16_t theCommand, cObject* theArgument, uint16_t thePhase, uint16_t* theOut);
    static bool IsBrowserCommand(uint16_t theCommand);
    // The commands this browser takes before the selected rows: the browser commands, and what a
    // kind of browser adds.
    virtual bool IsOwnCommand(uint16_t theCommand) const { return IsBrowserCommand(theCommand); }
    // The browser takes its own commands while it is active, from a button of the window's design
    // as from the menu.
    bool IsCommandTaker(uint16_t theCommand) const override { return myIsActive && IsOwnCommand(theCommand); }

    zBrowserNavigator* GetBrowserNavigator() const { return myNavigator; }
    bool IsActive() const { return myIsActive; }
    void Activate() { myIsActive = true; }
    zVWGrid* FindGridViewer() const;
    zBrowserGrid* GetGridWidget() const;
    int32_t GetPageSize() const;

    // The rows and columns follow the folder as it is now (rows whose items went leave, items
    // that came get rows), and the command buttons follow what the rows and the mode allow.
    virtual void Resync();
    // The editorial Resync command (8372): its enable value, and the command carried out.
    virtual uint16_t GetResyncCommandState() const { return myIsActive ? 1 : 0; }
    virtual void DoResyncCommand() { Resync(); }

    // -- what may be done
    virtual void GetKnownCommands(std::vector<uint16_t>& theList) const;
    // One zCmdId per available command, in the order the menus expect.
    virtual void GetAvailableCommands(cObjectList& theList);
    bool IsAvailable(uint16_t theCommand);
    bool CanDeleteSelection();
    bool CanPaste();
    void UpdateToolbar();
    // The selected rows, in selection order.
    std::vector<zBrowserRow*> GetSelectedRows() const;
    bool GetSelectedzOIDs(zSimplezOIDList& theList) const;

    // -- the commands
    uint16_t DeleteSelection(uint16_t theCommand);
    uint16_t CopySelectionAsLinks();
    void PasteLinks();
    bool PasteIntoLocalFolder(const std::vector<zOID>& theItems, const zOID& theTarget);
    void CreateNewFolder();
    // New Discussion: a discussion in the browser's folder and its first note, opened for writing.
    void CreateNewDiscussion();
    // Reply via Mail on the first selected row's note: a mail draft to its author, opened.
    void ReplyViaMail();
    void RenameSelection();
    void SelectAll();
    void SubscribeToSelection();
    // Download: each selected library message's Download, in selection order; other rows are
    // passed by (browsers/browser_library_commands.cpp).
    void DownloadSelection();
    // Upload: a new contribution for the one target folder (the selected row, else the browser's
    // folder), a draft in Drafts, opened.
    void ContributeToSelection();
    void MarkSelectionUnread();
    // Copies each selected row's item into its folder, after it, titled "<title> (copy)". Items
    // that lack their first content are fetched first, in a folder of their own that goes to the
    // removal list once they are copied (or when nothing can be fetched, or the browser goes).
    void DuplicateSelection();
    void DuplicateRow(zBrowserRow& theRow);
    // 8302: theWaiter has fetched the items of a duplicate's folder.
    void OnDuplicatesArrived(cObject* theWaiter);
    // Turns the Stationery flag of each selected item over.
    void ToggleStationery();

    // A new mail message, opened for writing.
    void CreateNewMessage();
    // A reply, reply to all or forwarded copy of the first selected row's mail message, opened for
    // writing; nothing for other items.
    void ReplyToSelection(uint16_t theCommand);

protected:
    // A command of a kind of browser goes through the command dictionary as the browser's own do.
    static void RegisterBrowserCommand(uint16_t theCommand);

private:
    // The Copy handler (514 at type 416).
    uint16_t DoCopyCommand(cObject* theArgument, uint16_t theCommand, uint16_t theQuery, uint16_t* theOut);
    // The dictionary's handler for the browser's other commands at type 416.
    uint16_t OnBrowserCommand(cObject* theArgument, uint16_t theCommand, uint16_t theQuery, uint16_t* theOut);
    // 8297: the selection count follows the navigator's.
    void OnSelectionChanged();
    void AttachCell(zVWCell& theCell);
    void AttachGridViewer(zVWGrid& theGrid);
    void AttachColumnHeader(zVWColumnHeader& theHeader);
    // Where a paste goes: the folder and the item after which the links go (null: the end).
    bool FindPasteTarget(zOID& theTarget, zOID& thePosition);
    // A dialog of the name template with theText; false when declined.
    bool AskForName(uint16_t theTextIndex, const std::string& theInitial, std::string& theName);

    // The folders of duplicates whose items are being fetched.
    std::vector<zOID> myDuplicateFolders;
    zBrowserNavigator* myNavigator = nullptr;   // not owned: its last cursor deletes it
    bool myHasOwnCursor = false;
    int32_t myCursor = -1;
    bool myIsActive = false;
    bool myIsClearing = false;
};
