/*
 * Builds the pane of a plain text viewer, loads its text from the item's body, lays it out, and
 * applies one text styling and one paragraph styling to the whole of it. ConstructPane comes first
 * and creates the panorama, inside a scroller if the design wants bars; Update then reads the text
 * into myText, builds the font and the layout, and sets Ready. Later changes of style or size go
 * through BuildFont, SetParagraphStyling or RewrapToFit, which redo the layout and then the
 * selection or the scrolling that depends on it. The flags PaneBuilt, Ready and Consistent tell
 * the other methods how far this has come. The pane is owned through SetPane, while myPanorama and
 * myScroller only point into it.
 */
#include "text/plain_text_viewer.h"

#include "bookdesign/bd_prop_type.h"
#include "bookdesign/consistency.h"
#include "documents/aggregate_element.h"
#include "documents/document_secondary.h"
#include "documents/text_element.h"
#include "itemviewers/color_table.h"
#include "items/item_locker.h"
#include "platform/core/dyn_string.h"
#include "platform/core/stream.h"
#include "platform/frame/error_message.h"
#include "platform/frame/kes_general.h"
#include "platform/ui/scroller_pane.h"
#include "text/font_set.h"
#include "text/text_panorama.h"
#include "shell/command_dict.h"
#include "viewers/view_init.h"
#include "viewers/viewer_factory.h"

namespace {

constexpr const char* kSource = "vwplntx0";
constexpr uint16_t kBodyPart = 1;

// Design keys.
constexpr uint16_t kFIRSTINDENT = 266, kFONTSIZE = 272, kFONTSTYLE = 273, kHAS_HSCROLL = 274,
                   kHAS_VSCROLL = 275, kMARGINLEFT = 277, kMARGINRIGHT = 278, kJUSTIFICATION = 281,
                   kELEMENTID = 305, kFORGROUNDCOLOR = 311, kBACKGROUNDCOLOR = 312, kLINETYPE = 346,
                   kSNAPTOHEIGHT = 356, kELEMENTNAME = 345;
constexpr uint16_t kLeft = 704, kRight = 705, kCentred = 706;
constexpr uint16_t kWrapAtPane = 515, kFixedWidth = 516, kNoBreak = 517;
constexpr uint16_t kDefaultFamily = 1044, kDefaultSize = 12, kDefaultColor = 8;

// A value that is neither centred nor right, including an unknown one, gives left alignment.
uint16_t AlignmentOf(uint16_t theJustification)
{
    switch (theJustification) {
    case kCentred: return zParagraphStyling::Centre;
    case kRight: return zParagraphStyling::Right;
    default: return zParagraphStyling::Left;
    }
}

// An unknown line type wraps at the pane, which is also the design's default.
uint16_t LineTypeOf(uint16_t theLineType)
{
    switch (theLineType) {
    case kFixedWidth: return zParagraphStyling::WrapAtWidth;
    case kNoBreak: return zParagraphStyling::NoBreak;
    default: return zParagraphStyling::WrapAtPane;
    }
}

// CheckConsistency catches this exception and turns it into a cleared Consistent flag, so a failed
// check there does not reach the caller.
[[noreturn]] void FailConsistency(const char* theWhat)
{
    throw xKesGeneral(zVWPlainText::kConsistencyNotice, xKesGeneral::KeepRunning, theWhat);
}

}   // namespace

zVWPlainText::zVWPlainText(zVWCollection* theEnclosure, cBureaucrat* theSupervisor, const zBDElem* theElement,
                           uint16_t* theIndex, uint16_t theViewerType)
    : zVWCollection(theEnclosure, theSupervisor, theElement, theIndex, theViewerType)
{
    // The lock is let go at once: the body stays resident while the item's viewers exist.
    zItemLocker theLocker(GetItemzOID(), kBodyPart);
    myBody = theLocker.GetPtrAs<zDocumentSecondary>();
    RegisterCommands();
}

void zVWPlainText::RegisterCommands()
{
    // Once per dictionary: a second registration changes nothing.
    zCommandDict::RegisterMethod(ID_CMD_TOGGLE_STYLE_MENU, &zVWPlainText::ToggleStyleMenuCommand, kViewerType, 1, 0);
    zCommandDict::RegisterMethod(ID_CMD_COPY, &zVWPlainText::CopyCommand, kViewerType, 1, 1);
}

// The destroyed state is set first because RewrapToFit, ResyncSelection and IsValid test it, and
// may be called while the parts are being taken down.
zVWPlainText::~zVWPlainText()
{
    SetState(VW_BEING_DESTROYED_STATE, true);
    // The store is deleted only if the viewer owns it; otherwise the pointer is just dropped.
    if (myTextStore && IsFlag(OwnsTextStore))
        delete myTextStore;
    myTextStore = nullptr;
    myFont.reset();
    myParagraphStyling.reset();
    myTextStyling.reset();
    myParagraphs.clear();
    myLines.clear();
    // The scroller, when there is one, is the viewer's pane and destroys the panorama with it.
    myPanorama = nullptr;
    myScroller = nullptr;
    SetPane(nullptr);
    SetState(VW_PANE_CONSTRUCTED_STATE, false);
    myFlags &= uint16_t(~(PaneBuilt | Ready));
}

void zVWPlainText::RegisterClass()
{
    static bool theIsRegistered = false;
    if (theIsRegistered)
        return;
    theIsRegistered = true;
    zInspectorRegistry::Register("zVWPlainText", kViewerType, &Create, zViewClassNode::Collection, 0, 0);
}

std::unique_ptr<zVWView> zVWPlainText::Create(zVWCollection* theEnclosure, cBureaucrat* theSupervisor,
                                              const zBDElem* theElement, uint16_t* theIndex, uint16_t theViewerType,
                                              zInspectParameters* theParameters)
{
    return CreateViewer<zVWPlainText>(theEnclosure, theSupervisor, theElement, theIndex, theViewerType, theParameters);
}

// Creates the pane from the design's geometry, scroll bars and style. It either finishes with
// PaneBuilt set or removes what it made and throws again.
void zVWPlainText::ConstructPane()
{
    try {
        // Editable is taken afresh from the base class each time, so a bit left from before cannot
        // survive. Selectable is set for read-only viewers too.
        myFlags = uint16_t((myFlags & ~Editable) | (zVWCollection::IsEditable() ? Editable : 0) | Selectable);

        cPane* theEnclosure = GetEnclosure() ? GetEnclosure()->FindPane() : nullptr;
        if (!theEnclosure)
            throw xKesGeneral(kConsistencyNotice, xKesGeneral::KeepRunning, "no enclosing pane");
        // Where the design places it, with its border; without a size of its own it fills the rest
        // of its enclosure.
        Placement thePlacement;
        int32_t theHeight = 0, theWidth = 0;
        GetGeometryParams(thePlacement, theHeight, theWidth);
        if (thePlacement.myEnclosingPane)
            theEnclosure = thePlacement.myEnclosingPane;
        const cPaneGeometry theGeometry = thePlacement.ToGeometry(theWidth, theHeight);

        uint16_t theLineType = kWrapAtPane;
        GetEnumOrDefault(zBDKey(kLINETYPE), theLineType, kWrapAtPane);
        uint16_t theHorizontal = 0, theVertical = 1;
        // Text that does not wrap at the pane can be wider than it, so a horizontal bar is the
        // default there.
        GetEnumOrDefault(zBDKey(kHAS_HSCROLL), theHorizontal, theLineType != kWrapAtPane ? 1 : 0);
        GetEnumOrDefault(zBDKey(kHAS_VSCROLL), theVertical, 1);
        // Without a vertical bar the text cannot be scrolled into view, so the pane takes the
        // height of its text instead. Update lets the design override this.
        myFlags = uint16_t((myFlags & ~SnapsToHeight) | (theVertical == 0 ? SnapsToHeight : 0));

        if (theHorizontal || theVertical) {
            auto theScroller = std::make_unique<cScrollerPane>(theEnclosure, this, theGeometry, theHorizontal != 0,
                                                               theVertical != 0);
            cPaneGeometry theInner;
            theInner.myUnit = cPaneGeometry::Pixels;
            myPanorama = new zTextPanorama(theScroller.get(), this, theInner);   // a child of the scroller
            // The raw pointer has to be taken before the move, since the local unique_ptr is empty
            // afterwards.
            myScroller = theScroller.get();
            SetPane(std::move(theScroller));
        } else {
            auto thePanorama = std::make_unique<zTextPanorama>(theEnclosure, this, theGeometry);
            myPanorama = thePanorama.get();
            SetPane(std::move(thePanorama));
        }
        myPanorama->SetLayout(this);
        myPanorama->SetBounds(myPanorama->GetBounds(), 1);
        // The panorama must exist by now, or the background colour would not reach it.
        ApplyDesignStyle();
        if (myScroller)
            myScroller->SetPane(myPanorama);
        ::CheckConsistency(GetOwnPane() != nullptr, "myMainpane IS A BAD POINTER!", kSource, __LINE__);
        SetState(VW_PANE_CONSTRUCTED_STATE, true);
    } catch (...) {
        // The raw pointers are cleared before SetPane lets go of the pane they point into.
        myPanorama = nullptr;
        myScroller = nullptr;
        SetPane(nullptr);
        throw;
    }
    // Set last: RebuildAllLayout and RewrapToFit return at once without it, so a resize during
    // construction does not start a layout.
    myFlags |= PaneBuilt;
}

// Reads the design's text and paragraph values, with defaults for those not given. The styling
// objects are created once and then overwritten in place, so it can be called again, as
// RefreshFont does.
void zVWPlainText::ApplyDesignStyle()
{
    if (!myTextStyling) {
        myTextStyling = std::make_unique<zTextStyling>();
        myParagraphStyling = std::make_unique<zParagraphStyling>();
    }
    uint16_t theFamily = kDefaultFamily;
    uint32_t theSize = kDefaultSize, theStyle = 0;
    uint8_t theColor = kDefaultColor, theBackground = 0;
    GetInheritedEnumOrDefault(zBDKey(kFONTFAMILY), theFamily, kDefaultFamily);
    // Family 1 is not used as such but replaced by the default family.
    if (theFamily == 1)
        theFamily = kDefaultFamily;
    GetInheritedULongOrDefault(zBDKey(kFONTSIZE), theSize, kDefaultSize);
    GetInheritedULongOrDefault(zBDKey(kFONTSTYLE), theStyle, 0);
    GetInheritedColorOrDefault(zBDKey(kFORGROUNDCOLOR), theColor, kDefaultColor);
    GetInheritedColorOrDefault(zBDKey(kBACKGROUNDCOLOR), theBackground, 0);
    myTextStyling->SetFamily(zFontSet::FamilyCode(theFamily));
    myTextStyling->SetSize(uint8_t(theSize));
    myTextStyling->SetStyleBits(FontStyleBits(theStyle));
    myTextStyling->SetColor(theColor);
    // Without a colour table myBackground keeps the value it had.
    if (zColorTable* theTable = zViewInit::GetColorTable())
        myBackground = COLORREF(theTable->GetColor(theBackground));
    if (myPanorama)
        myPanorama->SetBackground(myBackground);

    uint16_t theJustification = kLeft, theLineType = kWrapAtPane;
    // Both side margins default to a quarter of the tab interval: an interval of 40 gives 10.
    int16_t theLeft = int16_t(myTabInterval / 4), theRight = int16_t(myTabInterval / 4), theIndent = 0;
    GetEnumOrDefault(zBDKey(kJUSTIFICATION), theJustification, kLeft);
    GetEnumOrDefault(zBDKey(kLINETYPE), theLineType, kWrapAtPane);
    GetDistanceOrDefault(zBDKey(kMARGINLEFT), theLeft, theLeft);
    GetDistanceOrDefault(zBDKey(kMARGINRIGHT), theRight, theRight);
    GetDistanceOrDefault(zBDKey(kFIRSTINDENT), theIndent, 0);
    myParagraphStyling->SetAlignment(AlignmentOf(theJustification));
    // The fixed width is unset (0xFFFF) until a later setting gives it.
    myParagraphStyling->SetLineType(LineTypeOf(theLineType), 0xFFFF);
    myParagraphStyling->SetMargins(uint8_t(theLeft), uint8_t(theRight), int8_t(theIndent));
}

// The id given in the design wins, then the one found by the element's name, then the body's root
// element. The result is 0 if none of them gives one.
uint16_t zVWPlainText::GetElementId()
{
    uint16_t theId = 0;
    GetUShortOrDefault(zBDKey(kELEMENTID), theId, 0);
    if (theId == 0) {
        std::unique_ptr<cDynString> theName;
        if (GetString(zBDKey(kELEMENTNAME), theName) && theName)
            theId = zDocumentSecondary::LookupFlowName(theName->Std());
    }
    if (theId == 0 && myBody)
        theId = myBody->GetRootElement();
    return theId;
}

// Finds the text with this id, or creates it. Null means that there is no body, that creation
// failed, or that the id belongs to something that cannot be used as a text.
zTextElement* zVWPlainText::GetTextElement(uint16_t theId)
{
    if (!myBody)
        return nullptr;
    if (theId != 0) {
        if (auto* theText = dynamic_cast<zTextElement*>(myBody->FindElementOfType(theId, zTextElement::kClassID)))
            return theText;
        // An aggregate stands for its first child, provided that child is a text. An empty
        // aggregate gives null.
        if (auto* theAggregate = dynamic_cast<zAggregateElement*>(myBody->FindElement(theId))) {
            if (theAggregate->GetChildCount() == 0)
                return nullptr;
            return dynamic_cast<zTextElement*>(
                myBody->FindElementOfType(theAggregate->GetChild(0), zTextElement::kClassID));
        }
        // The id is taken by an element of another kind, so nothing new may be created under it.
        if (myBody->FindElement(theId))
            return nullptr;
    }
    zTextElement* theText = zElement::CreateIn<zTextElement>(*myBody, theId);
    if (!theText)
        return nullptr;
    // A text created without an id becomes the root, so that GetElementId finds it the next time.
    if (theId == 0)
        myBody->SetRootElement(theText->GetElementID());
    SetChanged(true);
    return theText;
}

// Fetches the store, copies it into myText, and makes sure that an editable text ends in a
// paragraph mark. Caret movement and deletion rely on that mark.
void zVWPlainText::LoadText()
{
    zTextElement* theElement = GetTextElement(GetElementId());
    // A body whose element is not a text is damaged: nothing is loaded and nothing written.
    if (!theElement) {
        myFlags &= uint16_t(~Consistent);
        myTextStore = nullptr;
        myText.clear();
        return;
    }
    // An editable viewer needs the stream it can write to; a read-only one gets a reader.
    myTextStore = IsEditable() ? theElement->GetContentStream() : theElement->GetContentReader(nullptr, 0);
    ReadTextStore();
    if (IsEditable() && (myText.empty() || myText.back() != '\r')) {
        // A stream writes only within its length: it grows by the mark first.
        const uint32_t theLength = myTextStore->GetLength();
        // For "ab" the store grows from 2 to 3, and the mark is written at offset 2.
        myTextStore->SetLength(theLength + 1);
        myTextStore->Seek(theLength);
        uint32_t theCount = 1;
        myTextStore->Write("\r", theCount);
        myTextStore->Seek(0);
        // The copy in memory gets the same mark, so that its length still agrees with the store.
        myText.push_back('\r');
        SetChanged(true);
        // Records that the mark was added here and was not part of the stored text.
        myFlags |= AppendedMark;
    }
}

void zVWPlainText::ReadTextStore()
{
    myText.clear();
    if (!myTextStore)
        return;
    myTextStore->Seek(0);
    uint32_t theLength = myTextStore->GetLength();
    myText.resize(theLength);
    // After a failed read the text becomes empty, instead of keeping the zeros that resize filled
    // in.
    if (theLength && !myTextStore->Read(myText.data(), theLength))
        theLength = 0;
    myText.resize(theLength);
    myTextStore->Seek(0);
}

// Loads or reloads the content; the pane must have been constructed. The order matters: the layout
// needs both the text and the font, and the caret needs the layout.
void zVWPlainText::Update()
{
    ::CheckConsistency(IsState(VW_PANE_CONSTRUCTED_STATE), "IsState(VW_PANE_CONSTRUCTED_STATE)", kSource, __LINE__);
    ::CheckConsistency(GetEnclosure() != nullptr, "myParent IS A BAD POINTER!", kSource, __LINE__);
    zVWCollection::Update();
    ResetAllowedModifications();
    LoadText();
    // Called without a refresh, since the full layout follows directly.
    if (myTextStyling)
        BuildFont(*myTextStyling);
    RebuildAllLayout();
    myFlags |= Updated;
    // On the first load Ready is not yet set, so this check only sees whether LoadText cleared
    // Consistent. If it did, Ready stays unset and the viewer gets no caret or focus.
    if (!CheckConsistency())
        return;
    bool theSnap = IsFlag(SnapsToHeight);
    // The choice made in ConstructPane serves as the default, so it changes only if the design has
    // a value of its own.
    uint16_t theValue = theSnap ? 1 : 0;
    GetEnumOrDefault(zBDKey(kSNAPTOHEIGHT), theValue, theValue);
    myFlags = uint16_t((myFlags & ~SnapsToHeight) | (theValue ? SnapsToHeight : 0));
    SnapToHeight();
    // Every load puts the caret at the start: the old selection may lie past the new text.
    SetCaretAtOffset(0);
    if (myPanorama && IsFlag(Selectable))
        ScrollToCaret();
    myFlags |= Ready;
    // With Ready set, the check now also covers the members and the sums of the layout.
    CheckConsistency();
}

// The width comes first because the wrap parameters are worked out from it, then the lines, then
// the scroll units, which depend on the finished layout.
void zVWPlainText::RebuildAllLayout()
{
    if (!myPanorama || !IsFlag(PaneBuilt))
        return;
    FitDocumentWidth();
    RecomputeWrapParameters();
    RebuildLayout();
    MarkUpdated();
    myPanorama->SetScrollUnits();
}

// Gives the document the right edge of the visible area and tells whether that changed anything.
// With edges at 600 and 580 it sets 580 and answers true; a second call answers false, which ends
// the loop in RewrapToFit.
bool zVWPlainText::FitDocumentWidth()
{
    const cRect theVisible = myPanorama->GetVisibleRect();
    cRect theDocument = myPanorama->GetDocumentRect();
    if (theDocument.GetRight() == theVisible.GetRight())
        return false;
    theDocument.SetRight(theVisible.GetRight());
    myPanorama->SetDocumentRect(1, theDocument);
    return true;
}

// Sets the height of the outer pane to that of the text.
void zVWPlainText::SnapToHeight()
{
    if (!IsFlag(SnapsToHeight) || !myPanorama)
        return;
    // Lines are broken lazily, so each paragraph has to be broken before the document height can
    // be relied on.
    for (size_t theParagraph = 0; theParagraph < myParagraphs.size(); ++theParagraph)
        BreakParagraph(theParagraph);
    cPane* theOuter = GetOuterPane();
    cRect theRect = theOuter->GetBounds();
    // A top of 20 and a text height of 150 give a bottom of 171.
    theRect.SetBottom(theRect.GetTop() + GetDocumentHeight() + 1);
    theOuter->SetBounds(theRect, 1);
}

// The other line types do not take their width from the pane, so a resize leaves their lines as
// they are.
void zVWPlainText::PaneResized()
{
    if (myParagraphStyling && myParagraphStyling->GetLineType() == zParagraphStyling::WrapAtPane)
        RewrapToFit();
}

void zVWPlainText::RewrapToFit()
{
    if (!myPanorama || !IsFlag(PaneBuilt) || IsState(VW_BEING_DESTROYED_STATE))
        return;
    // Twice at most: the rewrap can show or hide the vertical bar, which changes the width once.
    for (int theRound = 0; theRound < 2 && FitDocumentWidth(); ++theRound) {
        RecomputeWrapParameters();
        if (IsFlag(SnapsToHeight))
            SnapToHeight();
        myPanorama->AfterResize();
    }
    myPanorama->InvalidateAll(true);
}

// Compares family, size and style only. Colour is not part of the font, and without a font nothing
// matches.
bool zVWPlainText::FontMatches(const zTextStyling& theStyling) const
{
    return myFont && myFont->GetFamilyId() == zFontSet::FamilyNumber(theStyling.GetFamily()) &&
           myFont->GetSize() == theStyling.GetSize() && myFont->GetStyle() == theStyling.GetStyleBits();
}

// Replaces the font and passes its metrics to the panorama. Without a refresh, a font that already
// matches is kept.
void zVWPlainText::BuildFont(const zTextStyling& theStyling, bool theRefresh)
{
    if (!theRefresh && FontMatches(theStyling))
        return;
    myFont = std::make_unique<zFont>(zFontSet::FamilyNumber(theStyling.GetFamily()), theStyling.GetSize(),
                                     theStyling.GetStyleBits());
    if (myPanorama) {
        myPanorama->SetFontMetrics(*myFont);
        myPanorama->SetLineMetrics(*myFont);
    }
    // New metrics: the whole text is laid out again (lazily), the caret on its new line.
    if (theRefresh && IsFlag(Ready) && myPanorama) {
        // The new layout must be there before ResyncSelection, which looks up lines by offset.
        // Before Ready this is all skipped, because Update does the layout itself.
        RecomputeWrapParameters();
        RebuildLayout(true);
        ResyncSelection();
        myPanorama->SetScrollUnits();
        myPanorama->RecreateCaret();
        myPanorama->InvalidateAll(true);
    }
}

// Merges the given values into a copy and compares the result with the current styling, so a call
// that changes nothing causes no new layout.
void zVWPlainText::SetParagraphStyling(const zParagraphStyling& theStyling)
{
    zParagraphStyling theCopy(*myParagraphStyling);
    theCopy.MergeFrom(theStyling);
    // The viewer's stylings are roots, which compare equal by their style number alone: the
    // values decide here.
    uint8_t theLeft, theRight, theNewLeft, theNewRight;
    int8_t theIndent, theNewIndent;
    myParagraphStyling->GetMargins(theLeft, theRight, theIndent);
    theCopy.GetMargins(theNewLeft, theNewRight, theNewIndent);
    if (theCopy.GetAlignment() == myParagraphStyling->GetAlignment() &&
        theCopy.GetLineType() == myParagraphStyling->GetLineType() &&
        theCopy.GetLineTypeValue() == myParagraphStyling->GetLineTypeValue() && theLeft == theNewLeft &&
        theRight == theNewRight && theIndent == theNewIndent)
        return;
    *myParagraphStyling = theCopy;
    // Before the first load the values are only stored; Update lays the text out with them.
    if (!IsFlag(Ready))
        return;
    RecomputeWrapParameters();
    RewrapAll();
    ResyncSelection();
    if (myPanorama)
        myPanorama->InvalidateAll(true);
}

void zVWPlainText::SetTextStyling(const zTextStyling& theStyling)
{
    zTextStyling theCopy(*myTextStyling);
    theCopy.MergeFrom(theStyling);
    if (theCopy.EqualResolved(*myTextStyling))
        return;
    *myTextStyling = theCopy;
    // The refresh is forced because FontMatches ignores colour: a styling that differs in colour
    // alone would otherwise count as unchanged.
    BuildFont(*myTextStyling, true);
    if (myPanorama)
        myPanorama->InvalidateAll(true);
}

void zVWPlainText::ClearTextStyle()
{
    if (myTextStyling->GetStyleBits() != 0)
        myTextStyling->ClearStyle();
    BuildFont(*myTextStyling, true);
}

void zVWPlainText::ToggleTextStyle(uint8_t theBits)
{
    myTextStyling->ToggleStyle(theBits);
    BuildFont(*myTextStyling, true);
}

// Reads the design again, which replaces the values set since by SetTextStyling, ToggleTextStyle
// or SetParagraphStyling.
void zVWPlainText::RefreshFont()
{
    ApplyDesignStyle();
    BuildFont(*myTextStyling, true);
}

// The whole text has a single styling, so the positions do not matter and the answer is true.
bool zVWPlainText::GetStylings(const zPosition&, const zPosition&, uint16_t, zTextStyling& theText,
                               zParagraphStyling& theParagraph)
{
    theText = *myTextStyling;
    theParagraph = *myParagraphStyling;
    return true;
}

// Fills the given styling from the design values stored under its style id. The dynamic type
// decides which set is read, and a styling of another type is left untouched.
void zVWPlainText::ApplyStyleElement(zBasedStyling& theStyling)
{
    const auto theStyle = uint32_t(theStyling.GetStyleId());
    if (auto* theText = dynamic_cast<zTextStyling*>(&theStyling)) {
        uint16_t theFamily = kDefaultFamily;
        uint32_t theSize = kDefaultSize, theBits = 0;
        uint8_t theColor = kDefaultColor, theBackground = 0;
        LookupEnumOrDefault(zBDKey(kFONTFAMILY), theFamily, theStyle, kDefaultFamily);
        LookupULongOrDefault(zBDKey(kFONTSIZE), theSize, theStyle, kDefaultSize);
        LookupULongOrDefault(zBDKey(kFONTSTYLE), theBits, theStyle, 0);
        LookupColorOrDefault(zBDKey(kFORGROUNDCOLOR), theColor, theStyle, kDefaultColor);
        LookupColorOrDefault(zBDKey(kBACKGROUNDCOLOR), theBackground, theStyle, 0);
        theText->SetFamily(zFontSet::FamilyCode(theFamily == 1 ? kDefaultFamily : theFamily));
        theText->SetSize(uint8_t(theSize));
        theText->SetStyleBits(FontStyleBits(theBits));
        theText->SetColor(theColor);
        if (zColorTable* theTable = zViewInit::GetColorTable(); theTable && myPanorama)
            myPanorama->SetBackground(COLORREF(theTable->GetColor(theBackground)));
    } else if (auto* theParagraph = dynamic_cast<zParagraphStyling*>(&theStyling)) {
        uint16_t theJustification = kLeft, theLineType = kWrapAtPane;
        int16_t theLeft = int16_t(myTabInterval / 4), theRight = int16_t(myTabInterval / 4), theIndent = 0;
        LookupEnumOrDefault(zBDKey(kJUSTIFICATION), theJustification, theStyle, kLeft);
        LookupEnumOrDefault(zBDKey(kLINETYPE), theLineType, theStyle, kWrapAtPane);
        LookupDistanceOrDefault(zBDKey(kMARGINLEFT), theLeft, theStyle, theLeft);
        LookupDistanceOrDefault(zBDKey(kMARGINRIGHT), theRight, theStyle, theRight);
        LookupDistanceOrDefault(zBDKey(kFIRSTINDENT), theIndent, theStyle, 0);
        theParagraph->SetAlignment(AlignmentOf(theJustification));
        theParagraph->SetLineType(LineTypeOf(theLineType), 0xFFFF);
        theParagraph->SetMargins(uint8_t(theLeft), uint8_t(theRight), int8_t(theIndent));
    }
}

COLORREF zVWPlainText::GetTextColor() const
{
    zColorTable* theTable = zViewInit::GetColorTable();
    // Black is used as long as there is no colour table or no styling.
    return theTable && myTextStyling ? COLORREF(theTable->GetColor(myTextStyling->GetColor())) : RGB(0, 0, 0);
}

bool zVWPlainText::CanBreakAfter(uint32_t theOffset) const
{
    return IsBreakChar(theOffset);
}

bool zVWPlainText::CanHaveCaret() const
{
    return IsFlag(Ready) && IsEditable();
}

bool zVWPlainText::HasFocus() const
{
    return IsFlag(Ready) && myPanorama && myPanorama->HasFocus();
}

// Outside the span between Ready and destruction the members may rightly be null, so the viewer
// counts as valid then.
bool zVWPlainText::IsValid() const
{
    if (!IsFlag(Ready) || IsState(VW_BEING_DESTROYED_STATE))
        return true;
    return myTextStore && myFont && myTextStyling && myParagraphStyling;
}

// Returns the outermost pane there is: the border, else the scroller, else the panorama itself.
cPane* zVWPlainText::GetDrawPane() const
{
    if (GetBorderPane())
        return GetBorderPane();
    if (myScroller)
        return myScroller;
    return myPanorama;
}

// Checks the members and, once Ready, the sums. A failure clears Consistent, and after that each
// call skips the checks, shows the notice and answers false.
bool zVWPlainText::CheckConsistency()
{
    if (IsFlag(Consistent)) {
        try {
            if (!IsValid())
                FailConsistency("the viewer is not valid");
            if (IsFlag(Ready))
                CheckSums();
        } catch (const xKesGeneral&) {
            myFlags &= uint16_t(~Consistent);
        }
    }
    if (!IsFlag(Consistent))
        cErrorMessage theNotice(kConsistencyNotice);
    return IsFlag(Consistent);
}

// Adds up lengths, line counts and heights in two independent ways, by paragraph and by line, and
// compares both with the text and the document height. It throws at the first difference.
void zVWPlainText::CheckSums() const
{
    uint32_t theLength = 0;
    size_t theLines = 0;
    int32_t theHeight = 0;
    // An empty read-only text is one empty paragraph; any other empty paragraph is a fault.
    const bool theEmptyText = myText.empty() && myParagraphs.size() == 1;
    for (size_t theIndex = 0; theIndex < myParagraphs.size(); ++theIndex) {
        const zParagraph& theParagraph = *myParagraphs[theIndex];
        if (theParagraph.myLength == 0 && !theEmptyText)
            FailConsistency("a paragraph of length 0");
        theLength += theParagraph.myLength;
        theLines += theParagraph.myLineCount;
        theHeight += theParagraph.myHeight;
        if (theIndex + 1 < myParagraphs.size() && theParagraph.myLength != myParagraphs[theIndex + 1]->myStart)
            FailConsistency("a paragraph's start differs from the previous length");
    }
    // For "ab\rcd\r" the two paragraphs of 3 add up to 6, the size of the text.
    if (theLength != myText.size() || theLines != myLines.size() || theHeight != GetDocumentHeight())
        FailConsistency("the paragraphs' sums differ from the text");
    uint32_t theLineLength = 0;
    int32_t theLineHeight = 0;
    for (const auto& theLine : myLines) {
        theLineLength += theLine->myLength;
        theLineHeight += theLine->myHeight;
    }
    // The lines are summed separately, since the paragraph totals could be right while the lines
    // themselves are not.
    if (theLineLength != myText.size() || theLineHeight != GetDocumentHeight())
        FailConsistency("the lines' sums differ from the text");
}
