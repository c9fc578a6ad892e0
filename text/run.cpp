/*
 * Keeps the count on a run's styling in step with the run's life, and reads the styling's kind
 * before casting it to the text or embedded class.
 */
#include "text/run.h"

#include "text/embedded_styling.h"
#include "text/text_styling.h"

zRun::zRun(uint16_t theStart, uint16_t theLength, zStyling* theStyling) : zRange(theStart, theLength), myStyling(theStyling)
{
    if (myStyling)
        myStyling->AddRef();
}

zRun::~zRun()
{
    if (myStyling)
        myStyling->Release();
}

void zRun::SetStyling(zStyling* theStyling)
{
    if (myStyling)
        myStyling->Release();
    myStyling = theStyling;
    if (myStyling)
        myStyling->AddRef();
}

bool zRun::IsText() const
{
    return myStyling && myStyling->GetKind() == zStyling::TextKind;
}

zTextStyling* zRun::GetTextStyling() const
{
    // A run with no styling or one of another kind gives null, so callers must test the result.
    return IsText() ? static_cast<zTextStyling*>(myStyling) : nullptr;
}

bool zRun::IsEmbedded() const
{
    return myStyling && myStyling->GetKind() == zStyling::EmbeddedKind;
}

zEmbeddedStyling* zRun::GetEmbeddedStyling() const
{
    return IsEmbedded() ? static_cast<zEmbeddedStyling*>(myStyling) : nullptr;
}
