#pragma once
// zVWItem: the viewer of a whole item (type 407), the root of every viewer window's tree and,
// embedded, the viewer of a linked item inside another item's view. It knows its item, its book
// design and the layout of that design; at the top it is the viewer of its director's window and
// answers the commands that act on the whole item: close, save, save draft, the close that the
// design's criteria ask for, and the question about changes that would be uploaded.

#include "items/holder.h"
#include "items/item_locker.h"
#include "viewers/collection.h"
#include "viewers/inspect_parameters.h"

#include <cstdint>

class zInspectorDirector;
class zViewerWindow;
class zWaiter;

// The answer record of command 9187: 0 left open, 1 closed, 2 asked to close but still open.
class zCloseCriteriaResult : public cObject {
    OV_CLASS(zCloseCriteriaResult, cObject)
public:
    uint16_t myStatus = 0;
};

class zVWItem : public zVWCollection {
    OV_CLASS(zVWItem, zVWCollection)

    static constexpr uint16_t kViewerType = 407;
    static constexpr uint16_t kCmdClose = 258, kCmdSave = 259, kCmdSaveAlso = 8626, kCmdSaveDraft = 8520,
                              kCmdCloseCriteria = 9187, kCmdItemChanged = 8658;
    // What the question about uploading changes answers.
    enum UploadAnswer : uint16_t { kCancel = 0, kYes = 1, kNo = 2, kOther = 3 };
    static constexpr uint16_t kUploadStrings = 12086, kUploadTitle = 8, kUploadText = 9, kUploadBox = 13647;
    static constexpr uint16_t kYesButton = 13654, kNoButton = 13652, kCancelButton = 3;

    zVWItem(zVWCollection* theEnclosure, cBureaucrat* theSupervisor, const zBDElem* theElement, uint16_t* theIndex,
            uint16_t theViewerType, const zInspectParameters& theRecord);
    ~zVWItem() override;

    // The kind-3 factory: the viewer, loaded when its item is held (else it fails with the
    // notice that loading is not available yet); destroyed again when that fails.
    static std::unique_ptr<zVWView> Create(zVWCollection* theEnclosure, cBureaucrat* theSupervisor,
                                           const zBDElem* theElement, uint16_t* theIndex, uint16_t theViewerType,
                                           zInspectParameters* theRecord);
    // The factory's work after construction, shared by the whole-item viewers built on this one:
    // theViewer, loaded (or waiting), or the exception with theViewer destroyed.
    static std::unique_ptr<zVWView> FinishCreate(std::unique_ptr<zVWItem> theViewer, zInspectParameters* theRecord,
                                                 uint16_t* theIndex);
    // Registers the class with the inspector registry (once).
    static void RegisterClass();

    // State bits of the item viewer.
    static constexpr uint32_t kLoadPending = 0x0001, kSetDesignLock = 0x0080, kNeedsRebuild = 0x0800,
                              kNewContent = 0x800000, kReplaced = 0x1000000, kHasPrevious = 0x2000000,
                              kHasNext = 0x4000000, kBeingReplaced = 0x80000000;
    static constexpr uint16_t kCmdRebuild = 8622, kCmdFocusAfterBuild = 8675;
    static constexpr uint16_t kNotEnoughResources = 13410;
    static constexpr uint16_t kCmdCut = 513, kCmdPaste = 515, kCmdDelete = 516, kCmdReopen = 8375;
    // A realise asks the enclosing viewer to lay out again.
    static constexpr uint32_t kRelayoutEnclosure = 0x0100;

    bool IsLoadPending() const { return IsState(kLoadPending); }
    void SetLoadPending(bool theFlag) { SetState(kLoadPending, theFlag); }

    // -- content loading (item_viewer_loading.cpp)
    // 8640 rebuild unless laid out; 8642 the same once the item is in the store; 8646 the same
    // once the sending waiter no longer awaits the item.
    static constexpr uint16_t kCmdRebuildUnlessLaidOut = 8640, kCmdRebuildWhenStored = 8642,
                              kCmdRebuildWhenArrived = 8646;
    static constexpr uint16_t kNotFetchedNotice = 13400, kNotInStoreNotice = 13405, kUserDeclinedNotice = 13395;
    // What the viewer asks the service for: the content flags, a second value, the priority and
    // the mode (3: wait for the item's arrival rather than for the end of the request).
    struct ReplicateRequest {
        uint16_t myFlags = 0x2C0;
        uint16_t mySecond = 0;
        uint16_t myPriority = 6;
        uint16_t myMode = 1;
    };
    virtual ReplicateRequest GetReplicateRequest();
    // Run by the factory after construction: true when the viewer now waits for a waiter (which
    // tells it when to build), false when it may build from the store. An embedded viewer, or a
    // top one about to be built, then stands in a text pane until its build.
    bool StartLoading(uint16_t theValue, zWaiter* theWaiter);
    // The stand-in's size when the design gives none.
    static constexpr int32_t kStandInWidth = 100, kStandInHeight = 14;
    // True when the viewer may build after theWaiter's answer; false once a failure has been
    // reported (at the top the window is then closed).
    bool CheckReplicateAnswer(cObject* theWaiter);
    zWaiter* GetPendingWaiter() const { return myPendingWaiter; }
    void SetPendingWaiter(zWaiter* theWaiter) { myPendingWaiter = theWaiter; }
    // Whether the program has the memory and window resources to build a viewer.
    virtual bool HasEnoughResources() const;
    // Builds the pane and the tree from the layout and, at the top (or below a laid-out viewer),
    // lays it out and finds the field to focus.
    virtual void Build();
    void ConstructPane() override;

    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
    int HandleKey(uint16_t theKey, uint16_t theRepeat, uint16_t theFlags) override;
    int QueryCommand(uint16_t theCommand) override;
    bool HasSelection() const override { return GetSelectionCount() >= 0; }
    // The object the viewer stands for in commands: the link it shows, else its item.
    std::unique_ptr<cObject> NewItemCommandTarget() override;
    const zOID* GetAssociatedzOID() const override { return myLinkzOID.IsNull() ? nullptr : &myLinkzOID; }
    // A viewer at the document's level: the top viewer (unless it is a channel changer), or the
    // viewer a channel changer shows in its port.
    virtual bool IsDocumentLevel() const;
    // The viewer that speaks for its window's item in commands that act on the whole of it (Find):
    // the viewers embedded in it leave such commands to it.
    bool IsMainItemViewer() const { return IsDocumentLevel(); }
    // The id the viewer shows instead of its item's (the link it stands for), or null.
    const zOID* GetExplicitzOID() const { return GetAssociatedzOID(); }
    // 514 at type 407: a link to what the viewer stands for goes on the clipboard ("zLinks"); the
    // query answers the item's copy permission.
    virtual uint16_t CopyItemLink(cObject* theArgument, uint16_t theCommand, uint16_t theQuery, uint16_t* theOut);
    // The mark stays with this viewer: the viewers it holds keep theirs.
    void MarkDirty() override { zVWView::MarkDirty(); }
    // At the top the window's title first, then the tree.
    void Update() override;
    void Refresh() override;
    // A change notice from the director (a zChange after a save); nothing here.
    virtual void HandleAction(uint16_t theWord, cObject* theAction);

    // -- the item viewer's answers
    bool IsItemViewer() const override { return true; }
    zVWView* GetDesignItemViewer() override { return this; }
    zVWView* GetItemViewer() override { return this; }
    const zItemHolder* GetPropertyContext() const override { return &myHolder; }
    zBookDesignID GetBookDesignID() const override { return myBookDesignID; }
    uint16_t GetSectionMode() const override { return myTopLevel; }
    const zBDLayout* GetLayout() const override;
    // The top viewer owns the layout copy that the open made for it.
    void AdoptLayout(std::unique_ptr<zBDLayout> theLayout) { myOwnedLayout = std::move(theLayout); }
    zNavigator* GetNavigator() const override { return myNavigator; }
    // The element the viewer was first built for: a viewer that took another's place in the same
    // window keeps the element of the one it replaced.
    const zBDElem* GetElementOfRecord() const { return myElementOfRecord; }
    // An item viewer's subviewers stand where the design puts them: placing one here is not
    // supported, which the notice for that says.
    void LayoutSubviewerAt(int32_t theIndex) override;
    // The viewer's cursor in its navigator; -1 when it holds none.
    int32_t GetNavigatorCursor() const { return myCursor; }

    // The director of the window (the top viewer's, for embedded viewers); null when none.
    zInspectorDirector* GetInspectorDirector() const;
    // The window the viewer lives in; null when none.
    zViewerWindow* GetViewerWindow() const;
    int16_t GetWindowID() const { return myWindowID; }
    // False once the viewer has gone: a holder of the token may ask after a call that can destroy it.
    std::shared_ptr<const bool> GetAliveToken() const { return myAlive; }

    // -- whole-item commands
    virtual void CloseWindow(uint16_t theWord);
    virtual void Save();
    virtual void SaveDraft();
    virtual void HandleCloseCriteria(zCloseCriteriaResult* theResult);
    // 8497 (back) and 8498 (on): the previous or next item of the browser list the viewer was
    // opened from takes this item's place, or its own window when it is open already. A failure
    // puts the navigator's cursor back.
    static constexpr uint16_t kCmdPreviousItem = 8497, kCmdNextItem = 8498;
    virtual void ShowAdjacentDocument(uint16_t theCommand);
    // Shows another item in this viewer's place, in the same window; for its own item (8375) the
    // top viewer's item is opened anew there.
    virtual void ShowItem(const zOID& theItem, uint32_t theFlags, zBookDesignID theDesign);
    // Opens theItem again in this viewer's place with theDesign (0: the viewer's own) and the open
    // flags theFlags, which choose the layout also when the item is the viewer's own.
    virtual void OpenItem(int32_t theDesign, uint32_t theFlags, const zOID& theItem);
    // The item changed in the store: a laid-out tree that is not being edited shows it anew.
    virtual void RefreshFromItem();
    // The action buttons of the tree take the enable state of their commands (ACTION), then the
    // application's menus and toolbar theirs.
    virtual void UpdateCommandStates();
    // At the top a change also updates the command states.
    void SetChanged(bool theFlag) override;
    // The window's title: NEWTITLEPROP for an item never stored, else TITLE, else the item's title.
    virtual void SetWindowTitle();
    // "Upload Changes" about the item's title: 1 Yes, 2 No, 0 Cancel, 3 anything else.
    virtual uint16_t ConfirmUploadChanges();

    // The design that the section of a top viewer's item prescribes (the section table's); none
    // for an embedded viewer.
    zBookDesignID GetSecondDesignID() const override { return mySecondDesignID; }
    // The item an element of the layout embeds: its ZOIDPROP, through this viewer's item; without
    // the key, the enclosing viewer's answer.
    std::unique_ptr<zOID> GetLinkzOID(const zBDElem& theElement) override;
    // An item galley's viewer scrolled out of sight keeps only a windowless pane of its size, and
    // is built again when it comes back. Both leave an editable viewer as it is and then answer
    // true.
    virtual bool MakeDormant();
    virtual bool Realise();

protected:
    // This viewer and every viewer below it leave the fields waiting for the focus.
    void ForgetFocusTargetsBelow();

private:
    // ShowItem, and OpenItem without theKeepsLayout.
    void ShowItemWith(const zOID& theItem, uint32_t theFlags, zBookDesignID theDesign, bool theKeepsLayout);
    // A cursor of the navigator on this viewer's item, or the state of the one the record gave;
    // they set the previous and next bits.
    void TakeNavigatorCursor();
    // The first laid-out viewer with FIRSTFOCUS, else the first that takes the focus.
    zVWView* FindFocusTarget();
    // 8675: the field takes the focus now, or at the window's next activation.
    void FocusAfterBuild(std::unique_ptr<cObject> theChange);
    // 8622: builds now, or marks the viewer for its window's restore while the window is an icon.
    void Rebuild();
    // The second design, from the section table, when the item and that design are stored.
    void TakeSectionDesign();
    // The subviewers from the layout, starting at the viewer's own element.
    void BuildOwnSubviewers();
    // Every subviewer, each marked as being destroyed first.
    void DestroyOwnTree();
    // 8622 from a waiter: its answer checked, the item asked for once more while connected, then
    // the rebuild; the pending waiter is forgotten afterwards.
    void RebuildAfterWait(cObject* theWaiter);
    // 8640, 8642 and 8646.
    int HandleLoadingCommand(uint16_t theCommand, cObject* theArgument);
    // The replicate flags of the request, REPLICATEPARAMSPROP in place of the content flags.
    ReplicateRequest GetRequestWithDesignFlags(bool& theHasDesignFlags);
    // Before surcharged content that is not held is asked for, the user agrees to its price (the
    // summing check, which puts the item in the Inbox); a refusal raises 13395, already answered.
    void ConfirmSurcharge();
    // The user's edits are dropped: the item reverts to its stored copy, no viewer is changed.
    void DropChanges();
    // The request for the item while the load is pending: true when the viewer now waits for a
    // waiter, false (the load no longer pending) when it may build from the store.
    bool AskForContent(zWaiter* theWaiter);
    // An empty text pane where the design places the viewer, as its pane until the build.
    void MakeStandInPane();
    // The enclosing item viewer's waiter when it fetches this item or a folder that lists it.
    zWaiter* FindSharedWaiter();
    // Sends the request; the waiter, or null with theStatus set when nothing was asked.
    zWaiter* SendReplicateRequest(const ReplicateRequest& theRequest, uint16_t theDepth, uint16_t& theStatus);

    zInspectorDirector* myDirector;   // top level only; not owned
    zNavigator* myNavigator;   // not owned: the cursor keeps it alive
    int32_t myCursor;
    int16_t myWindowID;
    zItemHolder myHolder;
    zBookDesignID myBookDesignID;
    zItemLocker myDesignLocker;
    zBookDesignID mySecondDesignID;
    zItemLocker mySecondDesignLocker;
    // An embedded viewer's running-index cell: the index of its element, kept for every build.
    uint16_t* myIndex = nullptr;
    std::unique_ptr<uint16_t> myOwnedIndex;
    const zBDLayout* myLayout;
    std::unique_ptr<zBDLayout> myOwnedLayout;
    const zBDElem* myElementOfRecord;
    uint16_t myTopLevel;
    zOID myLinkzOID;
    std::shared_ptr<bool> myAlive = std::make_shared<bool>(true);
    zWaiter* myPendingWaiter = nullptr;   // not owned; cleared at the end of every rebuild
    // A rebuild asks the service again once: an answer that never satisfies the request would
    // otherwise ask for ever.
    bool myHasAskedAgain = false;
};
