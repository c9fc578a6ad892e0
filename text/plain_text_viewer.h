#pragma once
// zVWPlainText: the viewer of type 432. It shows the characters of one text element of an item's
// document body in a text panorama, inside a scroller pane when the design asks for scroll bars,
// laid out with one paragraph styling and one text styling read from the design. The body is
// not owned (it stays resident while the item's viewers exist); the text store is the element's
// own content stream, which the viewer reads into the characters it lays out.

#include "text/font.h"
#include "text/paragraph_styling.h"
#include "text/text_layout.h"
#include "text/text_styling.h"
#include "viewers/collection.h"

#include <cstdint>
#include <memory>
#include <string>

class cScrollerPane;
class cStream;
class zDocumentSecondary;
class zTextElement;

class zVWPlainText : public zVWCollection, public zTextLayout {
    OV_CLASS(zVWPlainText, zVWCollection)

    static constexpr uint16_t kViewerType = 432;
    static constexpr uint16_t kConsistencyNotice = 13364;
    static constexpr uint16_t ID_CMD_TOGGLE_STYLE_MENU = 8536, ID_CMD_COPY = 514;

    enum Flag : uint16_t {
        OwnsTextStore = 0x1,
        Selectable = 0x2,
        Editable = 0x4,
        PaneBuilt = 0x8,
        Updated = 0x10,
        Ready = 0x20,
        Consistent = 0x40,
        KeyHandled = 0x80,
        LayingOut = 0x100,
        SnapsToHeight = 0x200,
        AppendedMark = 0x400,
    };

    zVWPlainText(zVWCollection* theEnclosure, cBureaucrat* theSupervisor, const zBDElem* theElement, uint16_t* theIndex,
                 uint16_t theViewerType);
    ~zVWPlainText() override;

    static void RegisterClass();
    static std::unique_ptr<zVWView> Create(zVWCollection* theEnclosure, cBureaucrat* theSupervisor,
                                           const zBDElem* theElement, uint16_t* theIndex, uint16_t theViewerType,
                                           zInspectParameters* theParameters);
    static int LinkModule() { return -1; }

    // -- the viewer
    void ConstructPane() override;
    void Update() override;
    bool IsEditable() const override { return (myFlags & Editable) != 0; }
    bool IsValid() const override;
    cPane* GetDrawPane() const override;
    void BuildSubviewers(uint8_t, uint16_t*) override {}

    uint16_t GetFlags() const { return myFlags; }
    bool IsFlag(uint16_t theFlag) const { return (myFlags & theFlag) != 0; }
    zDocumentSecondary* GetBody() const { return myBody; }
    cScrollerPane* GetScrollerPane() const { return myScroller; }
    uint16_t GetAllowedModifications() const { return myAllowedModifications; }
    void ResetAllowedModifications() { myAllowedModifications = 0; }

    // Consistent as long as every check has passed; the first failure shows the notice then and
    // at every later check.
    virtual bool CheckConsistency();
    virtual void ApplyDesignStyle();
    virtual void RebuildAllLayout();
    virtual void LoadText();
    virtual uint16_t GetElementId();
    // The text element of theId, made (and the viewer marked changed) when the body lacks it;
    // null when the element of theId is neither a text nor an aggregate whose first child is one.
    virtual zTextElement* GetTextElement(uint16_t theId);
    virtual void SnapToHeight();
    // Breaks the text again after the panorama's width changed.
    void PaneResized() override;
    virtual void RewrapToFit();
    // The font of the text styling; the font is built again only when it differs.
    virtual void BuildFont(const zTextStyling& theStyling);
    bool FontMatches(const zTextStyling& theStyling) const;
    virtual void SetParagraphStyling(const zParagraphStyling& theStyling);
    virtual void SetTextStyling(const zTextStyling& theStyling);
    zParagraphStyling* GetParagraphStyling() const { return myParagraphStyling.get(); }
    zTextStyling* GetTextStyling() const { return myTextStyling.get(); }
    zFont* GetFont() const { return myFont.get(); }
    bool HasFocus() const;

    // -- the layout's questions
    std::string_view GetCharacters() const override { return myText; }
    zParagraphStyling* GetParagraphStylingAt(size_t) const override { return myParagraphStyling.get(); }
    zTextPanorama* GetTextPanorama() const override { return myPanorama; }
    const zFont* GetTextFont() const override { return myFont.get(); }
    COLORREF GetTextColor() const override;
    bool CanPaintText() const override { return IsFlag(Ready) && IsFlag(Consistent); }
    bool CanBreakAfter(uint32_t theOffset) const override;
    bool CanHaveCaret() const override;

private:
    void ReadTextStore();
    // The document's right edge to the visible one; false when it was there already.
    bool FitDocumentWidth();
    // The checks of the ready viewer's sums; each failure throws the consistency error.
    void CheckSums() const;

    zDocumentSecondary* myBody = nullptr;
    cStream* myTextStore = nullptr;
    std::string myText;
    std::unique_ptr<zParagraphStyling> myParagraphStyling;
    std::unique_ptr<zTextStyling> myTextStyling;
    std::unique_ptr<zFont> myFont;
    cScrollerPane* myScroller = nullptr;   // owned through the viewer's pane
    zTextPanorama* myPanorama = nullptr;   // in the scroller, else the viewer's pane
    COLORREF myBackground = RGB(255, 255, 255);
    uint16_t myAllowedModifications = 0;
    uint16_t myFlags = Consistent;
};
