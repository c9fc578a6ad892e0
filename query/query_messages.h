#pragma once
// The search messages, on the query circuit 4115. zSendQueryRequestSM asks for the items that
// match a query within a set of folders and is answered by zQueryResultSM, a child list for the
// results folder with the result set's context and the number found. zAttributeQueryRequestSM
// asks which values one attribute takes among the matches of a base query and is answered by
// zAttributeResultSM.
//
// Fields after the message header:
//   2067 request (code 5): folder (8), list attribute (2), context (4), folders (id list), base
//        text, query text (16-bit length and bytes each), maximum (2), key count (2, 0-3), then
//        that many keys (attribute, direction: 2 each). Only keys with an attribute are sent, in
//        their order. The query scope stays in the message.
//   2068 result: the whole-list answer (folder, attribute, time, id list), more flag (2),
//        context (4), found count (2).
//   2069 request (code 2): context (4), folders (id list), base text, attribute (2), maximum
//        values (2), value text. The query scope stays in the message.
//   2070 result: status (2), value count (2), values (16-bit count, then each text).

#include "items/simple_oid_list.h"
#include "items/pointer_list.h"
#include "platform/core/dyn_string.h"
#include "protocol/list_request.h"
#include "protocol/list_response.h"
#include "protocol/service_message.h"
#include "query/sort_criterion.h"

#include <cstdint>
#include <string_view>

class zSendQueryRequestSM : public zListRequestSM {
    OV_CLASS(zSendQueryRequestSM, zListRequestSM)

    static constexpr uint16_t kClassID = kSendQueryRequestID;
    static constexpr uint32_t kQueryCircuit = 4115;

    zSendQueryRequestSM(const zOID& theFolder, uint16_t theAttribute, uint32_t theContext,
                        const zSimplezOIDList& theFolders, std::string_view theBase, std::string_view theQuery,
                        const zSortCriterion::Keys& theKeys, uint32_t theQueryScope, uint16_t theMaxCount);
    explicit zSendQueryRequestSM(zDecompressor& theSource);

    uint16_t GetClassID() const override { return kClassID; }
    uint32_t GetSize() const override { return sizeof(zSendQueryRequestSM); }
    uint32_t GetCircuitID() const override { return kQueryCircuit; }
    void Linearize(zLinearizer& theLinearizer) override;

    uint32_t GetContext() const { return myContext; }
    const zSimplezOIDList& GetFolders() const { return myFolders; }
    const cDynString& GetBaseString() const { return myBaseString; }
    const cDynString& GetQueryString() const { return myQueryString; }
    uint16_t GetMaxCount() const { return myMaxCount; }
    uint16_t GetSortCount() const { return mySortCount; }
    const zSortCriterion::Keys& GetSortCriteria() const { return mySortCriteria; }
    uint32_t GetQueryScope() const { return myQueryScope; }

private:
    uint32_t myContext = 0;
    zSimplezOIDList myFolders;
    cDynString myBaseString;
    cDynString myQueryString;
    zSortCriterion::Keys mySortCriteria{};
    uint16_t mySortCount = 0;
    uint32_t myQueryScope = 0;
    uint16_t myMaxCount = 0;
};

class zQueryResultSM : public zListContentsSM {
    OV_CLASS(zQueryResultSM, zListContentsSM)

    static constexpr uint16_t kClassID = kQueryResultID;

    // The service end's answer to the request numbered theMessageNumber.
    zQueryResultSM(const zOID& theFolder, uint16_t theAttribute, uint16_t theMessageNumber);
    explicit zQueryResultSM(zDecompressor& theSource);

    static void RegisterClass();

    uint16_t GetClassID() const override { return kClassID; }
    uint32_t GetSize() const override { return sizeof(zQueryResultSM); }
    void Linearize(zLinearizer& theLinearizer) override;

    uint16_t GetMoreFlag() const { return myMoreFlag; }
    void SetMoreFlag(uint16_t theFlag) { myMoreFlag = theFlag; }
    uint32_t GetContext() const { return myContext; }
    void SetContext(uint32_t theContext) { myContext = theContext; }
    uint16_t GetFoundCount() const { return myFoundCount; }
    void SetFoundCount(uint16_t theCount) { myFoundCount = theCount; }

private:
    uint16_t myMoreFlag = 0;
    uint32_t myContext = 0;
    uint16_t myFoundCount = 0;
};

class zAttributeQueryRequestSM : public zServiceRequest {
    OV_CLASS(zAttributeQueryRequestSM, zServiceRequest)

    static constexpr uint16_t kClassID = kAttributeQueryRequestID;
    static constexpr uint16_t kRequestCode = 2;
    static constexpr uint16_t kDefaultMaxValues = 200;

    zAttributeQueryRequestSM(uint16_t theAttribute, uint32_t theContext, const zSimplezOIDList& theFolders,
                             std::string_view theBase, std::string_view theValueText, uint32_t theQueryScope,
                             uint16_t theMaxValues = kDefaultMaxValues);
    explicit zAttributeQueryRequestSM(zDecompressor& theSource);

    uint16_t GetClassID() const override { return kClassID; }
    uint32_t GetSize() const override { return sizeof(zAttributeQueryRequestSM); }
    uint32_t GetCircuitID() const override { return zSendQueryRequestSM::kQueryCircuit; }
    void Linearize(zLinearizer& theLinearizer) override;

    uint32_t GetContext() const { return myContext; }
    const zSimplezOIDList& GetFolders() const { return myFolders; }
    const cDynString& GetBaseString() const { return myBaseString; }
    const cDynString& GetValueText() const { return myValueText; }
    uint16_t GetAttributeID() const { return myAttributeID; }
    uint16_t GetMaxValues() const { return myMaxValues; }
    uint32_t GetQueryScope() const { return myQueryScope; }

private:
    uint32_t myContext = 0;
    zSimplezOIDList myFolders;
    cDynString myBaseString;
    cDynString myValueText;
    uint32_t myQueryScope = 0;
    uint16_t myMaxValues = kDefaultMaxValues;
    uint16_t myAttributeID = 0;
};

class zAttributeResultSM : public zServiceMessage {
    OV_CLASS(zAttributeResultSM, zServiceMessage)

    static constexpr uint16_t kClassID = kAttributeResultID;

    explicit zAttributeResultSM(uint16_t theMessageNumber, uint16_t theStatus = 0);
    // A value count that differs from the list's own is not believed: the answer has no values.
    explicit zAttributeResultSM(zDecompressor& theSource);

    static void RegisterClass();

    uint16_t GetClassID() const override { return kClassID; }
    uint32_t GetSize() const override { return sizeof(zAttributeResultSM); }
    void Linearize(zLinearizer& theLinearizer) override;

    uint16_t GetStatus() const { return myStatus; }
    uint16_t GetValueCount() const { return myValueCount; }
    const ListOfcDynString& GetValues() const { return myValues; }
    // The values are there to be used: status 0 and at least one.
    bool HasValues() const { return myStatus == 0 && myValueCount != 0; }
    void AddValue(std::string_view theValue);

private:
    uint16_t myStatus = 0;
    uint16_t myValueCount = 0;
    ListOfcDynString myValues;
};

// The service end of the protocol: the two search requests as classes that may arrive.
void RegisterQueryRequestClasses();
