#pragma once
// zVWStyledText: the viewer of type 431 and the base of the aggregate viewer. Its characters carry
// their own stylings: every paragraph is a styled one whose runs point to shared text stylings
// and which has its own paragraph styling, and each run is measured and drawn with the font and
// colour of its styling. The styling set holds every styling the runs, the paragraphs, the typing
// styling and the viewer use, once each; the font cache every font built for a styling so far.

#include "text/plain_text_viewer.h"
#include "text/styling_set.h"

#include <cstdint>
#include <memory>
#include <vector>

class zEmbeddedStyling;
class zStyledParagraph;

class zVWStyledText : public zVWPlainText {
    OV_CLASS(zVWStyledText, zVWPlainText)

    static constexpr uint16_t kViewerType = 431;
    // The allowed modifications and the design keys that grant them.
    enum Modification : uint16_t {
        ModifyStyleBits = 0x01,   // TEXTALLOWMODFONTFAMILY
        ModifyFamily = 0x02,      // TEXTALLOWMODFONTFACE
        ModifySize = 0x04,
        ModifyColors = 0x08,
        ModifyAlignment = 0x10,
        ModifyNamedStyles = 0x20,
    };
    // Mask bits of GetStylings.
    enum StylingMask : uint16_t {
        MaskFamily = 1, MaskSize = 2, MaskColor = 4, MaskStyleBits = 8, MaskParagraphStyle = 0x10, MaskStyleId = 0x20,
    };

    zVWStyledText(zVWCollection* theEnclosure, cBureaucrat* theSupervisor, const zBDElem* theElement, uint16_t* theIndex,
                  uint16_t theViewerType);
    ~zVWStyledText() override;

    static void RegisterClass();
    static std::unique_ptr<zVWView> Create(zVWCollection* theEnclosure, cBureaucrat* theSupervisor,
                                           const zBDElem* theElement, uint16_t* theIndex, uint16_t theViewerType,
                                           zInspectParameters* theParameters);

    // -- the plain viewer's operations, styled
    void ApplyDesignStyle() override;
    // Fills the allowed modifications from the design keys (the element and its style only).
    void ResetAllowedModifications() override;
    void Update() override;
    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
    void UpdateCommandState(cCommandStatus& theStatus, uint16_t theWord) override;
    int HandleNavigationKey(uint16_t theKey) override;
    int MouseDown(const cPoint& thePoint, uint16_t theFlags) override;
    void DoubleClick(const cPoint& thePoint, uint16_t theFlags) override;
    void BuildFont(const zTextStyling& theStyling, bool theRefresh) override;
    // The font for theStyling through the cache; with theApply the panorama takes its line metrics.
    zFont* FontFor(const zTextStyling& theStyling, bool theApply);
    // The first cached font that matches theStyling, else null.
    zFont* FindFont(const zTextStyling& theStyling) const;
    const zFont* GetTextFont() const override;
    void PaneResized() override { RewrapToFit(); }
    zParagraphStyling* GetParagraphStylingAt(size_t theParagraph) const override;
    zTextStyling* GetTextStylingAt(size_t theParagraph, uint16_t theOffset) const;
    uint16_t GetLineHeightAt(const zPosition& thePosition) const override;
    std::unique_ptr<zParagraph> NewParagraphObject(uint16_t theStart, uint16_t theLength) override;
    // Plain paragraphs of the scrap (a paste of plain text) become paragraphs of this viewer's
    // kind first.
    int InsertScrap(zTextScrap& theScrap) override;
    uint16_t DrawOrMeasureText(std::string_view theText, int32_t theX, int32_t theY, int32_t theTabOrigin,
                               uint16_t& theHeight, uint16_t& theAscent, bool theDraw, bool theSelected) override;

    // -- the typing styling: what characters typed at an empty selection get
    // A styling of another kind is not one characters can be typed in: it clears the typing styling.
    void SetBaseStyling(zStyling* theStyling) override;
    zTextStyling* GetBaseStyling() const override { return myTypingStyling; }

    // -- styling the selection
    // The selection's two offsets; the plain viewer's selection once it has one, else the caret
    // at the start.
    virtual void GetSelectionRange(uint32_t& theStart, uint32_t& theEnd) const;
    void ApplyTextStylingToSelection(const zTextStyling& theCommand, uint16_t theType);
    void ApplyTextStylingToRange(const zTextStyling& theCommand, uint16_t theType, uint32_t theStart, uint32_t theEnd);
    void ApplyParagraphStylingToSelection(const zParagraphStyling& theCommand, uint16_t theType);
    void ApplyParagraphStylingToRange(const zParagraphStyling& theCommand, uint16_t theType, uint32_t theStart,
                                      uint32_t theEnd);
    void ToggleTextStyle(uint8_t theBits) override;
    void ClearTextStyle() override;
    // Back to the named styles: the runs revert, and every paragraph styling with a base takes it.
    void RefreshFont() override;
    // A style command's change merged into the selection's stylings.
    void SetParagraphStyling(const zParagraphStyling& theStyling) override;
    void SetTextStyling(const zTextStyling& theStyling) override;
    // The common stylings of a range for the attributes of theMask; 1 when all are common.
    bool GetStylings(uint32_t theStart, uint32_t theEnd, uint16_t theMask, zTextStyling& theText,
                     zParagraphStyling& theParagraph) const;
    bool GetStylings(const zPosition& theStart, const zPosition& theEnd, uint16_t theMask, zTextStyling& theText,
                     zParagraphStyling& theParagraph) override;
    // A root text and paragraph styling of the named style theNumber, filled from its design
    // element and entered into the set.
    void CreateNamedStyleStylings(uint16_t theNumber);
    uint16_t ApplyNamedTextStyle(uint16_t theNumber) override;
    uint16_t ApplyNamedParagraphStyle(uint16_t theNumber) override;

    // -- hooks of the aggregate viewer
    virtual bool IsObjectSelectedAt(uint32_t) const { return false; }
    // Measures (or, drawing, places) the object of theStyling on its line; answers its width.
    virtual uint16_t MeasureOrPlaceEmbedded(zEmbeddedStyling& theStyling, cRect& theRect, int32_t theX, int32_t theY,
                                            uint16_t& theHeight, uint16_t& theAscent, bool theDraw, bool theSelected);

    zStylingSet* GetStylingSet() const override { return &mySet; }
    zStylingSet& Stylings() { return mySet; }
    const zStylingSet& Stylings() const { return mySet; }
    size_t GetFontCount() const { return myFonts.size(); }
    zStyledParagraph* StyledParagraphAt(size_t theIndex) const;

protected:
    // theStyling, or the member of the set equal to it (theStyling then deleted), counted once
    // more; the caller's pointer is given up either way.
    zStyling* Intern(zStyling* theStyling);
    // Drops one reference; a styling nobody counts leaves the set.
    void ReleaseStyling(zStyling* theStyling);
    // A styling nobody counts any more leaves the set.
    void RemoveIfUnused(zStyling* theStyling);
    // Deletes every member of the set that nothing counts any more (the viewer's own stylings
    // are always counted).
    void PurgeUnusedStylings();
    // Lays out the paragraphs from theFirst to theLast again and repaints them.
    void RelayOut(size_t theFirst, size_t theLast);

private:
    // The root styling of theKind with style id theNumber in the set, or null.
    zStyling* FindRoot(uint16_t theKind, uint16_t theNumber) const;

    mutable zStylingSet mySet;   // the plain viewer's editing asks for it from const operations
    std::vector<std::unique_ptr<zFont>> myFonts;
    zFont* myCurrentFont = nullptr;
    zTextStyling* myTypingStyling = nullptr;
};
