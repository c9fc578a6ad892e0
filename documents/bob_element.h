#pragma once
// zBOBElement: an element that owns a byte range of content in a body pod of its document (part 3
// for every element the program makes). The content is reached through one open stream at a time:
// a reader of the stored range, the body's editable copy, or a private memory stream while the
// element is detached.
//
// Stored form after the zElement part: part number (16), position (32), length (32).

#include "documents/element.h"

#include <cstdint>
#include <memory>

class zBOBRequester;
class zTextStream;

class zBOBElement : public zElement {
    OV_CLASS(zBOBElement, zElement)

    static constexpr uint16_t kClassID = 1129;
    static constexpr uint16_t kBodyPart = 3;
    enum class StreamState : uint16_t { None = 0, Reader = 1, Editable = 2, Private = 3 };

    zBOBElement() = default;
    zBOBElement(zDocumentSecondary& theBody, uint16_t theRequestedID);
    explicit zBOBElement(zDecompressor& theSource);
    // Copies the source's content into a private stream of its own.
    zBOBElement(zBOBElement& theSource);
    ~zBOBElement() override;

    uint32_t GetSize() const override { return 29; }
    uint16_t GetClassID() const override { return kClassID; }
    void Linearize(zLinearizer& theLinearizer) override;
    std::unique_ptr<zGenericElement2> Clone() override { return std::make_unique<zBOBElement>(*this); }

    void AttachToBody(zDocumentSecondary* theBody) override;
    void LinearizeWithContent(zLinearizer& theLinearizer) override;
    // Moves the stored length's bytes from theSource into a private stream; raises the program's
    // error when theSource holds fewer.
    void ReadContent(zDecompressor& theSource) override;
    // The size of an editable or private stream, else the stored length.
    uint32_t GetContentLength() override;
    void WriteContent(cStream& theTarget, uint16_t thePart) override;
    // Lets go of the stream the body owns (a private stream stays: it is the element's own and
    // the only copy of its content).
    void ForgetContentStream() override;

    // The editable stream at its start: the open one when there is one, else the body's editable
    // copy (attached) or a new private stream (detached).
    virtual cStream* GetContentStream();
    // The open stream at its start, else a new reader of the stored range; null when none can be
    // had. theNotifyee is told when a reader's data arrives.
    virtual cStream* GetContentReader(zBOBRequester* theNotifyee, uint16_t theWord);
    virtual bool IsContentAvailable();
    virtual void RequestContent(zBOBRequester* theNotifyee, uint16_t theWord);

    uint16_t GetPartNumber() const { return myPartNumber; }
    uint32_t GetPosition() const { return myPosition; }
    uint32_t GetLength() const { return myLength; }
    void SetStoredRange(uint16_t thePart, uint32_t thePosition, uint32_t theLength)
    {
        myPartNumber = thePart;
        myPosition = thePosition;
        myLength = theLength;
    }
    zDocumentSecondary* GetBody() const { return myBody; }
    StreamState GetStreamState() const { return myState; }
    cStream* GetOpenStream() const { return myStream; }
    // The body drops a reader it made (its range is stale after a save); the stream state
    // returns to none.
    void DropReader();

protected:
    void SetBodyPointer(zDocumentSecondary* theBody) { myBody = theBody; }

private:
    // Copies theSize bytes of theStream from its start to theTarget.
    static void CopyStream(cStream& theStream, uint32_t theSize, cStream& theTarget);

    uint16_t myPartNumber = kBodyPart;
    uint32_t myPosition = 0;
    uint32_t myLength = 0;
    zDocumentSecondary* myBody = nullptr;
    StreamState myState = StreamState::None;
    cStream* myStream = nullptr;
    std::unique_ptr<zTextStream> myPrivate;   // the private stream while state is Private
};
