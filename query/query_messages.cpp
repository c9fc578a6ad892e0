/*
 * Builds, reads and writes the four search messages and registers their classes with the store.
 * Each Linearize writes its base class first and then its own fields, in the order in which the
 * matching reading constructor takes them. The fields carry no tags, so a change on one side must
 * be made at the same place on the other.
 */
#include "query/query_messages.h"

#include "items/db_constructors.h"
#include "store/decompressor.h"
#include "store/linearizer.h"

#include <string>

namespace {

template <class T>
void Allow()
{
    RegisterStorableClass(zReadTransferable<T>, T::kClassID, zDBConstructors::Origin::FromService);
}

} // namespace

zSendQueryRequestSM::zSendQueryRequestSM(const zOID& theFolder, uint16_t theAttribute, uint32_t theContext,
                                         const zSimplezOIDList& theFolders, std::string_view theBase,
                                         std::string_view theQuery, const zSortCriterion::Keys& theKeys,
                                         uint32_t theQueryScope, uint16_t theMaxCount)
    : zListRequestSM(theFolder, theAttribute), myContext(theContext), myFolders(theFolders), myBaseString(theBase),
      myQueryString(theQuery), myQueryScope(theQueryScope), myMaxCount(theMaxCount)
{
    // Packs the used keys to the front, so attributes 5, 0, 9 go out as 5, 9 with a count of 2.
    // The count starts at 0 from its declaration and cannot outgrow the array, which has the same
    // type as theKeys.
    for (const zSortCriterion& theKey : theKeys)
        if (theKey.myAttribute != 0)
            mySortCriteria[mySortCount++] = theKey;
}

zSendQueryRequestSM::zSendQueryRequestSM(zDecompressor& theSource) : zListRequestSM(theSource)
{
    myContext = theSource.ReadULong();
    theSource.ReadzOIDList(myFolders);
    theSource.ReadString(myBaseString);
    theSource.ReadString(myQueryString);
    myMaxCount = theSource.ReadUShort();
    mySortCount = theSource.ReadUShort();
    // The count comes from the stream and bounds the loop that fills a fixed array, so it is
    // tested before the first key is read.
    if (mySortCount > zSortCriterion::kKeyCount)
        zDecompressor::RaiseMalformed(std::to_string(mySortCount) + " sort keys in a query request");
    for (uint16_t i = 0; i < mySortCount; ++i)
        mySortCriteria[i].Read(theSource);
}

void zSendQueryRequestSM::Linearize(zLinearizer& theLinearizer)
{
    zListRequestSM::Linearize(theLinearizer);
    theLinearizer.WriteULong(myContext);
    theLinearizer.WritezOIDList(myFolders);
    theLinearizer.WriteString(myBaseString.View());
    theLinearizer.WriteString(myQueryString.View());
    theLinearizer.WriteUShort(myMaxCount);
    theLinearizer.WriteUShort(mySortCount);
    for (uint16_t i = 0; i < mySortCount; ++i)
        mySortCriteria[i].Write(theLinearizer);
}

// The more flag, context and found count start at 0; the service end fills them through the
// setters before the message is written.
zQueryResultSM::zQueryResultSM(const zOID& theFolder, uint16_t theAttribute, uint16_t theMessageNumber)
    : zListContentsSM(theFolder, theAttribute, theMessageNumber)
{
}

// The id list's reader consumes the ids beyond those it keeps, so the fields after it are read
// from where the service wrote them.
zQueryResultSM::zQueryResultSM(zDecompressor& theSource) : zListContentsSM(theSource)
{
    myMoreFlag = theSource.ReadUShort();
    myContext = theSource.ReadULong();
    myFoundCount = theSource.ReadUShort();
}

void zQueryResultSM::RegisterClass() { Allow<zQueryResultSM>(); }

void zQueryResultSM::Linearize(zLinearizer& theLinearizer)
{
    zListContentsSM::Linearize(theLinearizer);
    theLinearizer.WriteUShort(myMoreFlag);
    theLinearizer.WriteULong(myContext);
    theLinearizer.WriteUShort(myFoundCount);
}

zAttributeQueryRequestSM::zAttributeQueryRequestSM(uint16_t theAttribute, uint32_t theContext,
                                                   const zSimplezOIDList& theFolders, std::string_view theBase,
                                                   std::string_view theValueText, uint32_t theQueryScope,
                                                   uint16_t theMaxValues)
    : zServiceRequest(kRequestCode), myContext(theContext), myFolders(theFolders), myBaseString(theBase),
      myValueText(theValueText), myQueryScope(theQueryScope), myMaxValues(theMaxValues), myAttributeID(theAttribute)
{
}

// The fields come in stream order, which is not the order of the members. The attribute and the
// maximum are both 16 bits wide, so swapping the two reads would give wrong values without any
// error.
zAttributeQueryRequestSM::zAttributeQueryRequestSM(zDecompressor& theSource) : zServiceRequest(theSource)
{
    myContext = theSource.ReadULong();
    theSource.ReadzOIDList(myFolders);
    theSource.ReadString(myBaseString);
    myAttributeID = theSource.ReadUShort();
    myMaxValues = theSource.ReadUShort();
    theSource.ReadString(myValueText);
}

void zAttributeQueryRequestSM::Linearize(zLinearizer& theLinearizer)
{
    zServiceRequest::Linearize(theLinearizer);
    theLinearizer.WriteULong(myContext);
    theLinearizer.WritezOIDList(myFolders);
    theLinearizer.WriteString(myBaseString.View());
    theLinearizer.WriteUShort(myAttributeID);
    theLinearizer.WriteUShort(myMaxValues);
    theLinearizer.WriteString(myValueText.View());
}

zAttributeResultSM::zAttributeResultSM(uint16_t theMessageNumber, uint16_t theStatus)
    : zServiceMessage(theMessageNumber), myStatus(theStatus)
{
}

zAttributeResultSM::zAttributeResultSM(zDecompressor& theSource) : zServiceMessage(theSource)
{
    myStatus = theSource.ReadUShort();
    myValueCount = theSource.ReadUShort();
    theSource.ReadObjectList(myValues);
    // Three announced values with two texts in the list give a count of 0. The texts stay in
    // myValues, so a caller goes by HasValues or the count and not by the list.
    if (myValueCount != myValues.GetCount())
        myValueCount = 0;
}

void zAttributeResultSM::RegisterClass() { Allow<zAttributeResultSM>(); }

void zAttributeResultSM::Linearize(zLinearizer& theLinearizer)
{
    zServiceMessage::Linearize(theLinearizer);
    theLinearizer.WriteUShort(myStatus);
    theLinearizer.WriteUShort(myValueCount);
    theLinearizer.WriteObjectList(myValues);
}

// The count is taken from the list after each append, which keeps the two equal as the reading
// constructor demands.
void zAttributeResultSM::AddValue(std::string_view theValue)
{
    myValues.Append(std::make_unique<cDynString>(theValue));
    myValueCount = myValues.GetCount();
}

// Covers the requests only; each result class has its own RegisterClass, for the end that receives
// the answers.
void RegisterQueryRequestClasses()
{
    Allow<zSendQueryRequestSM>();
    Allow<zAttributeQueryRequestSM>();
}
