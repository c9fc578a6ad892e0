#pragma once
// zVWItemGalley: the galley (type 409) whose subviewers are whole item viewers, one for each child
// of the item the enclosing item viewer shows (the notes of a discussion, the articles of a
// folder). The design gives it one template per item class; the first whose class the child is
// of lays the child out. Children not in the store are asked for and shown as they arrive, each
// through a waiting bureaucrat; in a scrolling galley the viewers out of sight stay dormant. The
// galley follows the container's child list, keeps a current item and, coupled to a browser's
// navigator, follows and moves that browser's selection.

#include "itemviewers/galley_viewer.h"
#include "platform/core/dyn_string.h"

#include <cstdint>
#include <memory>
#include <vector>

class zBDElem;
class zItemGalleyWaiterBureaucrat;
class zNavigator;
class zWaiter;

// One template of an item galley: the class an item must be of, and the design element that lays
// it out.
class zTemplateHolder : public cObject {
    OV_CLASS(zTemplateHolder, cObject)

    zTemplateHolder(cDynString theClassName, const zBDElem* theTemplate, uint16_t theIndex)
        : myClassNameCriteria(std::move(theClassName)), myTemplate(theTemplate), myIndex(theIndex)
    {
    }
    const cDynString& GetClassNameCriteria() const { return myClassNameCriteria; }
    const zBDElem* GetTemplate() const { return myTemplate; }
    uint16_t GetIndex() const { return myIndex; }

private:
    cDynString myClassNameCriteria;
    const zBDElem* myTemplate;   // the design's
    uint16_t myIndex;
};

class zVWItemGalley : public zVWGalley {
    OV_CLASS(zVWItemGalley, zVWGalley)

    static constexpr uint16_t kViewerType = 409;
    static constexpr uint16_t kCmdNavigatorMoved = 8295, kCmdFollowNavigator = 8663, kCmdChildListChanged = 8657,
                              kCmdContainerStep = 8643, kCmdContainerList = 8642, kCmdShowNow = 8645,
                              kCmdItemViewed = 8661, kCmdClose = 258;
    // The container's replication when the design names none.
    static constexpr uint16_t kDefaultReplicateFlags = 0x2C0, kFolderReplicateFlags = 0x12C0, kListFlag = 0x1000;
    static constexpr uint16_t kPriority = 6;
    static constexpr uint16_t kNoTemplateCode = 13394;
    static constexpr int kMaxTemplates = 50;

    using zVWGalley::zVWGalley;
    ~zVWItemGalley() override;

    static void RegisterClass();

    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
    void Update() override;
    // The item viewers save their own items.
    int SaveToItem() override { return 1; }
    int SelectByClick(zVWView* theTarget, zVWView* theSource, cPoint theFirst, cPoint theSecond, uint16_t theFlags,
                      int* theSelect) override;
    // Collects the templates (which are not built as viewers) and adds a viewer for each child
    // of the container, asking the service for what is missing.
    void BuildSubviewers(uint8_t theLevel, uint16_t* theIndex) override;
    cPanorama* CreatePanorama(cScrollerPane& theFrame) override;

    // The template of the first holder whose class theItem is of, with its element index; the
    // design author's error (box, then exception 13394) when none is.
    const zBDElem* FindTemplate(const zOID& theItem, uint16_t& theIndex);
    // A viewer for theItem at the child position thePosition (-1: found from theAnchor, the child
    // it follows), once the item is in the store; with theRequest it is asked for first.
    void AddItem(const zOID& theItem, int16_t thePosition, const zOID& theAnchor, bool theRequest);
    void RemoveItemViewer(zVWView* theViewer);
    zVWView* FindSubviewerFor(const zOID& theItem) const;
    // theViewer at theIndex of the subviewers (clamped to the list).
    void InsertSubviewer(int32_t theIndex, std::unique_ptr<zVWView> theViewer);
    zVWView* GetCurrent() const { return myCurrent; }
    void SetCurrent(zVWView* theViewer);
    // The item whose children the galley shows.
    zOID GetContainerzOID() const { return GetItemzOID(); }

    // -- for the waiting bureaucrats
    void AddPending(zItemGalleyWaiterBureaucrat* theBureaucrat) { myPending.push_back(theBureaucrat); }
    void RemovePending(const zItemGalleyWaiterBureaucrat* theBureaucrat);
    bool HasPending() const { return !myPending.empty(); }
    bool IsPending(const zItemGalleyWaiterBureaucrat* theBureaucrat) const;
    bool IsStopped() const { return myStopFlag != 0; }
    void Stop() { myStopFlag = -1; }
    // Once the first load is complete: the top item viewer hears of it, and the first viewer
    // becomes current when none is.
    void CompleteInitialLoadIfDone();
    // Makes the viewers in sight real and those out of sight dormant (not while the window is an
    // icon).
    void RealiseInView();
    // Whether the window the galley is in is an icon.
    bool IsWindowIconic();

private:
    void CollectTemplates(uint8_t theLevel, uint16_t theIndex);
    // 8643 and 8642 from the container's waiter.
    void OnContainerStep(zWaiter* theWaiter);
    void OnContainerList(zWaiter* theWaiter);
    void OnChildListChanged(cObject* theChange);
    void FollowNavigator();
    // Its navigator's cursor, from the browser that NAVIGATOR names; once.
    void FindNavigator();
    uint16_t ReplicateFlagsFor(const zOID& theItem);

    zVWView* myCurrent = nullptr;
    uint16_t myBusy = 0;   // bit 0: the galley moves the navigator itself
    std::vector<std::unique_ptr<zTemplateHolder>> myTemplates;
    zNavigator* myNavigator = nullptr;   // not owned: the cursor keeps it alive
    int32_t myCursor = -1;
    // Owned; each bureaucrat enters and leaves the list itself.
    std::vector<zItemGalleyWaiterBureaucrat*> myPending;
    uint16_t myInitialLoad = 0;
    int16_t myStopFlag = 0;
    uint16_t myUpdateGuard = 0;
    bool myIsRegistered = false;
    zOID myRegisteredzOID;
};
