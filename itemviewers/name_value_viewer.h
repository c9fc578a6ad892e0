#pragma once
// zVWNameVal: the base (type 455, never built by the registry) of the viewers that show one
// labelled value of an item: a name, the design's caption, and a value to read, edit or choose,
// each in a pane of its own inside the viewer's pane. The base measures both, places them as
// NAMEPOS asks (side by side, one above the other, or automatically), builds the name pane and
// leaves the value and its pane to the subclass; a refresh reads both again and moves the panes.

#include "viewers/view.h"

#include <cstdint>
#include <memory>

class cDynString;
class cView;
class zNamePane;

class zVWNameVal : public zVWView {
    OV_CLASS(zVWNameVal, zVWView)

    static constexpr uint16_t kViewerType = 455;
    // NAMEPOS values.
    enum NamePosition : uint16_t {
        NTOR_NOTEXT = 738,
        NTOR_TEXTONLY = 739,
        NTOR_BOTTOM = 740,
        NTOR_TOP = 741,
        NTOR_LEFT = 742,
        NTOR_RIGHT = 743,
        NTOR_DONTCARE = 744,
    };
    static constexpr uint16_t kNAME = 284, kTITLE = 294, kNAMEPOS = 285, kNAMEWIDTH = 325, kNAMEHEIGHT = 324,
                              kVALWIDTH = 327, kVALHEIGHT = 326, kSNAPTOHEIGHT = 356, kVALUE = 492, kLIST = 283;
    static constexpr uint16_t kUnsupportedNotice = 13150;
    // The largest extent a pane takes: sizes are 16-bit.
    static constexpr int32_t kMaxExtent = 32767;

    // Where the panes go: offsets in the viewer's pane, sizes, and the whole rectangle.
    struct Layout {
        cRect myRect;
        int32_t myNameX = 0, myNameY = 0, myValueX = 0, myValueY = 0;
        int32_t myValueWidth = 0, myValueHeight = 0, myNameWidth = 0, myNameHeight = 0;
        uint16_t myMode1 = 0, myMode2 = 0;
    };

    using zVWView::zVWView;
    ~zVWNameVal() override;

    static void RegisterClass();

    void ConstructPane() override;
    void Update() override;
    void Refresh() override;
    // NAME and TITLE are no values of the viewer: the notice for an unsupported request.
    bool GetValueForKey(zBDKey theKey, uint16_t theAttribute, zAttributeValue& theValue) override;

    // theText's extent: theWidthKey (units of "M" in theFontKey's font) or its pixel key, else the
    // text's own measure; at most kMaxExtent.
    void MeasureExtent(const cDynString* theText, int32_t& theWidth, int32_t& theHeight, uint16_t theFontKey,
                       uint16_t theWidthKey, uint16_t theHeightKey);
    void ComputeLayout(Layout& theLayout);
    const cDynString* GetNameText() const { return myNameText.get(); }
    zNamePane* GetNamePane() const { return myNamePane; }
    // The placement NAMEPOS gives (inherited, NTOR_DONTCARE when absent).
    uint16_t GetNamePosition();

    virtual void MeasureName(int32_t& theWidth, int32_t& theHeight);
    virtual void MeasureValue(int32_t& theWidth, int32_t& theHeight) = 0;
    virtual cView* GetValuePane() const = 0;
    virtual void ReadValue() = 0;
    virtual void CreateValuePane(int32_t theWidth, int32_t theHeight, int32_t theX, int32_t theY, uint16_t theMode1,
                                 uint16_t theMode2) = 0;
    virtual void FillValuePane() = 0;
    virtual bool HasValue() const = 0;
    virtual void UpdateHook1() {}
    virtual void UpdateHook2() {}

private:
    void ReadNameText();
    // The layout with the view border added, as the viewer's bounds.
    Layout PlaceViewer();

    std::unique_ptr<cDynString> myNameText;
    zNamePane* myNamePane = nullptr;   // a child of the viewer's pane, which destroys it
};
