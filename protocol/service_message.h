#pragma once
// zServiceMessage: everything the client says to the service's databases, and every answer that is
// not an item or a pod. One linearized object per message, in wire form; its head is
//   priority tag off: class id (2), message number (2), [request code (2), requests only]
//   priority tag on:  request code (2; 4 for a non-request), class id (2), message number (2)
// then the class's own fields. zServiceRequest adds the request code, which is also the priority
// of the message's write on its circuit.
//
// Message numbers come from one program-wide 16-bit counter. It never hands out 0 (no number) nor
// 65535 (the number of the status responses that the client makes for itself), so a wrap can
// never make an ordinary message look like one of those.
//
// Reading a request: the trailing request code is read only with the priority tag off; with it on
// the request code is the one that led the object (read by the constructor table), so both ends
// keep the code whichever form they speak.

#include "items/transferable.h"
#include "protocol/forward.h"

#include <cstdint>

class zServiceMessage : public zTransferable {
    OV_CLASS(zServiceMessage, zTransferable)

    // The catalogue of message classes.
    enum ClassID : uint16_t {
        kNewzOIDRequestID = 2050,
        kNewzOIDResponseID = 2051,
        kApplicationIDMappingRequestID = 2052,
        kApplicationIDMappingResponseID = 2053,
        kItemRequestID = 2054,
        kItemUpdateRequestID = 2055,
        kItemUpToDateID = 2056,
        kItemUnavailableID = 2059,
        kDeleteItemRequestID = 2060,
        kDeletePodRequestID = 2061,
        kListRequestID = 2062,
        kListDeltaRequestID = 2063,
        kNewMailMessageListRequestID = 2064,
        kListContentsID = 2065,
        kListDeltaContentsID = 2066,
        kSendQueryRequestID = 2067,
        kQueryResultID = 2068,
        kAttributeQueryRequestID = 2069,
        kAttributeResultID = 2070,
        kSendMailMsgID = 2076,
        kAddItemToFolderID = 2077,
        kAddItemToFolderAtPositionID = 2078,
        kRemoveItemFromFolderID = 2079,
        kEndOfGroupID = 2081,
        kChangePasswordID = 2082,
        kLogoutRequestID = 2084,
        kCancelRequestsID = 2086,
        kStatusResponseID = 2087,
        kNewMailMessageListResponseID = 2088,
        kDebugMessageID = 2175,
        kSurchargedItemRequestID = 2178,
        kSurchargedItemUpdateRequestID = 2179,
    };
    // Arrivals with class ids from here up are service messages (below: storables and pods).
    static constexpr uint16_t kFirstMessageClassID = 1125;

    // Message numbers with a meaning of their own.
    static constexpr uint16_t kNoMessageNumber = 0;
    static constexpr uint16_t kLocalStatusNumber = 65535;

    // The catalogs and circuits that some messages are fixed to.
    static constexpr uint16_t kHomeCatalog = 4101;
    static constexpr uint16_t kPasswordCatalog = 4096;
    static constexpr uint16_t kMailCatalog = 4097;

    // Number 0 takes the counter's next value; any other number is kept. Catalog id 0.
    explicit zServiceMessage(uint16_t theMessageNumber = kNoMessageNumber);
    // Reads the message number (the class id was read by the constructor table).
    explicit zServiceMessage(zDecompressor& theSource);

    // The transferable head, then the message number.
    void Linearize(zLinearizer& theLinearizer) override;
    uint16_t GetCatalogID() const override { return myCatalogID; }
    uint16_t GetMessageNumber() const override { return myMessageNumber; }
    // Set on arrival to the id of the circuit the message came on (its low 16 bits).
    virtual void SetCatalogID(uint16_t theID) { myCatalogID = theID; }

    // The program-wide counter: the next number to hand out is the one after GetLastNumber.
    static uint16_t NextMessageNumber();
    static uint16_t GetLastNumber();
    // For tests that need a wrap or a known next number.
    static void SetLastNumber(uint16_t theNumber);

protected:
    void SetMessageNumber(uint16_t theNumber) { myMessageNumber = theNumber; }

private:
    uint16_t myMessageNumber;
    uint16_t myCatalogID = 0;
};

class zServiceRequest : public zServiceMessage {
    OV_CLASS(zServiceRequest, zServiceMessage)

    zServiceRequest(uint16_t theRequestCode, uint16_t theMessageNumber = kNoMessageNumber);
    explicit zServiceRequest(zDecompressor& theSource);

    // The message part, then the request code when the priority tag is off.
    void Linearize(zLinearizer& theLinearizer) override;
    uint16_t GetRequestCode() const override { return myRequestCode; }
    void SetRequestCode(uint16_t theCode) { myRequestCode = theCode; }

private:
    uint16_t myRequestCode;
};
