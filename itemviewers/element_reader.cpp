/*
 * Hands out stored content one byte at a time from a buffer that is refilled whenever it runs out.
 * ReadByte drives Fill, which asks the source for the stream, seeks to the position reached so far
 * and reads the next piece. Rewind starts again at 0 with a freshly measured size.
 */
#include "itemviewers/element_reader.h"

#include "platform/core/stream.h"

#include <algorithm>

zElementReader::zElementReader(Source theSource) : mySource(std::move(theSource))
{
    if (cStream* theStream = mySource ? mySource() : nullptr)
        mySize = theStream->GetLength();
}

void zElementReader::Rewind()
{
    cStream* theStream = mySource ? mySource() : nullptr;
    mySize = theStream ? theStream->GetLength() : 0;
    myPosition = 0;
    Fill();
}

uint32_t zElementReader::Fill()
{
    // With 5000 bytes of content the fills bring 4096, then 904, then 0. A missing stream, a
    // failed seek or a failed read also gives 0 and leaves the position where it was.
    myCursor = 0;
    myCount = 0;
    cStream* theStream = mySource && myPosition < mySize ? mySource() : nullptr;
    if (theStream && theStream->Seek(myPosition) == myPosition) {
        uint32_t theCount = std::min(mySize - myPosition, kBufferSize);
        if (theStream->Read(myBuffer.data(), theCount))
            myCount = theCount;
    }
    myPosition += myCount;
    if (myCount == 0)
        myBuffer[0] = 0;
    return myCount;
}

uint8_t zElementReader::ReadByte()
{
    // A 0 from here can be content or the end; AtEnd tells them apart, but turns true only after a
    // call that found nothing more to fill.
    if (myCursor >= myCount && Fill() == 0)
        return 0;
    return myBuffer[myCursor++];
}

bool zElementReader::IsReaderValid()
{
    return mySource && mySource() && mySize != 0;
}
