#pragma once
// The picture cells: zVWCIcon draws the bitmap RESID names (each loaded once and kept);
// zVWCBooleanIcon one of two bitmaps (FALSERESID, TRUERESID) by a value of 0 or 1, and nothing
// for any other value. Its subclasses take the value from the row: the removed mark
// (zVWCTrashCan), the read state (zVWCUnread), the subscription (zVWCCheckMark) and the expansion
// state (zVWCKnob, which also expands and collapses the row when pressed).

#include "browsers/cell_viewer.h"

#include <cstdint>
#include <map>
#include <memory>

class cBitmap;

class zVWCIcon : public zVWCell {
    OV_CLASS(zVWCIcon, zVWCell)

    static constexpr uint16_t kViewerType = 394;

    using zVWCell::zVWCell;
    ~zVWCIcon() override;

    // RESID as a number.
    virtual int32_t GetValue(zBrowserRow& theRow);
    virtual const cBitmap* GetBitmap(zBrowserRow& theRow);
    // The press selects as in every cell, and the row may be dragged from here.
    bool HitTest(zBrowserRow& theRow, uint16_t theFlags, uint16_t* theAction, uint16_t* theDragFlag) override;

protected:
    void Paint(cDeviceContext& theDC, zBrowserRow& theRow, const cRect& theRowRect) override;
    // The bitmap of theId into an empty slot; a bitmap that cannot be loaded leaves it empty.
    static const cBitmap* LoadBitmap(std::unique_ptr<cBitmap>& theSlot, uint16_t theId);

private:
    std::map<uint16_t, std::unique_ptr<cBitmap>> myCache;
};

class zVWCBooleanIcon : public zVWCIcon {
    OV_CLASS(zVWCBooleanIcon, zVWCIcon)

    static constexpr uint16_t kViewerType = 395;

    using zVWCIcon::zVWCIcon;
    ~zVWCBooleanIcon() override;

    void ConstructPane() override;
    bool IsValid() const override;
    const cBitmap* GetBitmap(zBrowserRow& theRow) override;
    uint16_t GetFalseId() const { return myFalseId; }
    uint16_t GetTrueId() const { return myTrueId; }

private:
    std::unique_ptr<cBitmap> myFalseBitmap, myTrueBitmap;
    uint16_t myFalseId = 0, myTrueId = 0;
};

// The marks take no press.
class zVWCMark : public zVWCBooleanIcon {
    OV_CLASS(zVWCMark, zVWCBooleanIcon)
    using zVWCBooleanIcon::zVWCBooleanIcon;
    bool HitTest(zBrowserRow&, uint16_t, uint16_t*, uint16_t*) override { return false; }
};

class zVWCTrashCan : public zVWCMark {
    OV_CLASS(zVWCTrashCan, zVWCMark)
    static constexpr uint16_t kViewerType = 413;
    using zVWCMark::zVWCMark;
    int32_t GetValue(zBrowserRow& theRow) override;
};

class zVWCUnread : public zVWCMark {
    OV_CLASS(zVWCUnread, zVWCMark)
    static constexpr uint16_t kViewerType = 429;
    using zVWCMark::zVWCMark;
    // 0 (the false bitmap) for a read state of 1, 1 for 2, else 2 (none); an expanded row that
    // is not a discussion shows none.
    int32_t GetValue(zBrowserRow& theRow) override;
};

class zVWCCheckMark : public zVWCMark {
    OV_CLASS(zVWCCheckMark, zVWCMark)
    static constexpr uint16_t kViewerType = 397;
    using zVWCMark::zVWCMark;
    int32_t GetValue(zBrowserRow& theRow) override;
};

class zVWCKnob : public zVWCBooleanIcon {
    OV_CLASS(zVWCKnob, zVWCBooleanIcon)

    static constexpr uint16_t kViewerType = 393;

    using zVWCBooleanIcon::zVWCBooleanIcon;

    // Also tells the template that it has a knob (8308).
    void ConstructPane() override;
    int32_t GetValue(zBrowserRow& theRow) override;
    // Hidden only for a discussion under a discussion, when the count is not the children's.
    bool IsKnobShown(const zBrowserRow& theRow) const;
    // Expand a collapsed row, collapse an expanded one.
    bool HitTest(zBrowserRow& theRow, uint16_t theFlags, uint16_t* theAction, uint16_t* theDragFlag) override;

protected:
    void Paint(cDeviceContext& theDC, zBrowserRow& theRow, const cRect& theRowRect) override;

private:
    uint16_t myCountAttribute = 47;
};
