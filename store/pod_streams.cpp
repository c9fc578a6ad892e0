/*
 * Presents a pod handle as a cStream while a scheduled chore moves the bytes. Start makes the
 * stream first, builds the chore on it, gives the chore to the scheduler and returns the stream to
 * the caller. Length, position and seeks go to the writer or reader, kept as a bare pointer, so
 * that handle must live as long as the stream is used.
 */
#include "store/pod_streams.h"

#include "platform/frame/chore_scheduler.h"
#include "items/attachment_file_spec.h"
#include "store/pod_chores.h"
#include "store/pod_reader.h"
#include "store/pod_writer.h"

#include <algorithm>

zHookedStream::~zHookedStream()
{
    if (myChore)
        myChore->ClearHook();
}

bool zHookedStream::Read(void*, uint32_t& theCount)
{
    // A caller that looks only at the count must not take its buffer as filled.
    theCount = 0;
    return false;
}

bool zHookedStream::Write(const void*, uint32_t& theCount)
{
    theCount = 0;
    return false;
}

std::unique_ptr<zCompressPodStream> zCompressPodStream::Start(std::unique_ptr<cStream> theSource, zPodWriter& theWriter)
{
    // The constructor is private, out of make_unique's reach. Owned from here, the stream is freed
    // if making the chore throws.
    std::unique_ptr<zCompressPodStream> stream(new zCompressPodStream(theWriter));
    GetChoreScheduler().Schedule(std::make_unique<zCompressChore>(*stream, std::move(theSource), theWriter));
    return stream;
}

uint32_t zCompressPodStream::GetLength()
{
    return myWriter->GetStream() ? myWriter->GetStream()->GetLength() : 0;
}

uint32_t zCompressPodStream::GetPosition()
{
    return myWriter->GetStreamPosition();
}

// With 5000 bytes written, a seek to 8000 goes to 5000; without an open stream the length is 0,
// and so is the target.
uint32_t zCompressPodStream::Seek(uint32_t thePosition)
{
    // A reader's seek through the compression must not extend what is being written.
    return myWriter->Seek(std::min(thePosition, GetLength()));
}

zCompressChore* zCompressPodStream::GetCompressChore() const
{
    return static_cast<zCompressChore*>(GetChore());
}

std::unique_ptr<zExpandPodStream> zExpandPodStream::Start(zPodReader& theReader, std::unique_ptr<cStream> theTarget)
{
    return Start(theReader, std::move(theTarget), zAttachmentFileSpec());
}

std::unique_ptr<zExpandPodStream> zExpandPodStream::Start(zPodReader& theReader, std::unique_ptr<cStream> theTarget,
                                                          const zAttachmentFileSpec& theSpec)
{
    std::unique_ptr<zExpandPodStream> stream(new zExpandPodStream(theReader));
    GetChoreScheduler().Schedule(std::make_unique<zExpandChore>(*stream, theReader, std::move(theTarget), theSpec));
    return stream;
}

uint32_t zExpandPodStream::GetLength()
{
    return myReader->GetStream() ? myReader->GetStream()->GetLength() : 0;
}

uint32_t zExpandPodStream::GetPosition()
{
    return myReader->GetStreamPosition();
}

uint32_t zExpandPodStream::Seek(uint32_t thePosition)
{
    return myReader->Seek(thePosition);
}

zExpandChore* zExpandPodStream::GetExpandChore() const
{
    return static_cast<zExpandChore*>(GetChore());
}

// The stream and its chore keep bare pointers to the returned reader, so the caller must hold it
// while either uses it.
std::unique_ptr<zPodReader> zExpandPodStream::TakeOwnReader()
{
    auto copy = std::make_unique<zPodReader>(*myReader);
    myReader = copy.get();
    // The chore may have ended already; then only the stream's pointer changes.
    if (zExpandChore* chore = GetExpandChore())
        chore->SetReader(*copy);
    return copy;
}
