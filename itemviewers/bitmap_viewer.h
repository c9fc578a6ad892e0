#pragma once
// zVWBitmap: a picture (type 388, BITMAP) drawn from the bitmap resource RESID names (11379, the
// program's own small picture, when none is named), at the bitmap's own size unless the design
// gives one.

#include "viewers/view.h"

class zVWBitmap : public zVWView {
    OV_CLASS(zVWBitmap, zVWView)

    static constexpr uint16_t kViewerType = 388;
    static constexpr uint16_t kDefaultBitmap = 11379;

    using zVWView::zVWView;
    ~zVWBitmap() override;

    static void RegisterClass();
    void ConstructPane() override;
    // Loads the bitmap when RESID names another one than the pane holds, and sizes the viewer.
    void Update() override;
    // The id of the bitmap the pane holds; 0 before the first update.
    uint16_t GetBitmapID() const { return myBitmapID; }

private:
    uint16_t myBitmapID = 0;
};
