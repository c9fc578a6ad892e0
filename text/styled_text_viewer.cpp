/*
 * Shows and edits text whose font, colour and alignment change by run and paragraph. Stylings are
 * shared, counted members of mySet: a style command derives a new styling, equal stylings become
 * one member, and the old one leaves when its count reaches zero. Changed paragraphs are marked
 * NeedsBreaking and go through RelayOut, which breaks their lines again and redraws. One routine
 * both measures and draws, finding the runs from a piece's place in the viewer's characters and
 * the fonts in a cache. With an empty selection a text command changes no text but sets the typing
 * styling, which a click or caret key clears.
 */
#include "text/styled_text_viewer.h"

#include "itemviewers/color_table.h"
#include "platform/ui/device_context.h"
#include "platform/core/rect.h"
#include "platform/ui/win_constants.h"
#include "text/embedded_styling.h"
#include "text/font.h"
#include "text/font_set.h"
#include "text/run.h"
#include "text/style_commands.h"
#include "text/styled_paragraph.h"
#include "text/text_panorama.h"
#include "text/text_scrap.h"
#include "viewers/view_init.h"
#include "viewers/viewer_factory.h"

#include <algorithm>

namespace {

// The keys of the allowed modifications, with their bits and whether an absent key grants it.
struct ModificationKey {
    uint16_t myKey;
    uint16_t myBit;
    bool myDefault;
};
// ResetAllowedModifications walks this table, so a further key needs an entry here and no other
// code in the loop.
constexpr ModificationKey kModificationKeys[] = {
    {367, zVWStyledText::ModifyStyleBits, true},     // TEXTALLOWMODFONTFAMILY
    {369, zVWStyledText::ModifyFamily, true},        // TEXTALLOWMODFONTFACE
    {368, zVWStyledText::ModifySize, true},          // TEXTALLOWMODFONTSIZE
    {371, zVWStyledText::ModifyColors, true},        // TEXTALLOWMODCOLORS
    {370, zVWStyledText::ModifyAlignment, true},     // TEXTALLOWMODJUSTIFICATION
    {372, zVWStyledText::ModifyNamedStyles, false},  // TEXTALLOWMODNAMEDSTYLES
};

constexpr uint8_t kTab = 9;

// A styling given to a named style's root: every attribute at its inherit marker.
constexpr uint8_t kNamedFamily = 255, kNamedSize = 0, kNamedColor = 255;

}   // namespace

zVWStyledText::zVWStyledText(zVWCollection* theEnclosure, cBureaucrat* theSupervisor, const zBDElem* theElement,
                             uint16_t* theIndex, uint16_t theViewerType)
    : zVWPlainText(theEnclosure, theSupervisor, theElement, theIndex, theViewerType)
{
}

zVWStyledText::~zVWStyledText()
{
    // Runs and paragraphs count the set's members: they go first, then the set. The viewer's own
    // two stylings belong to the plain viewer, which deletes them itself.
    myParagraphs.clear();
    myLines.clear();
    // Dropped without a release, because the styling is still a member of the set and goes with it
    // in DeleteAll.
    myTypingStyling = nullptr;
    // This points into myFonts, so it is cleared before the fonts themselves go.
    myCurrentFont = nullptr;
    myFonts.clear();
    mySet.Release(GetParagraphStyling());
    mySet.Release(GetTextStyling());
    mySet.DeleteAll();
}

void zVWStyledText::RegisterClass()
{
    static bool theIsRegistered = false;
    if (theIsRegistered)
        return;
    theIsRegistered = true;
    zInspectorRegistry::Register("zVWStyledText", kViewerType, &Create, zViewClassNode::Collection, 0, 0);
}

std::unique_ptr<zVWView> zVWStyledText::Create(zVWCollection* theEnclosure, cBureaucrat* theSupervisor,
                                               const zBDElem* theElement, uint16_t* theIndex, uint16_t theViewerType,
                                               zInspectParameters* theParameters)
{
    return CreateViewer<zVWStyledText>(theEnclosure, theSupervisor, theElement, theIndex, theViewerType, theParameters);
}

// Makes the viewer's own two stylings members of the set, so that paragraphs and runs can share
// them like other stylings. The extra count stands for the viewer: without it a styling that no
// run uses would be removed as unused. The plain viewer's call must come first, as both stylings
// have to exist here.
void zVWStyledText::ApplyDesignStyle()
{
    zVWPlainText::ApplyDesignStyle();
    for (zStyling* theOwn : {static_cast<zStyling*>(GetParagraphStyling()), static_cast<zStyling*>(GetTextStyling())}) {
        // A repeated call finds them in the set and does not count them a second time.
        if (mySet.Contains(theOwn))
            continue;
        mySet.Add(theOwn);
        theOwn->AddRef();
    }
}

// Gathers the granted bits and sets them in one go. A nonzero value grants its group. With none of
// the keys present the five entries marked true give their bits and key 372 does not, so named
// styles stay locked until the element allows them.
void zVWStyledText::ResetAllowedModifications()
{
    zVWPlainText::ResetAllowedModifications();
    uint16_t theGroups = 0;
    for (const ModificationKey& theEntry : kModificationKeys) {
        // The same variable carries the default in and the value found out.
        uint16_t theValue = theEntry.myDefault ? 1 : 0;
        GetEnumOrDefault(zBDKey(theEntry.myKey), theValue, theValue);
        if (theValue)
            theGroups |= theEntry.myBit;
    }
    SetAllowedModifications(theGroups);
}

void zVWStyledText::Update()
{
    zVWPlainText::Update();
    ResetAllowedModifications();
}

// -- commands, keys and the mouse

int zVWStyledText::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    int theAnswer = 0;
    // Ctrl+I is Italic's accelerator, and the window layer sends the Tab key as that command:
    // right after a Tab it is a tab typed.
    if (theCommand == zStyleCommands::ID_CMD_ITALIC && GetLastKey() == VK_TAB) {
        HandleChar(kTab, 1, 0);
        theAnswer = 1;
    } else if (IsEditable()) {
        theAnswer = zStyleCommands::HandleStyleCommand(*this, theCommand, theArgument, theWord);
    } else {
        // A viewer that cannot be edited passes the command straight to the plain viewer, so no
        // style command is tried.
        theAnswer = zVWPlainText::HandleCommand(theCommand, theArgument, theWord);
    }
    // The Tab test holds for one command. Were the key kept, Italic chosen later from a menu would
    // still look like a typed tab.
    myLastKey = 0;
    return theAnswer;
}

// Divides the work by IsEditable just as HandleCommand does; the two must agree, or a command
// could be enabled that is then handled elsewhere.
void zVWStyledText::UpdateCommandState(cCommandStatus& theStatus, uint16_t theWord)
{
    if (IsEditable())
        zStyleCommands::EnableStyleCommands(*this, theStatus, theWord);
    else
        zVWPlainText::UpdateCommandState(theStatus, theWord);
}

// VK_PRIOR to VK_DOWN are the consecutive Windows codes 0x21 to 0x28: Page Up, Page Down, End,
// Home and the four arrows. Delete lies outside that range and is tested by itself. The typing
// styling is dropped before the plain viewer acts on the key.
int zVWStyledText::HandleNavigationKey(uint16_t theKey)
{
    // Moving the caret or deleting ends what was being typed in the chosen styling.
    if ((theKey >= VK_PRIOR && theKey <= VK_DOWN) || theKey == VK_DELETE)
        SetBaseStyling(nullptr);
    return zVWPlainText::HandleNavigationKey(theKey);
}

// A click can put the caret elsewhere, so a styling chosen for typing at the old place is given up
// first.
int zVWStyledText::MouseDown(const cPoint& thePoint, uint16_t theFlags)
{
    SetBaseStyling(nullptr);
    return zVWPlainText::MouseDown(thePoint, theFlags);
}

void zVWStyledText::DoubleClick(const cPoint& thePoint, uint16_t theFlags)
{
    SetBaseStyling(nullptr);
    zVWPlainText::DoubleClick(thePoint, theFlags);
}

// -- fonts

zFont* zVWStyledText::FindFont(const zTextStyling& theStyling) const
{
    // Fonts are compared by family number, size and style bits. Colour plays no part, so two
    // stylings that differ only in colour share one font.
    const uint16_t theFamily = zFontSet::FamilyNumber(theStyling.GetFamily());
    for (const auto& theFont : myFonts)
        if (theFont->GetFamilyId() == theFamily && theFont->GetSize() == theStyling.GetSize() &&
            theFont->GetStyle() == theStyling.GetStyleBits())
            return theFont.get();
    return nullptr;
}

void zVWStyledText::BuildFont(const zTextStyling& theStyling, bool theRefresh)
{
    FontFor(theStyling, theRefresh);
}

// Finds the font of a styling or makes and keeps it; the answer is not null, and callers
// dereference it without a test. The fonts are held by pointer, so a growing list leaves earlier
// answers valid. The plain BuildFont is called by its qualified name near the end, because the
// unqualified one would lead back here without end.
zFont* zVWStyledText::FontFor(const zTextStyling& theStyling, bool theApply)
{
    zFont* theFont = FindFont(theStyling);
    zTextPanorama* thePanorama = GetTextPanorama();
    if (!theFont) {
        try {
            auto theNew = std::make_unique<zFont>(zFontSet::FamilyNumber(theStyling.GetFamily()), theStyling.GetSize(),
                                                  theStyling.GetStyleBits());
            if (thePanorama)
                thePanorama->SetFontMetrics(*theNew);
            myFonts.push_back(std::move(theNew));
            theFont = myFonts.back().get();
        } catch (const std::exception&) {
            // A font that cannot be made is drawn in the current one; the user is not told.
            if (!myCurrentFont) {
                // With no current font to fall back on, a default one is made and becomes current.
                myFonts.push_back(std::make_unique<zFont>());
                myCurrentFont = myFonts.back().get();
                if (thePanorama)
                    thePanorama->SetFontMetrics(*myCurrentFont);
            }
            theFont = myCurrentFont;
        }
    }
    // The current font follows the viewer's own styling. When a styling that resolves to the same
    // values gets a different font, that font becomes current and the line metrics are set even if
    // the caller passed false for theApply.
    const zTextStyling* theOwn = GetTextStyling();
    if (theFont != myCurrentFont && theOwn && theStyling.EqualResolved(*theOwn)) {
        myCurrentFont = theFont;
        theApply = true;
    }
    if (theApply && thePanorama) {
        thePanorama->SetLineMetrics(*theFont);
        thePanorama->InvalidateAll(true);
    }
    // The plain viewer's checks ask for its own font: it is the one of the viewer's styling.
    if (theOwn && &theStyling == theOwn)
        zVWPlainText::BuildFont(theStyling, false);
    return theFont;
}

const zFont* zVWStyledText::GetTextFont() const
{
    // Until FontFor has set a current font, the plain viewer's font answers.
    return myCurrentFont ? myCurrentFont : zVWPlainText::GetTextFont();
}

// -- paragraphs and stylings

zStyledParagraph* zVWStyledText::StyledParagraphAt(size_t theIndex) const
{
    // The cast gives null for a null paragraph and for one of another class, so callers need a
    // single test.
    return dynamic_cast<zStyledParagraph*>(ParagraphAt(theIndex));
}

std::unique_ptr<zParagraph> zVWStyledText::NewParagraphObject(uint16_t theStart, uint16_t theLength)
{
    return std::make_unique<zStyledParagraph>(theStart, theLength, GetParagraphStyling(), GetTextStyling());
}

// Replaces plain paragraphs in the scrap itself by styled ones with the same start, length and end
// flag, in the viewer's own stylings. It has to happen before the plain insertion, since the style
// commands here skip paragraphs that are not styled. Paragraphs that are already styled keep their
// runs.
int zVWStyledText::InsertScrap(zTextScrap& theScrap)
{
    for (auto& theParagraph : theScrap.GetParagraphs())
        if (!dynamic_cast<zStyledParagraph*>(theParagraph.get())) {
            std::unique_ptr<zParagraph> theStyled = NewParagraphObject(theParagraph->myStart, theParagraph->myLength);
            theStyled->SetEndFlag(theParagraph->IsEndFlagSet());
            theParagraph = std::move(theStyled);
        }
    return zVWPlainText::InsertScrap(theScrap);
}

zParagraphStyling* zVWStyledText::GetParagraphStylingAt(size_t theParagraph) const
{
    // Before the Updated flag is set the paragraphs are not asked and the viewer's own styling
    // answers.
    if (IsFlag(Updated))
        if (zStyledParagraph* theEntry = StyledParagraphAt(theParagraph))
            return theEntry->GetParagraphStyling();
    return GetParagraphStyling();
}

// On the border of two runs the earlier one answers: with runs (0, 3) and (3, 4), offset 3 gives
// the styling of the first, that of the character before the caret. If that run is not a text run,
// the index is past the end, GetRun gives null and the viewer's own styling is answered.
zTextStyling* zVWStyledText::GetTextStylingAt(size_t theParagraph, uint16_t theOffset) const
{
    if (IsFlag(Updated))
        if (zStyledParagraph* theEntry = StyledParagraphAt(theParagraph))
            if (zRun* theRun = theEntry->GetRun(theEntry->TextRunIndexAt(theOffset, false)))
                return theRun->GetTextStyling();
    return GetTextStyling();
}

uint16_t zVWStyledText::GetLineHeightAt(const zPosition& thePosition) const
{
    // Lines differ in height with the fonts on them, so the line's measured height is used; a
    // missing line or a height of zero falls back to the plain viewer's answer.
    if (const zLine* theLine = LineAt(size_t(thePosition.myLineIndex)); theLine && theLine->myHeight > 0)
        return theLine->myHeight;
    return zVWPlainText::GetLineHeightAt(thePosition);
}

// Takes over theStyling and answers the member to use in its place, counted once for the caller.
// If an equal member exists the given styling is deleted, so the caller must go on with the
// returned pointer and later give up that count.
zStyling* zVWStyledText::Intern(zStyling* theStyling)
{
    if (zStyling* theMember = mySet.Find(*theStyling); theMember && theMember != theStyling) {
        delete theStyling;
        theStyling = theMember;
    } else {
        mySet.Add(theStyling);
    }
    theStyling->AddRef();
    return theStyling;
}

// Gives up one count held by the caller. The styling may be deleted here, so the pointer must not
// be used afterwards.
void zVWStyledText::ReleaseStyling(zStyling* theStyling)
{
    if (!theStyling)
        return;
    theStyling->Release();
    if (theStyling->GetRefCount() <= 0)
        mySet.Remove(theStyling);
}

// For a styling whose count someone else has already given up, as a paragraph does with its old
// styling. Calling ReleaseStyling there would take off one count too many.
void zVWStyledText::RemoveIfUnused(zStyling* theStyling)
{
    if (theStyling && theStyling->GetRefCount() <= 0)
        mySet.Remove(theStyling);
}

void zVWStyledText::PurgeUnusedStylings()
{
    // Repeated: deleting a based styling releases its base, which may then be unused too.
    for (bool theRemoved = true; theRemoved;) {
        theRemoved = false;
        for (zStyling* theMember : mySet)
            if (theMember->GetRefCount() <= 0) {
                mySet.Remove(theMember);
                theRemoved = true;
                // Remove changes the set being walked, so the walk starts afresh. If A, uncounted,
                // is based on B, which only A counts, the first pass removes A, the second removes
                // B, and the third finds nothing and ends.
                break;
            }
    }
}

// Sets the styling for text typed next, or clears it when given null. A text styling that is not
// yet in the set is taken over: it is interned, or deleted if it equals the present one.
void zVWStyledText::SetBaseStyling(zStyling* theGiven)
{
    auto* theStyling = dynamic_cast<zTextStyling*>(theGiven);
    if (theStyling == myTypingStyling)
        return;
    if (theStyling && myTypingStyling && myTypingStyling->EqualValues(*theStyling)) {
        // An equal one stays; the rejected new one would otherwise be lost.
        if (!mySet.Contains(theStyling))
            delete theStyling;
        return;
    }
    // The new styling is in place before the old one is released, so myTypingStyling does not
    // point at a styling that the release deletes.
    zTextStyling* theOld = myTypingStyling;
    myTypingStyling = theStyling ? static_cast<zTextStyling*>(Intern(theStyling)) : nullptr;
    ReleaseStyling(theOld);
}

// Answers the range in ascending order: offsets 9 and 4 come out as 4 and 9. When there are no
// selection offsets it answers (0, 0), which callers treat as a caret at the start.
void zVWStyledText::GetSelectionRange(uint32_t& theStart, uint32_t& theEnd) const
{
    if (!GetSelectionOffsets(theStart, theEnd))
        theStart = theEnd = 0;
    if (theStart > theEnd)
        std::swap(theStart, theEnd);
}

void zVWStyledText::ApplyTextStylingToSelection(const zTextStyling& theCommand, uint16_t theType)
{
    uint32_t theStart = 0, theEnd = 0;
    GetSelectionRange(theStart, theEnd);
    ApplyTextStylingToRange(theCommand, theType, theStart, theEnd);
}

// An empty range leaves the text alone and changes the typing styling. Otherwise each styled
// paragraph touched by the range gets the command for its share, and the touched paragraphs are
// laid out together at the end.
void zVWStyledText::ApplyTextStylingToRange(const zTextStyling& theCommand, uint16_t theType, uint32_t theStart,
                                            uint32_t theEnd)
{
    zPosition theFirst, theLast;
    OffsetToPosition(theStart, theFirst, true);
    OffsetToPosition(theEnd, theLast, false);
    if (theStart == theEnd) {
        zTextStyling* theNew = nullptr;
        // Commands at an unmoved caret build on one another: Bold and then Italic derives the
        // second styling from the first. Without a typing styling the run at the caret is the
        // starting point. SetBaseStyling takes over the derived styling.
        if (myTypingStyling)
            theNew = myTypingStyling->Derive(theCommand, theType);
        else if (zStyledParagraph* theEntry = StyledParagraphAt(size_t(theFirst.myParagraphIndex)))
            theNew = theEntry->DeriveStylingAt(theFirst.myOffsetInParagraph, theCommand, theType);
        if (theNew)
            SetBaseStyling(theNew);
        return;
    }
    // Set after the caret case has returned, because choosing a typing styling does not alter the
    // text.
    SetChanged(true);
    for (int32_t theIndex = theFirst.myParagraphIndex; theIndex <= theLast.myParagraphIndex; ++theIndex) {
        zStyledParagraph* theEntry = StyledParagraphAt(size_t(theIndex));
        if (!theEntry)
            continue;
        // The first and last paragraphs are cut at the range's ends and those between are taken
        // whole. From offset 5 in paragraph 2 to offset 3 in paragraph 4, the shares are 5 to the
        // end, the whole of paragraph 3, and 0 to 3.
        const uint16_t theFrom = theIndex == theFirst.myParagraphIndex ? theFirst.myOffsetInParagraph : 0;
        const uint16_t theTo = theIndex == theLast.myParagraphIndex ? theLast.myOffsetInParagraph : theEntry->myLength;
        // Skips empty paragraphs and a last paragraph that the range reaches at offset 0 without
        // covering a character.
        if (theFrom >= theTo)
            continue;
        theEntry->ApplyStyling(theFrom, theTo, theCommand, mySet, theType);
        theEntry->myFlags |= zParagraph::NeedsBreaking;
    }
    RelayOut(size_t(theFirst.myParagraphIndex), size_t(theLast.myParagraphIndex));
}

void zVWStyledText::ApplyParagraphStylingToSelection(const zParagraphStyling& theCommand, uint16_t theType)
{
    uint32_t theStart = 0, theEnd = 0;
    GetSelectionRange(theStart, theEnd);
    ApplyParagraphStylingToRange(theCommand, theType, theStart, theEnd);
}

// Paragraph stylings hold for whole paragraphs, so the offsets merely select which ones are
// touched. An empty range is not a special case here: the caret's paragraph changes.
void zVWStyledText::ApplyParagraphStylingToRange(const zParagraphStyling& theCommand, uint16_t theType,
                                                 uint32_t theStart, uint32_t theEnd)
{
    zPosition theFirst, theLast;
    OffsetToPosition(theStart, theFirst, true);
    OffsetToPosition(theEnd, theLast, false);
    SetChanged(true);
    for (int32_t theIndex = theFirst.myParagraphIndex; theIndex <= theLast.myParagraphIndex; ++theIndex) {
        zStyledParagraph* theEntry = StyledParagraphAt(size_t(theIndex));
        if (!theEntry || !theEntry->GetParagraphStyling())
            continue;
        zParagraphStyling* theNew = theEntry->GetParagraphStyling()->Derive(theCommand, theType);
        if (!theNew)
            continue;
        // Read before SetParagraphStyling, after which the paragraph answers the new one. If the
        // derived styling equals the old, Intern answers the old member itself: a count of 1 goes
        // to 2, comes back to 1 with the Release below, and RemoveIfUnused leaves it alone.
        zParagraphStyling* theOld = theEntry->GetParagraphStyling();
        auto* theTaken = static_cast<zParagraphStyling*>(Intern(theNew));
        theEntry->SetParagraphStyling(theTaken);
        // Intern counted the styling once for the paragraph, which counted it again; the
        // paragraph has already let go of the old one.
        theTaken->Release();
        RemoveIfUnused(theOld);
        theEntry->myFlags |= zParagraph::NeedsBreaking;
    }
    RelayOut(size_t(theFirst.myParagraphIndex), size_t(theLast.myParagraphIndex));
}

// The temporary carries the bits and ends with the call, so nothing further down may keep a
// pointer to it.
void zVWStyledText::ToggleTextStyle(uint8_t theBits)
{
    ApplyTextStylingToSelection(zTextStyling(0, nullptr, theBits), zTextStyling::Toggle);
}

void zVWStyledText::ClearTextStyle()
{
    ApplyTextStylingToSelection(zTextStyling(), zTextStyling::Plain);
}

// Undoes local changes: the text goes through Revert, then each touched paragraph returns to the
// styling its own is based on. A paragraph styling without a base is already a root and stays.
void zVWStyledText::RefreshFont()
{
    ApplyTextStylingToSelection(zTextStyling(), zTextStyling::Revert);
    uint32_t theStart = 0, theEnd = 0;
    GetSelectionRange(theStart, theEnd);
    zPosition theFirst, theLast;
    OffsetToPosition(theStart, theFirst, true);
    OffsetToPosition(theEnd, theLast, false);
    for (int32_t theIndex = theFirst.myParagraphIndex; theIndex <= theLast.myParagraphIndex; ++theIndex) {
        zStyledParagraph* theEntry = StyledParagraphAt(size_t(theIndex));
        zParagraphStyling* theOld = theEntry ? theEntry->GetParagraphStyling() : nullptr;
        auto* theBase = theOld ? static_cast<zParagraphStyling*>(theOld->GetBaseRaw()) : nullptr;
        if (!theBase)
            continue;
        // The paragraph must count the base before the old styling is removed. Deleting the old
        // one releases its base, which might otherwise be deleted while it is about to be used.
        theEntry->SetParagraphStyling(theBase);
        RemoveIfUnused(theOld);
        theEntry->myFlags |= zParagraph::NeedsBreaking;
    }
    // A negative index would become a huge number as size_t; here -1 becomes 0.
    RelayOut(size_t(std::max(theFirst.myParagraphIndex, 0)), size_t(std::max(theLast.myParagraphIndex, 0)));
}

void zVWStyledText::SetParagraphStyling(const zParagraphStyling& theStyling)
{
    ApplyParagraphStylingToSelection(theStyling, zTextStyling::Merge);
}

// Merges into the selection, or into the typing styling when the selection is empty; the viewer's
// own styling is not replaced.
void zVWStyledText::SetTextStyling(const zTextStyling& theStyling)
{
    ApplyTextStylingToSelection(theStyling, zTextStyling::Merge);
}

// Both indexes are included, and a last index beyond the paragraphs stops at their count. Before
// the Updated flag is set nothing happens. Lines are broken first, since the height and the scroll
// units depend on them.
void zVWStyledText::RelayOut(size_t theFirst, size_t theLast)
{
    if (!IsFlag(Updated))
        return;
    for (size_t theIndex = theFirst; theIndex <= theLast && theIndex < myParagraphs.size(); ++theIndex)
        BreakParagraph(theIndex);
    if (IsFlag(SnapsToHeight))
        SnapToHeight();
    if (zTextPanorama* thePanorama = GetTextPanorama()) {
        thePanorama->SetScrollUnits();
        thePanorama->InvalidateAll(true);
    }
}

// Answers whether the masked attributes are the same over the whole range and leaves the common
// values in theText and theParagraph. The first part looked at fills them and later parts are
// compared with them. On false they may be partly filled and should not be used.
bool zVWStyledText::GetStylings(uint32_t theStart, uint32_t theEnd, uint16_t theMask, zTextStyling& theText,
                                zParagraphStyling& theParagraph) const
{
    zPosition theFirst, theLast;
    OffsetToPosition(theStart, theFirst, true);
    OffsetToPosition(theEnd, theLast, false);
    const bool theHasSelection = theStart != theEnd;
    // Stays true over skipped paragraphs, so the values come from the first part that really holds
    // selected text.
    bool theFirstPart = true;
    for (int32_t theIndex = theFirst.myParagraphIndex; theIndex <= theLast.myParagraphIndex; ++theIndex) {
        const zStyledParagraph* theEntry = StyledParagraphAt(size_t(theIndex));
        if (!theEntry)
            continue;
        const uint16_t theFrom = theIndex == theFirst.myParagraphIndex ? theFirst.myOffsetInParagraph : 0;
        const uint16_t theTo = theIndex == theLast.myParagraphIndex ? theLast.myOffsetInParagraph : theEntry->myLength;
        if (theHasSelection && theFrom >= theTo)
            continue;
        if (theMask & MaskParagraphStyle) {
            const zParagraphStyling* theStyling = theEntry->GetParagraphStyling();
            if (theFirstPart)
                theParagraph = *theStyling;
            // Alignment is compared by value: a local alignment keeps the style id.
            else if (theStyling->GetAlignment() != theParagraph.GetAlignment() ||
                     theStyling->GetStyleId() != theParagraph.GetStyleId())
                return false;
        }
        // A selection compares its runs. At a caret the typing styling goes first, as it is what
        // the next typed character gets; without one a range of a single character is asked, so a
        // caret at 7 looks at 7 to 8.
        if (theHasSelection) {
            if (!theEntry->GetCommonTextAttributes(theFrom, theTo, theMask, theText, !theFirstPart))
                return false;
        } else if (myTypingStyling) {
            if (theMask & MaskFamily)
                theText.SetFamily(myTypingStyling->GetFamily());
            if (theMask & MaskSize)
                theText.SetSize(myTypingStyling->GetSize());
            if (theMask & MaskColor)
                theText.SetColor(myTypingStyling->GetColor());
            if (theMask & MaskStyleBits)
                theText.SetStyleBits(myTypingStyling->GetStyleBits());
            if (theMask & MaskStyleId)
                theText.SetStyleId(uint16_t(myTypingStyling->GetStyleId()));
        } else if (!theEntry->GetCommonTextAttributes(theFrom, uint16_t(theFrom + 1), theMask, theText, false)) {
            return false;
        }
        theFirstPart = false;
    }
    // Also reached when no paragraph was looked at; the targets then keep what the caller put in
    // them.
    return true;
}

bool zVWStyledText::GetStylings(const zPosition& theStart, const zPosition& theEnd, uint16_t theMask,
                                zTextStyling& theText, zParagraphStyling& theParagraph)
{
    return GetStylings(theStart.myOffset, theEnd.myOffset, theMask, theText, theParagraph);
}

// -- named styles

zStyling* zVWStyledText::FindRoot(uint16_t theKind, uint16_t theNumber) const
{
    // The kind is tested before the cast, so theKind must be one whose stylings are based
    // stylings, as the text and paragraph kinds passed below are.
    for (zStyling* theMember : mySet)
        if (theMember->GetKind() == theKind && theMember->GetStyleId() == theNumber &&
            static_cast<zBasedStyling*>(theMember)->IsRoot())
            return theMember;
    return nullptr;
}

// Makes the text and the paragraph root together, whichever was asked for, and fills them from the
// style element before they join the set. The count added to each keeps a root that no run or
// paragraph uses from being removed.
void zVWStyledText::CreateNamedStyleStylings(uint16_t theNumber)
{
    auto* theText = new zTextStyling(theNumber, nullptr, 0, kNamedFamily, kNamedSize, kNamedColor);
    auto* theParagraph = new zParagraphStyling(theNumber);
    ApplyStyleElement(*theText);
    ApplyStyleElement(*theParagraph);
    mySet.Add(theText);
    theText->AddRef();
    mySet.Add(theParagraph);
    theParagraph->AddRef();
}

// Number 0 stands for the viewer's own styling. Other roots are made on first use and then looked
// up again, because the creating call answers nothing; later uses find them at once. The number
// comes back unchanged whether or not a root was found.
uint16_t zVWStyledText::ApplyNamedTextStyle(uint16_t theNumber)
{
    zStyling* theRoot = theNumber == 0 ? GetTextStyling() : FindRoot(zStyling::TextKind, theNumber);
    if (!theRoot) {
        CreateNamedStyleStylings(theNumber);
        theRoot = FindRoot(zStyling::TextKind, theNumber);
    }
    if (theRoot)
        ApplyTextStylingToSelection(*static_cast<zTextStyling*>(theRoot), zTextStyling::Replace);
    return theNumber;
}

uint16_t zVWStyledText::ApplyNamedParagraphStyle(uint16_t theNumber)
{
    zStyling* theRoot = theNumber == 0 ? GetParagraphStyling() : FindRoot(zStyling::ParagraphKind, theNumber);
    if (!theRoot) {
        CreateNamedStyleStylings(theNumber);
        theRoot = FindRoot(zStyling::ParagraphKind, theNumber);
    }
    if (theRoot)
        ApplyParagraphStylingToSelection(*static_cast<zParagraphStyling*>(theRoot), zTextStyling::Replace);
    return theNumber;
}

// -- measuring and drawing, run by run

uint16_t zVWStyledText::MeasureOrPlaceEmbedded(zEmbeddedStyling&, cRect&, int32_t, int32_t, uint16_t&, uint16_t&, bool,
                                               bool)
{
    // A width of 0 with height and ascent untouched: an embedded run handled here takes no room
    // and adds nothing to its line.
    return 0;
}

uint16_t zVWStyledText::DrawOrMeasureText(std::string_view theText, int32_t theX, int32_t theY, int32_t theTabOrigin,
                                          uint16_t& theHeight, uint16_t& theAscent, bool theDraw, bool theSelected)
{
    // Every piece the layout hands over is a view into the characters: its place gives the runs.
    const std::string_view theAll = GetCharacters();
    // Text from outside the characters has no runs, so the plain viewer handles it. A pointer
    // exactly at the end is let through, since an empty last line starts there.
    if (theText.data() < theAll.data() || theText.data() > theAll.data() + theAll.size())
        return zVWPlainText::DrawOrMeasureText(theText, theX, theY, theTabOrigin, theHeight, theAscent, theDraw, theSelected);
    const uint32_t theOffset = uint32_t(theText.data() - theAll.data());
    zPosition thePosition;
    OffsetToPosition(theOffset, thePosition, true);
    zStyledParagraph* theEntry = StyledParagraphAt(size_t(thePosition.myParagraphIndex));
    zTextPanorama* thePanorama = GetTextPanorama();
    if (!theEntry || !thePanorama)
        return zVWPlainText::DrawOrMeasureText(theText, theX, theY, theTabOrigin, theHeight, theAscent, theDraw, theSelected);

    // When drawing, the whole line's measured values are needed, so that runs in different fonts
    // share one baseline and one background height.
    uint16_t theLineAscent = 0, theLineHeight = 0;
    if (theDraw) {
        const zLine* theLine = LineAt(size_t(thePosition.myLineIndex));
        theLineAscent = theLine ? theLine->myAscent : 0;
        theLineHeight = theLine ? theLine->myHeight : 0;
    }
    uint16_t theDescent = 0;
    theHeight = 0;
    theAscent = 0;
    // Ascent and descent grow separately, and the height is their sum plus 4. Fonts of 12 over 3
    // and 10 over 5 are 19 high each, but together they give 12 + 5 + 4 = 21.
    auto theMeasureFont = [&](const zFont& theFont) {
        theAscent = std::max(theAscent, theFont.myMetrics[0]);
        theDescent = std::max(theDescent, theFont.myMetrics[1]);
        theHeight = uint16_t(theAscent + theDescent + 4);
    };

    cDeviceContext theDC(*thePanorama);
    const int32_t theStartX = theX;
    uint16_t theAt = thePosition.myOffsetInParagraph;
    // The end is counted within the paragraph, so a piece must not run over into the next one.
    const uint16_t theEnd = uint16_t(theAt + theText.size());
    // An empty line still needs a height, so it takes that of the font at its place.
    if (theText.empty()) {
        if (zRun* theRun = theEntry->GetRun(theEntry->TextRunIndexAt(theAt, true)))
            theMeasureFont(*FontFor(*theRun->GetTextStyling(), false));
        return 0;
    }
    zColorTable* theColors = zViewInit::GetColorTable();
    while (theAt < theEnd) {
        // On a border the run that starts there is wanted. The earlier run has no characters left,
        // and the rest of the piece would be drawn in its styling.
        zRun* theRun = theEntry->GetRun(theEntry->RunIndexAt(theAt, true));
        if (!theRun)
            break;
        // Cuts at the end of the run or of the piece, whichever comes first. For offsets 4 to 10
        // with runs ending at 6 and 12 the cuts are 4 to 6 and 6 to 10. A run that ends at or
        // before theAt takes the rest, so the loop moves forward.
        const uint16_t thePieceEnd = std::min<uint16_t>(theEnd, theRun->GetEnd() > theAt ? theRun->GetEnd() : theEnd);
        const std::string_view thePiece = theText.substr(theAt - thePosition.myOffsetInParagraph, thePieceEnd - theAt);
        if (zEmbeddedStyling* theObject = theRun->GetEmbeddedStyling()) {
            cRect theCell;
            // The call may change both values: it starts from the line's when drawing and from
            // those reached so far when measuring.
            uint16_t theH = theDraw ? theLineHeight : theHeight, theA = theDraw ? theLineAscent : theAscent;
            const uint16_t theWidth = MeasureOrPlaceEmbedded(*theObject, theCell, theX, theY, theH, theA, theDraw, theSelected);
            if (theDraw) {
                theDC.FillRect(cRect(theX, theY, theX + theWidth, theY + theLineHeight),
                               cBrush(theSelected ? GetSelectionBackColor() : thePanorama->GetBackground()));
            } else {
                theAscent = theA;
                // Turns the height back into a descent, the reverse of theMeasureFont, so later
                // runs can go on from it: height 30 and ascent 20 give 6. A height too small for
                // that keeps the former descent.
                theDescent = theH >= theA + 4 ? uint16_t(theH - theA - 4) : theDescent;
                theHeight = theH;
            }
            theX += theWidth;
        } else if (zTextStyling* theStyling = theRun->GetTextStyling()) {
            zFont& theFont = *FontFor(*theStyling, false);
            cFontSelection theSelection(theDC, theFont);
            theMeasureFont(theFont);
            // The width of a tab depends on where it starts, so the piece is measured at its real
            // x and against the line's tab origin.
            const uint16_t theWidth = thePanorama->MeasureTabbedText(theDC, thePiece, theX, theTabOrigin, myTabStops);
            if (theDraw) {
                const COLORREF theColor = theColors ? COLORREF(theColors->GetColor(theStyling->GetColor())) : RGB(0, 0, 0);
                // Selected text keeps its own colour unless that is black or equals the
                // selection's background; then the selection's text colour replaces it.
                const bool theUnreadable = theColor == RGB(0, 0, 0) || theColor == GetSelectionBackColor();
                COLORREF thePrevious = theDC.GetBkColor();
                if (theSelected)
                    thePrevious = theDC.SetBkColor(GetSelectionBackColor());
                theDC.SetTextColor(theSelected && theUnreadable ? GetSelectionTextColor() : theColor);
                // Fills the full line height, which may exceed the font's own, and the text is
                // then drawn transparently over it.
                theDC.FillWithBackground(cRect(theX, theY, theX + theWidth, theY + theLineHeight));
                theDC.SetBkMode(TRANSPARENT);
                // Lowers smaller fonts to the common baseline: with theY 100, line ascent 20 and
                // font ascent 12, the top is 108.
                const int32_t theTop = theY + theLineAscent - theFont.myMetrics[0];
                thePanorama->DrawTabbedText(theDC, thePiece, theX, theTop, theTabOrigin, myTabStops);
                if (theSelected)
                    theDC.SetBkColor(thePrevious);
            }
            theX += theWidth;
        }
        theAt = thePieceEnd;
    }
    // When drawing, the caller gets the line's values back rather than those of the fonts met in
    // this piece.
    if (theDraw) {
        theHeight = theLineHeight;
        theAscent = theLineAscent;
    }
    return uint16_t(theX - theStartX);
}
