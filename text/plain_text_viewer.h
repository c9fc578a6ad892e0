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

class cCommandStatus;
class cScrollerPane;
class cStream;
class zDocumentSecondary;
class zTextElement;
class zTextScrap;

class zVWPlainText : public zVWCollection, public zTextLayout {
    OV_CLASS(zVWPlainText, zVWCollection)

    static constexpr uint16_t kViewerType = 432;
    static constexpr uint16_t kConsistencyNotice = 13364, kValidatedNotice = 13374, kPasteNotice = 13375,
                              kCopyNotice = 13376;
    static constexpr uint16_t ID_CMD_TOGGLE_STYLE_MENU = 8536, ID_CMD_COPY = 514, ID_CMD_CUT = 513,
                              ID_CMD_PASTE = 515, ID_CMD_DELETE = 516, ID_CMD_VALIDATE_VIEWER = 8328,
                              ID_CMD_SELECT_ALL = 8467;
    // The longest paragraph: its length and start are 16-bit.
    static constexpr uint32_t kMaxParagraphLength = 0xFFFF;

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
    virtual void ResetAllowedModifications() { myAllowedModifications = 0; }
    // The styled viewers allow the groups their design names.
    void SetAllowedModifications(uint16_t theGroups) { myAllowedModifications = theGroups; }

    // -- keys and commands; movement answers 1 when it took the key
    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
    void UpdateCommandState(cCommandStatus& theStatus, uint16_t theWord) override;
    int HandleKey(uint16_t theKey, uint16_t theRepeat, uint16_t theFlags) override;
    int HandleChar(uint8_t theChar, uint16_t theRepeat, uint16_t theFlags) override;
    virtual int HandleNavigationKey(uint16_t theKey);
    int DeleteKey(bool theForward);
    int MoveHomeEnd(bool theToStart, bool theShift, bool theControl);
    int MovePage(bool theUp, bool theShift, bool theControl);
    int MoveUpDown(bool theUp, bool theShift, bool theControl);
    int MoveLeftRight(bool theLeft, bool theShift, bool theControl);
    uint16_t GetLastKey() const { return myLastKey; }

    // -- the editing primitives; each marks the viewer changed
    // 1 inserted; 0 when the character is not insertable or its paragraph is full.
    virtual int InsertChar(uint8_t theChar);
    virtual void DeleteCharAt(uint32_t theOffset);
    // 1 inserted; 0 for an empty scrap.
    virtual int InsertScrap(zTextScrap& theScrap);
    virtual void DeleteRange(uint32_t theOffset, uint32_t theCount);
    // 1 deleted; 0 when not editable or nothing is selected.
    virtual int DeleteSelection();
    virtual zStyling* DeleteInParagraph(size_t theParagraph, uint16_t theOffset, uint16_t theCount);
    virtual void InsertInParagraph(size_t theParagraph, uint16_t theOffset, uint16_t theCount);
    virtual void JoinParagraphs(size_t theParagraph);
    virtual zParagraph* SplitParagraph(size_t theParagraph, uint16_t theOffset);
    // The set the paragraphs' stylings live in; the plain viewer has none.
    virtual zStylingSet* GetStylingSet() const { return nullptr; }
    virtual void SetBaseStyling(zStyling* theStyling) { (void)theStyling; }
    virtual zStyling* GetBaseStyling() const { return nullptr; }
    cStream* GetTextStore() const { return myTextStore; }
    // Replaces the whole text and lays it out again, the caret at the start.
    void SetText(std::string_view theText);

    // -- caret and selection
    void GetCaretPosition(zPosition& thePosition) const override;
    bool GetSelectionOffsets(uint32_t& theStart, uint32_t& theEnd) const override;
    void GetSelection(zPosition& theStart, zPosition& theEnd) const;
    bool HasSelection() const override { return mySelectionStart != mySelectionEnd; }
    bool IsSelected() const override { return HasSelection(); }
    bool IsShownSelected() const override { return HasSelection(); }
    bool IsCaretAtStart() const { return myCaretAtStart != 0; }
    void SetSelection(const zPosition& theA, const zPosition& theB, bool theRepaint, bool theCaretAtStart) override;
    virtual void SetCaret(const zPosition& thePosition);
    void SetCaretAtOffset(uint32_t theOffset);
    virtual void CollapseSelection(bool theToStart, bool theClearOthers);
    void DeselectAll() override;
    virtual void SelectAll();
    virtual void ExtendSelectionTo(const zPosition& thePosition, bool theRepaint, bool theCaretAtStart);
    virtual void ExtendSelectionByWord(const zPosition& thePosition, bool theRepaint, bool theCaretAtStart);
    virtual void SelectWordAt(const zPosition& thePosition, bool theRepaint);
    // The framework's select: both points select between them (equal points place the caret),
    // neither selects everything.
    void SelectPoints(const cPoint* theA, const cPoint* theB);
    // Recomputes both ends from their offsets after the lines changed.
    void ResyncSelection() override;

    // -- the mouse, from the panorama; MK_ flags
    int MouseDown(const cPoint& thePoint, uint16_t theFlags) override;
    void DoubleClick(const cPoint& thePoint, uint16_t theFlags) override;

    // -- the plain-text clipboard
    virtual int Copy();
    int Cut();
    virtual int Paste();
    bool CanPaste() const;
    virtual bool CanPasteAny() const { return CanPaste(); }
    // The selected characters into theStream, converted for the clipboard when asked; the bytes
    // written.
    uint32_t CopySelectionTo(cStream& theStream, bool theConvert);
    virtual void CopyRangeTo(const zPosition& theStart, const zPosition& theEnd, zTextScrap& theScrap);
    void CopySelectionToScrap(zTextScrap& theScrap);
    void CopyOffsetsToScrap(uint32_t theStart, uint32_t theEnd, zTextScrap& theScrap);
    // Handlers of the command dictionary (514 and 8536, and the named styles' menu entries).
    uint16_t CopyCommand(cObject* theArgument, uint16_t theCommand, uint16_t theQuery, uint16_t* theOut);
    uint16_t ToggleStyleMenuCommand(cObject* theArgument, uint16_t theCommand, uint16_t theQuery, uint16_t* theOut);
    virtual uint16_t EnableStyleCommand(cObject* theArgument, uint16_t theCommand, uint16_t theQuery, uint16_t* theOut);

    // -- style changes of the whole text (the styled viewer's apply to the selection)
    virtual void ClearTextStyle();
    virtual void ToggleTextStyle(uint8_t theBits);
    virtual void RefreshFont();
    virtual uint16_t ApplyNamedParagraphStyle(uint16_t theNumber) { return theNumber; }
    virtual uint16_t ApplyNamedTextStyle(uint16_t theNumber) { return theNumber; }
    // Whether the attributes of theMask are the same over the range, copied into the outputs;
    // the plain viewer has one styling each, so always.
    virtual bool GetStylings(const zPosition& theStart, const zPosition& theEnd, uint16_t theMask,
                             zTextStyling& theText, zParagraphStyling& theParagraph);
    // Fills theStyling from the named style of its own style number.
    void ApplyStyleElement(zBasedStyling& theStyling);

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
    // The font of the text styling; the font is built again only when it differs, or always
    // with theRefresh (which also lays the text out again for the new metrics).
    virtual void BuildFont(const zTextStyling& theStyling, bool theRefresh = false);
    bool FontMatches(const zTextStyling& theStyling) const;
    virtual void SetParagraphStyling(const zParagraphStyling& theStyling);
    virtual void SetTextStyling(const zTextStyling& theStyling);
    zParagraphStyling* GetParagraphStyling() const { return myParagraphStyling.get(); }
    zTextStyling* GetTextStyling() const { return myTextStyling.get(); }
    zFont* GetFont() const { return myFont.get(); }
    virtual bool HasFocus() const;

    // -- the layout's questions
    std::string_view GetCharacters() const override { return myText; }
    zParagraphStyling* GetParagraphStylingAt(size_t) const override { return myParagraphStyling.get(); }
    zTextPanorama* GetTextPanorama() const override { return myPanorama; }
    const zFont* GetTextFont() const override { return myFont.get(); }
    COLORREF GetTextColor() const override;
    bool CanPaintText() const override { return IsFlag(Ready) && IsFlag(Consistent); }
    bool CanBreakAfter(uint32_t theOffset) const override;
    bool CanHaveCaret() const override;

protected:
    static void RegisterCommands();
    // The text store and the characters changed together: theBytes in at theOffset, or
    // theCount bytes out.
    void InsertIntoStore(uint32_t theOffset, std::string_view theBytes);
    void RemoveFromStore(uint32_t theOffset, uint32_t theCount);
    // Repaints after an edit: the changed lines when the height stayed, else all from theTop.
    void RepaintAfterEdit(int32_t theOldHeight, size_t theFirstLine, size_t theLastLine);
    void MakeSureOfFocus();
    void RepaintNow();
    zPosition mySelectionStart;
    zPosition mySelectionEnd;
    uint16_t myCaretAtStart = 1;
    uint16_t myLastKey = 0;
    uint16_t myTypedCount = 0;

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
