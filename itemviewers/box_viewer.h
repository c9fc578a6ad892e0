#pragma once
// zVWBox: the simplest element viewer (type 438, VWBOX): a rectangle in the design's colours.

#include "viewers/view.h"

class zVWBox : public zVWView {
    OV_CLASS(zVWBox, zVWView)

    static constexpr uint16_t kViewerType = 438;

    using zVWView::zVWView;
    ~zVWBox() override;

    static void RegisterClass();
    void ConstructPane() override;
};
