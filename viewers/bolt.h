#pragma once
// zBolt: the waiting indicator of a viewer window, a small lightning bolt at the top right of the
// window that flickers between two images while the window waits for the service. It counts the
// waits in progress and shows itself while any is; the viewer window drives it.

#include "viewers/basic_pane.h"

#include <cstdint>

class cBitmap;

class zBolt : public zBasicPane {
    OV_CLASS(zBolt, zBasicPane)

    static constexpr uint16_t kImageA = 8611, kImageB = 8612;

    // In theEnclosure, which also supervises it; the images are the shared ones.
    explicit zBolt(cView* theEnclosure);

    // Flips between the two images and repaints at once.
    void Toggle();
    // Hides (the window lets what lies under it show) or shows the bolt.
    void SetHidden(bool theIsHidden);
    // One more wait: shown.
    void BeginBusy();
    // One wait less: hidden when it was the last.
    void EndBusy();
    // No wait left: hidden.
    void ResetBusy();
    // theCount waits: hidden exactly when there is none.
    void SetBusy(int16_t theCount);
    // At the top right of the enclosure's client area, left of a vertical scroll bar's width,
    // with the first image; hidden when no wait is in progress.
    void Place();

    bool IsHidden() const { return myIsHidden; }
    bool IsPlaced() const { return myIsPlaced; }
    bool IsAlternate() const { return myIsAlternate; }
    int16_t GetBusyCount() const { return myBusyCount; }

    void Draw(cDeviceContext& theDC, const cRect& theUpdateRect) override;

private:
    bool myIsHidden = false;
    bool myIsPlaced = false;
    bool myIsAlternate = false;
    int16_t myBusyCount = 0;
    const cBitmap* myImageA = nullptr;   // shared
    const cBitmap* myImageB = nullptr;
};
