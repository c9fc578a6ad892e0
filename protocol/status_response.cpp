/*
 * Builds, reads and writes the status message, and aborts the circuit when the service sends 1003.
 * Linearize and the reading constructor must keep the same order: message part, 32-bit status,
 * zOID.
 */
#include "protocol/status_response.h"

#include "protocol/circuit_port.h"
#include "store/decompressor.h"
#include "store/linearizer.h"

zStatusResponseSM::zStatusResponseSM(uint16_t theStatus) : zStatusResponseSM(theStatus, kNullzOID) {}

zStatusResponseSM::zStatusResponseSM(uint16_t theStatus, const zOID& theID)
    : zServiceMessage(kNoMessageNumber), myStatus(theStatus), myzOID(theID)
{
    SetMessageNumber(kLocalStatusNumber);
}

zStatusResponseSM::zStatusResponseSM(uint16_t theMessageNumber, uint16_t theStatus, const zOID& theID, bool)
    : zServiceMessage(theMessageNumber), myStatus(theStatus), myzOID(theID)
{
}

zStatusResponseSM zStatusResponseSM::MakeAnswer(uint16_t theMessageNumber, uint16_t theStatus, const zOID& theID)
{
    return zStatusResponseSM(theMessageNumber, theStatus, theID, true);
}

zStatusResponseSM::zStatusResponseSM(zDecompressor& theSource) : zServiceMessage(theSource)
{
    const uint32_t status = theSource.ReadULong();
    // 65573 is 65536 + 37; cut to 16 bits it would pass for kUpToDate, so it becomes kRefused, 40.
    myStatus = status > 0xFFFF ? uint16_t(kRefused) : uint16_t(status);
    theSource.ReadzOID(myzOID);
}

void zStatusResponseSM::Linearize(zLinearizer& theLinearizer)
{
    zServiceMessage::Linearize(theLinearizer);
    theLinearizer.WriteULong(myStatus);
    theLinearizer.WritezOID(myzOID);
}

void zStatusResponseSM::HandleReceived()
{
    zServiceMessage::HandleReceived();
    // A local 1003 only reports a failure to the waiters, so it aborts nothing; for one from the
    // service, the catalog id holds the arrival circuit's id.
    if (myStatus != kCircuitAborted || IsLocal())
        return;
    if (zCircuitRouter* router = zCircuitRouter::Get())
        if (zCircuitPort* circuit = router->FindCircuitByID(GetCatalogID()))
            circuit->Abort();
}
