/*
 * Turns the catalog mapping request and its answer into wire fields and back. Linearize writes the
 * base part before the message's own fields, and the constructor taking a zDecompressor reads them
 * in that order, so both sides must change together.
 */
#include "protocol/application_id_mapping.h"

#include "store/decompressor.h"
#include "store/linearizer.h"

zOODBApplicationIDMappingSR::zOODBApplicationIDMappingSR(uint16_t theCatalog)
    : zServiceRequest(kRequestCode), myCatalog(theCatalog)
{
}

zOODBApplicationIDMappingSR::zOODBApplicationIDMappingSR(zDecompressor& theSource)
    : zServiceRequest(theSource), myCatalog(theSource.ReadUShort())
{
}

void zOODBApplicationIDMappingSR::Linearize(zLinearizer& theLinearizer)
{
    zServiceRequest::Linearize(theLinearizer);
    theLinearizer.WriteUShort(myCatalog);
}

zOODBApplicationIDMappingSM::zOODBApplicationIDMappingSM(uint16_t theMessageNumber, uint16_t theCatalog,
                                                         uint32_t theApplicationID)
    : zServiceMessage(theMessageNumber), myCatalog(theCatalog), myApplicationID(theApplicationID)
{
}

// The two reads run in the order the class declares the members, whatever the order written here.
zOODBApplicationIDMappingSM::zOODBApplicationIDMappingSM(zDecompressor& theSource)
    : zServiceMessage(theSource), myCatalog(theSource.ReadUShort()), myApplicationID(theSource.ReadUShort())
{
}

void zOODBApplicationIDMappingSM::Linearize(zLinearizer& theLinearizer)
{
    zServiceMessage::Linearize(theLinearizer);
    theLinearizer.WriteUShort(myCatalog);
    // Only the low 16 bits travel: 0x00012345 arrives as 0x2345.
    theLinearizer.WriteUShort(uint16_t(myApplicationID));
}
