#include "documents/bob_element.h"

#include "documents/document_secondary.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "store/text_stream.h"

#include <algorithm>

namespace {
// Pieces in which contents are copied between streams and buffers.
constexpr uint32_t kCopyPiece = 255;
constexpr uint32_t kReadPiece = 512;
}

zBOBElement::zBOBElement(zDocumentSecondary& theBody, uint16_t theRequestedID)
    : zElement(theBody, theRequestedID), myBody(&theBody)
{
}

zBOBElement::zBOBElement(zDecompressor& theSource) : zElement(theSource)
{
    myPartNumber = theSource.ReadUShort();
    myPosition = theSource.ReadULong();
    myLength = theSource.ReadULong();
}

zBOBElement::zBOBElement(zBOBElement& theSource) : zElement(theSource)
{
    cStream* theStream = GetContentStream();
    const uint32_t theSize = theSource.GetContentLength();
    if (cStream* theReader = theSource.GetContentReader(nullptr, 0))
        CopyStream(*theReader, theSize, *theStream);
    myLength = theStream->GetLength();
}

zBOBElement::~zBOBElement()
{
    switch (myState) {
    case StreamState::Editable:
        if (myBody)
            myBody->ReleaseContentWriter(static_cast<zBOBWriter*>(myStream));
        break;
    case StreamState::Reader:
        if (myBody)
            myBody->ReleaseReader(myStream);
        break;
    default:
        break;
    }
}

void zBOBElement::Linearize(zLinearizer& theLinearizer)
{
    zElement::Linearize(theLinearizer);
    theLinearizer.WriteUShort(myPartNumber);
    theLinearizer.WriteULong(myPosition);
    theLinearizer.WriteULong(myLength);
}

cStream* zBOBElement::GetContentStream()
{
    if (!myStream) {
        if (!myBody) {
            myPrivate = std::make_unique<zTextStream>(512);
            myStream = myPrivate.get();
            myState = StreamState::Private;
        } else {
            myStream = myBody->GetContentWriter(*this);
            myState = StreamState::Editable;
        }
    }
    myStream->Seek(0);
    return myStream;
}

cStream* zBOBElement::GetContentReader(zBOBRequester* theNotifyee, uint16_t theWord)
{
    if (!myStream && myBody) {
        myStream = myBody->OpenContentReader(*this, theNotifyee, theWord);
        if (myStream)
            myState = StreamState::Reader;
    }
    if (myStream)
        myStream->Seek(0);
    return myStream;
}

bool zBOBElement::IsContentAvailable()
{
    if (myPosition == 0)
        return true;
    return myBody && myBody->IsContentAvailable(*this);
}

void zBOBElement::RequestContent(zBOBRequester* theNotifyee, uint16_t theWord)
{
    if (myBody)
        myBody->RequestContent(*this, theNotifyee, theWord);
}

uint32_t zBOBElement::GetContentLength()
{
    if (myStream && (myState == StreamState::Editable || myState == StreamState::Private))
        return myStream->GetLength();
    return myLength;
}

void zBOBElement::ForgetContentStream()
{
    if (myState == StreamState::Private)
        return;
    myStream = nullptr;
    myState = StreamState::None;
}

void zBOBElement::DropReader()
{
    if (myState != StreamState::Reader)
        return;
    cStream* theReader = myStream;
    myStream = nullptr;
    myState = StreamState::None;
    if (myBody)
        myBody->ReleaseReader(theReader);
}

void zBOBElement::AttachToBody(zDocumentSecondary* theBody)
{
    myBody = theBody;
    if (!myBody)
        return;
    if (!myStream) {
        // Under the body-in-use flag the element edits, so it takes its editable copy at once and
        // loads it (a read of one byte).
        if (myBody->IsDocumentInUse()) {
            uint8_t theByte = 0;
            uint32_t theCount = 1;
            GetContentStream()->Read(&theByte, theCount);
            myStream->Seek(0);
        } else {
            GetContentReader(nullptr, 0);
        }
    } else if (myState == StreamState::Editable) {
        myBody->RegisterContentWriter(static_cast<zBOBWriter*>(myStream));
    }
}

void zBOBElement::CopyStream(cStream& theStream, uint32_t theSize, cStream& theTarget)
{
    uint8_t thePiece[kCopyPiece];
    theStream.Seek(0);
    uint32_t theDone = 0;
    while (theDone < theSize) {
        uint32_t theCount = std::min(kCopyPiece, theSize - theDone);
        theStream.Read(thePiece, theCount);
        if (theCount == 0)
            break;
        uint32_t theWritten = theCount;
        if (auto* theText = dynamic_cast<zTextStream*>(&theTarget))
            theText->WriteAt(thePiece, theWritten, theText->GetPosition());
        else
            theTarget.Write(thePiece, theWritten);
        theDone += theCount;
    }
}

void zBOBElement::LinearizeWithContent(zLinearizer& theLinearizer)
{
    // The record's length field must say how many content bytes follow it.
    cStream* theReader = GetContentReader(nullptr, 0);
    const uint32_t theSize = theReader ? GetContentLength() : 0;
    const uint32_t theStored = myLength;
    myLength = theSize;
    Linearize(theLinearizer);
    myLength = theStored;
    if (!theReader)
        return;
    theReader->Seek(0);
    uint8_t thePiece[kCopyPiece];
    uint32_t theDone = 0;
    while (theDone < theSize) {
        uint32_t theCount = std::min(kCopyPiece, theSize - theDone);
        theReader->Read(thePiece, theCount);
        if (theCount == 0)
            zDecompressor::RaiseMalformed("an element's content could not be read");
        theLinearizer.WriteBytes(thePiece, theCount);
        theDone += theCount;
    }
}

void zBOBElement::ReadContent(zDecompressor& theSource)
{
    if (myLength > theSource.GetRemaining())
        zDecompressor::RaiseMalformed("an element's content is shorter than its length");
    auto* theStream = static_cast<zTextStream*>(GetContentStream());
    uint8_t thePiece[kReadPiece];
    uint32_t theDone = 0;
    while (theDone < myLength) {
        uint32_t theCount = std::min(kReadPiece, myLength - theDone);
        theSource.ReadBytes(thePiece, theCount);
        theStream->WriteAt(thePiece, theCount, theDone);
        theDone += theCount;
    }
}

void zBOBElement::WriteContent(cStream& theTarget, uint16_t thePart)
{
    cStream* theStream = myStream ? myStream : GetContentReader(nullptr, 0);
    const uint32_t theSize = theStream ? GetContentLength() : 0;
    const uint32_t theStart = theTarget.GetPosition();
    if (theStream)
        CopyStream(*theStream, theSize, theTarget);
    if (theTarget.GetPosition() - theStart != theSize)
        zDecompressor::RaiseMalformed("an element's content could not be read");
    myPartNumber = thePart;
    myPosition = theStart;
    myLength = theSize;
    if (myState == StreamState::Editable)
        static_cast<zBOBWriter*>(myStream)->MarkNothingToLoad();
}
