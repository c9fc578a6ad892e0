#pragma once
// The service's answers to the list requests: zListContentsSM carries a folder's whole list,
// zListDeltaContentsSM (and the new-mail zNewMailMessageListResponseSM, catalog 4097) the changes:
// positions, added ids, removed ids. The folder applies a response to its list.
//
// Fields after the header: folder zOID (8), attribute id (2), time (4), then
//   whole list: id list                changes: positions (ushort list), added ids, removed ids
// Id lists are in wire form (16-bit count, 8 bytes an id). At most 500 ids of a list are kept when
// read; the rest are consumed, so the lists behind it are read from where they are.
// The writers write exactly what the readers read, for the service end.
//
// Applying changes: the removed ids leave the folder's list, then each added id goes to the 1-based
// position of the same rank (the item model's placement); without positions they append.

#include "items/oid.h"
#include "items/simple_list.h"
#include "items/simple_oid_list.h"
#include "platform/frame/time_stamp.h"
#include "protocol/service_message.h"

#include <cstdint>

class zListResponse : public zServiceMessage {
    OV_CLASS(zListResponse, zServiceMessage)

    // The answer of ApplyToFolder.
    static constexpr uint16_t kApplied = 2;

    uint16_t GetCatalogID() const override { return myFolderzOID.GetType(); }

    // Whether theAttribute names the same list of the folder as the response's attribute.
    virtual bool IsSameList(uint16_t theAttribute) const;
    virtual const zSimplezOIDList& GetRemovedIds() const = 0;
    virtual const zSimplezOIDList& GetAddedIds() const = 0;
    virtual const ListOfUSHORT& GetPositions() const = 0;
    // Hands the response to the folder's list (the folder locked meanwhile); answers kApplied.
    virtual uint16_t ApplyToFolder();
    virtual bool IsApplied() const { return myApplied != 0; }
    // What applying does to a list of the folder (the child list, or a discussion's branches).
    virtual void ApplyTo(zSimplezOIDList& theChildren) = 0;

    const zOID& GetFolder() const { return myFolderzOID; }
    uint16_t GetAttribute() const { return myAttribute; }
    const cTimeStamp& GetTime() const { return myTime; }
    void SetTime(const cTimeStamp& theTime) { myTime = theTime; }

protected:
    zListResponse(const zOID& theFolder, uint16_t theAttribute, uint16_t theMessageNumber);
    explicit zListResponse(zDecompressor& theSource);
    // The message part, folder, attribute and time.
    void Linearize(zLinearizer& theLinearizer) override;

    // The program-wide empty lists that the answers hand out where they have none.
    static const zSimplezOIDList& EmptyRemoved();
    static const zSimplezOIDList& EmptyAdded();
    static const ListOfUSHORT& EmptyPositions();
    static const ListOfUSHORT& EmptyAddedPositions();

private:
    cTimeStamp myTime;
    zOID myFolderzOID;
    uint16_t myAttribute;
    uint16_t myApplied = 0;
};

class zListContentsSM : public zListResponse {
    OV_CLASS(zListContentsSM, zListResponse)

    static constexpr uint16_t kClassID = kListContentsID;

    // Number 0 draws one from the counter; the service end passes the request's number.
    zListContentsSM(const zOID& theFolder, uint16_t theAttribute, uint16_t theMessageNumber = kNoMessageNumber);
    explicit zListContentsSM(zDecompressor& theSource);

    uint16_t GetClassID() const override { return kClassID; }
    uint32_t GetSize() const override { return sizeof(zListContentsSM); }
    void Linearize(zLinearizer& theLinearizer) override;

    const zSimplezOIDList& GetRemovedIds() const override { return EmptyRemoved(); }
    // The ids until the folder took them over, then the empty list.
    const zSimplezOIDList& GetAddedIds() const override { return IsApplied() ? EmptyAdded() : myIDs; }
    const ListOfUSHORT& GetPositions() const override { return EmptyPositions(); }

    zSimplezOIDList& GetIDs() { return myIDs; }

protected:
    void ApplyTo(zSimplezOIDList& theChildren) override;

private:
    zSimplezOIDList myIDs;
};

class zListDeltaContentsSM : public zListResponse {
    OV_CLASS(zListDeltaContentsSM, zListResponse)

    static constexpr uint16_t kClassID = kListDeltaContentsID;

    zListDeltaContentsSM(const zOID& theFolder, uint16_t theAttribute, uint16_t theMessageNumber = kNoMessageNumber);
    explicit zListDeltaContentsSM(zDecompressor& theSource);

    uint16_t GetClassID() const override { return kClassID; }
    uint32_t GetSize() const override { return sizeof(zListDeltaContentsSM); }
    void Linearize(zLinearizer& theLinearizer) override;

    const zSimplezOIDList& GetRemovedIds() const override { return myRemoved; }
    const zSimplezOIDList& GetAddedIds() const override { return myAdded; }
    const ListOfUSHORT& GetPositions() const override;

    ListOfUSHORT& GetPositionList() { return myPositions; }
    zSimplezOIDList& GetAddedList() { return myAdded; }
    zSimplezOIDList& GetRemovedList() { return myRemoved; }

protected:
    void ApplyTo(zSimplezOIDList& theChildren) override;

private:
    ListOfUSHORT myPositions;
    zSimplezOIDList myAdded;
    zSimplezOIDList myRemoved;
};

class zNewMailMessageListResponseSM : public zListDeltaContentsSM {
    OV_CLASS(zNewMailMessageListResponseSM, zListDeltaContentsSM)

    static constexpr uint16_t kClassID = kNewMailMessageListResponseID;

    using zListDeltaContentsSM::zListDeltaContentsSM;

    uint16_t GetClassID() const override { return kClassID; }
    uint32_t GetSize() const override { return sizeof(zNewMailMessageListResponseSM); }
    uint16_t GetCatalogID() const override { return kMailCatalog; }
    const ListOfUSHORT& GetPositions() const override { return EmptyAddedPositions(); }
};
