#pragma once
// The clipboard scraps: zScrap answers a fixed set of typed queries, each 0 or null for data the
// scrap does not carry; zItemTokenScrap carries two item ids between a copy and a paste;
// zScrapCollection holds the scraps of one copy.

#include "platform/core/object.h"
#include "platform/core/object_list.h"
#include "items/oid.h"

class cDynString;

class zScrap : public cObject {
    OV_CLASS(zScrap, cObject)

    virtual int ReservedQuery1(int, int, int) const { return 0; }
    virtual bool HasFirstToken() const { return false; }
    virtual bool HasSecondToken() const { return false; }
    virtual const zOID* GetFirstToken() const { return nullptr; }
    virtual const zOID* GetSecondToken() const { return nullptr; }
    // The text scrap answers its text.
    virtual const cDynString* GetText() const { return nullptr; }
    // An operation the scrap does not provide: the notice for it, then 0.
    virtual int UnsupportedQuery() const { return 0; }
    virtual bool IsScrapValid() const { return false; }
    virtual void SetFirstToken(const zOID&) {}
    virtual void SetSecondToken(const zOID&) {}
    virtual void UnsupportedOperation() {}
};

class zItemTokenScrap : public zScrap {
    OV_CLASS(zItemTokenScrap, zScrap)

    explicit zItemTokenScrap(const zOID& theFirst) : myFirst(theFirst) {}
    zItemTokenScrap(const zOID& theFirst, const zOID& theSecond) : myFirst(theFirst), mySecond(theSecond) {}

    bool HasFirstToken() const override { return !myFirst.IsNull(); }
    bool HasSecondToken() const override { return !mySecond.IsNull(); }
    const zOID* GetFirstToken() const override { return &myFirst; }
    const zOID* GetSecondToken() const override { return &mySecond; }
    int UnsupportedQuery() const override;
    bool IsScrapValid() const override { return true; }
    void SetFirstToken(const zOID& theID) override { myFirst = theID; }
    void SetSecondToken(const zOID& theID) override { mySecond = theID; }
    void UnsupportedOperation() override;

private:
    zOID myFirst;
    zOID mySecond;
};

// The scraps of one copy, owned.
class zScrapCollection : public cObjectList {
    OV_CLASS(zScrapCollection, cObjectList)

    explicit zScrapCollection(int32_t theInitialCapacity = 0) : cObjectList(theInitialCapacity, Ownership::Owns) {}
    bool IsScrapValid() const { return true; }
};
