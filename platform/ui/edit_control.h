#pragma once
// An edit control: one line of text, or several with ES_MULTILINE (then with the scroll styles
// WS_HSCROLL, WS_VSCROLL and ES_AUTOHSCROLL). The text limit holds for typing and for SetText
// (longer text is cut); setting the text clears the modified flag; a change that the user makes
// sets it and tells the owner with notice 12.

#include "platform/ui/colors.h"
#include "platform/ui/control.h"
#include "platform/ui/forward.h"

class cEditControl : public cControl {
    OV_CLASS(cEditControl, cControl)

    static constexpr uint32_t kDefaultLimit = 16383;   // VALUELIMITPROP's default

    cEditControl(cView* theParent, const cRect& theRect, uint16_t theId, std::string_view theText = {},
                 uint32_t theLimit = kDefaultLimit, uint32_t theStyle = 0);
    explicit cEditControl(const cTemplateItem& theItem);

    void SetText(std::string_view theText) override;
    cDynString GetText() const override;
    uint32_t GetTextLength() const;

    void SetTextLimit(uint32_t theLimit);
    uint32_t GetTextLimit() const { return myLimit; }
    bool IsModified() const;
    void SetModified(bool theIsModified);
    void SetReadOnly(bool theIsReadOnly);
    // The colours of the text and of the field behind it (colour values; kColorNone keeps the
    // window system's), and the font of the text.
    void SetColors(COLORREF theText, COLORREF theBackground);
    void SetFont(const cFont& theFont);
    // With the frame off the text stands at the control's edge, as a field without WS_BORDER
    // in a window of its own; dialogs keep the frame.
    void SetFrame(bool theHasFrame);
    bool IsReadOnly() const;
    bool IsMultiLine() const { return (GetStyle() & ES_MULTILINE) != 0; }
    uint32_t GetLineCount() const;

    // Selection in bytes of the text; an end past the text (32767) selects to the end.
    void SetSelection(int32_t theStart, int32_t theEnd);
    void GetSelection(int32_t& theStart, int32_t& theEnd) const;
    void SelectAll() { SetSelection(0, 32767); }

protected:
    struct MaskTag {};
    // A masked single-line field (password fields).
    cEditControl(const cTemplateItem& theItem, MaskTag);
    cEditControl(cView* theParent, const cRect& theRect, uint16_t theId, uint32_t theLimit, MaskTag);

private:
    void MakePeer(std::string_view theText, bool theIsMasked);
    void UserChanged();
    uint32_t myLimit = kDefaultLimit;
    bool myIsModified = false;
    bool myIsSetting = false;   // the program sets the text: no notice
};
