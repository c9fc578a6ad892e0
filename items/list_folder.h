#pragma once
// zListFolder: "The List", the folder of items the user keeps updated. Each item in it has one
// update subscription, made when it enters and deleted when it leaves; the folder keeps their ids
// in a list of its own (newest first). Items come in only through AddItem; only list folders may
// be added directly. Its children inherit protection from it (Explicit Protection is set when it
// is made) and it shows with the folder design.
//
// Stored form after the folder part: the subscription list (a zOID list).

#include "items/folder.h"
#include "items/simple_oid_list.h"

class zListFolder : public zFolder {
    OV_CLASS(zListFolder, zFolder)

    static constexpr uint16_t kClassID = 75;
    static constexpr int32_t kFolderDesign = 6;

    explicit zListFolder(const zOID& theID);
    // A new list folder with a fresh local-only id.
    zListFolder();
    explicit zListFolder(zDecompressor& theSource);

    static void RegisterClass();
    // A list folder under theID in the store, with its secondary record, its creation finished;
    // answers its id, or the null id when it could not be made.
    static zOID Create(const zOID& theID);
    static zOID CreateNew();
    // Whether one of theItem's parents in the store is a list folder; false for an absent item.
    static bool IsInListFolder(const zOID& theItem);

    uint32_t GetSize() const override { return sizeof(zListFolder); }
    void Linearize(zLinearizer& theLinearizer) override;
    const zSimplezOIDList& GetSubscriptions() const { return mySubscriptions; }

    // An item the user keeps updated: marked Subscribed, put at the front with a new subscription
    // (unless in a list folder already), appended to the Inbox when it lies in no inbox folder,
    // and its subscription asked to queue its update.
    void AddItem(const zOID& theItem);
    // The item leaves the folder and every inbox folder, is no longer Subscribed, and its
    // subscription is withdrawn and deleted; nothing for an item in no list folder.
    void RemoveItem(const zOID& theItem);
    // The subscription (in the store) that keeps theItem updated; null when none does.
    zOID FindSubscription(const zOID& theItem) const;

    // Only list folders: any other child is refused, the list unchanged.
    bool AddChild(const zOID& theChild, const zOID& thePosition, uint16_t theValue = 0) override;
    // Takes the child out with its subscription id; true once the child is out, even when its
    // subscription could not be found.
    bool RemoveChild(const zOID& theChild) override;

    // With theSameClass, every id present must be of the first one's class and the position not
    // null; then each id is offered with no subscription (so only list folders come in). 1 / 0.
    virtual bool AddChildren(bool theSameClass, const zOID& thePosition, const zSimplezOIDList& theIDs);
    // A child that is not a list folder comes in only with its subscription.
    virtual bool AddChildWithSubscription(const zOID& theChild, const zOID& thePosition, const zOID& theSubscription);
    virtual bool RemoveChildAndSubscription(const zOID& theChild);
    // Drops the content that protection does not keep from every child in the store.
    virtual void PruneChildren();
    // Prunes theA when nothing keeps it, else the children of theB that nothing keeps (local
    // folders among them walked in turn).
    virtual bool PruneTree(const zOID& theA, const zOID& theB);
    using zFolder::PruneTree;
    virtual bool AddSubscription(const zOID& theSubscription);
    virtual bool RemoveSubscription(const zOID& theSubscription);

private:
    void InitListFolder();

    zSimplezOIDList mySubscriptions{15};
};
