#pragma once
// A stretch of one paragraph's characters under one styling; its start counts from the start of
// the paragraph. The run holds one reference on its styling and never deletes it: the styling
// set of the viewer does that when the count falls to 0.

#include "text/range.h"
#include "text/forward.h"

class zRun : public zRange {
    OV_CLASS(zRun, zRange)

    zRun(uint16_t theStart, uint16_t theLength, zStyling* theStyling);
    ~zRun() override;
    zRun(const zRun&) = delete;
    zRun& operator=(const zRun&) = delete;

    // Drops the reference on the old styling and takes one on the new (never null).
    void SetStyling(zStyling* theStyling);
    zStyling* GetStyling() const { return myStyling; }
    bool IsValid() const override { return myStyling != nullptr; }

    bool IsText() const;
    zTextStyling* GetTextStyling() const;
    bool IsEmbedded() const;
    zEmbeddedStyling* GetEmbeddedStyling() const;

    zStyling* myStyling;
};
