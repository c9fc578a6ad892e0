#pragma once
// zSMToDoHelper: draws the rows of the Task List window's list box, whose items are the list's
// task tokens: a picture for the task's status (running, completed, paused, failed) and the task's
// description beside it, greyed for a one-shot task that has completed.

#include "platform/ui/item_helper.h"

#include <cstdint>

class zSMToDoHelper : public cItemHelper {
    OV_CLASS(zSMToDoHelper, cItemHelper)

    enum Bitmap : uint16_t { kRunningPicture = 12834, kCompletedPicture = 12835, kPausedPicture = 12836, kFailedPicture = 12837 };
    static constexpr int32_t kPictureWidth = 16;
    static constexpr int32_t kRowWidth = 150;

    // 0 for the same token, else -1: the rows keep the list's order.
    int CompareItems(const cObject* theLeft, const cObject* theRight) override;
    // The task's description.
    void GetItemText(const cObject* theItem, cString& theText) override;
    void MeasureItem(const cObject* theItem, int32_t& theWidth, int32_t& theHeight) override;
    bool DrawItem(const cObject* theItem, cRowPainter& thePainter) override;

    // The picture of a status; 0 for none.
    static uint16_t PictureFor(uint16_t theStatus);
};
