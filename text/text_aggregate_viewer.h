#pragma once
// zVWTextAggregate: the viewer of type 430, the styled text of a document body whose text may hold
// embedded objects (links, pictures, any element with a viewer of its own). Three elements of the
// body hold one such text: the text element (the characters, one placeholder byte 1 per object),
// the text aggregate element (the linear form: paragraphs, runs, stylings) and the objects element
// (the ids of the objects' elements, in text order after each save). Each object is shown by its
// own viewer, a subviewer built on first need, placed on its line when the line is drawn and
// parked out of sight when the layout around it changes.
//
// Until the viewer has saved it, the text aggregate element it made is detached and owned here
// (the new-element flag); a text never styled and holding no object stays a plain text element.

#include "text/styled_text_viewer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class cObjectList;
class zAggregateElement;
class zBDElem;
class zElement;
class zTextAggregateElement;
class zTextAggregateParagraph;
class zTextAggregateScrap;

class zVWTextAggregate : public zVWStyledText {
    OV_CLASS(zVWTextAggregate, zVWStyledText)

    static constexpr uint16_t kViewerType = 430;
    static constexpr uint16_t kLinkClassID = 1128;
    static constexpr uint16_t kPasteNotice = 13375, kCopyNotice = 13376;
    // The command a link viewer opens its target with.
    static constexpr uint16_t kOpenCommand = 257;
    enum AggregateFlag : uint16_t { NewElement = 0x1 };

    zVWTextAggregate(zVWCollection* theEnclosure, cBureaucrat* theSupervisor, const zBDElem* theElement,
                     uint16_t* theIndex, uint16_t theViewerType);
    ~zVWTextAggregate() override;

    static void RegisterClass();
    // Chooses the class for the element: an aggregate viewer, a plain viewer for a read-only
    // element that designates a plain text element, else a placeholder.
    static std::unique_ptr<zVWView> Create(zVWCollection* theEnclosure, cBureaucrat* theSupervisor,
                                           const zBDElem* theElement, uint16_t* theIndex, uint16_t theViewerType,
                                           zInspectParameters* theParameters);
    static int LinkModule() { return -1; }

    // -- storage
    zTextElement* GetTextElement(uint16_t theId) override;
    zAggregateElement* EnsureObjectsElement();
    void RebuildAllLayout() override;
    int SaveToItem() override;
    bool IsValid() const override;
    // Only the viewer's own two stylings, and no objects element named.
    bool IsPristine() const;
    zTextAggregateElement* GetAggregateElement() const { return myAggregate; }
    zAggregateElement* GetObjectsElement() const { return myObjects; }
    uint16_t GetAggregateFlags() const { return myAggregateFlags; }
    std::unique_ptr<zParagraph> NewParagraphObject(uint16_t theStart, uint16_t theLength) override;
    bool CanBreakAfter(uint32_t theOffset) const override;

    // -- embedded objects
    // The nearest placeholder from theStart in theDirection, not passing theLimit; -1 when none.
    int64_t FindEmbeddedChar(uint32_t theStart, bool theForward, uint32_t theLimit) const;
    zEmbeddedStyling* EmbeddedStylingAt(const zPosition& thePosition) const;
    // Each object from theFrom on, not passing theLimit, in text order, until theVisit answers
    // true; the offset where it did, -1 when it never did.
    int64_t FindObject(uint32_t theFrom, uint32_t theLimit,
                       const std::function<bool(uint32_t, zEmbeddedStyling&)>& theVisit) const;
    zTextAggregateParagraph* AggregateParagraphAt(size_t theIndex) const;
    // The viewer of the object, built on first need; null when its element has no viewer of
    // kind 1 or the body lacks the element.
    zVWView* EnsureEmbeddedViewer(zEmbeddedStyling& theStyling);
    // The objects' panes stand in the text's panorama, in the document it scrolls.
    cPane* GetSubviewerPane() const override;
    void ParkEmbeddedViewer(zVWView& theViewer);
    void ParkEmbeddedViewers(size_t theParagraph);
    // The objects of a paragraph broken again are parked until their lines are drawn.
    void WillBreakParagraph(size_t theParagraph) override { ParkEmbeddedViewers(theParagraph); }
    uint16_t MeasureOrPlaceEmbedded(zEmbeddedStyling& theStyling, cRect& theRect, int32_t theX, int32_t theY,
                                    uint16_t& theHeight, uint16_t& theAscent, bool theDraw, bool theSelected) override;
    // Deletes theCount characters at theOffset of the paragraph with the objects among them:
    // their viewers, their ids in the objects element and their elements. The caller has changed
    // the characters.
    zStyling* DeleteInParagraph(size_t theParagraph, uint16_t theOffset, uint16_t theCount) override;

    // -- the selection and its objects
    // Whether an ordinary character is selected (a selection of objects alone is none).
    bool HasCharacterSelection() const;
    bool IsSingleObjectSelected() const;
    bool IsLinkSelected() const;
    bool SelectionIsAllLinks() const;
    bool IsObjectSelectedAt(uint32_t theOffset) const override;
    void SelectEmbeddedViewers(bool theSelect, uint32_t theStart, uint32_t theEnd);
    void CollectSelectedEmbeddedViewers(std::vector<zVWView*>& theViewers);
    bool FindLinkInRange(uint32_t theFrom, uint32_t theTo, zPosition& thePosition, bool theForward) const;
    // Whether the element of theStyling is a link element.
    bool IsLinkObject(const zEmbeddedStyling& theStyling) const;

    // -- the clipboard
    // Copies the range to a scrap: characters, paragraphs, the stylings they use and clones of the
    // objects' elements, numbered in the scrap.
    void CopyRangeToAggregateScrap(uint32_t theStart, uint32_t theEnd, zTextAggregateScrap& theScrap);
    // Puts the range on the clipboard ("zTAG", plain text, "zElements", "zLinks"); false (and the
    // notice) when it could not.
    bool CopyRange(uint32_t theStart, uint32_t theEnd);
    int Copy() override;
    bool CanPasteAny() const override;
    // The private formats first ("zTAG", "zMetafile", "zElements", "zLinks"), else plain text;
    // 1 when something was inserted. A private block that cannot be read shows the paste notice
    // and inserts nothing.
    int Paste() override;
    // The scrap's objects join the body and the objects element, the runs take their ids, and
    // the scrap goes in at the selection; a scrap of objects alone becomes one paragraph of
    // placeholders. 0 when nothing was inserted.
    int InsertAggregateScrap(zTextAggregateScrap& theScrap);
    int InsertScrap(zTextScrap& theScrap) override;
    int InsertChar(uint8_t theChar) override;

    // -- the selection, the mouse and the keys
    void SetSelection(const zPosition& theA, const zPosition& theB, bool theRepaint, bool theCaretAtStart) override;
    void CollapseSelection(bool theToStart, bool theClearOthers) override;
    bool HasFocus() const override;
    int MouseDown(const cPoint& thePoint, uint16_t theFlags) override;
    // A press on an object's viewer (theTarget), theFirst in that viewer's pane: the text takes it,
    // the caret going before the object (after it for a point right of the pane).
    int SelectByClick(zVWView* theTarget, zVWView* theSource, cPoint theFirst, cPoint theSecond, uint16_t theFlags,
                      int* theSelect) override;
    int HandleChar(uint8_t theChar, uint16_t theRepeat, uint16_t theFlags) override;
    int HandleNavigationKey(uint16_t theKey) override;
    // Commands go to the selected objects' viewers, in text order: each asked itself first
    // (HandleOwnCommand) or its type's handlers first (HandleOwnCommandLast).
    uint16_t HandleOwnCommand(uint16_t theCommand, cObject* theArgument, uint16_t thePhase, uint16_t* theOut) override;
    uint16_t HandleOwnCommandLast(uint16_t theCommand, cObject* theArgument, uint16_t thePhase,
                                  uint16_t* theOut) override;
    void UpdateCommandState(cCommandStatus& theStatus, uint16_t theWord) override;
    // The named styles' menu entries are off for objects alone: they carry no text style.
    uint16_t EnableStyleCommand(cObject* theArgument, uint16_t theCommand, uint16_t theQuery, uint16_t* theOut) override;
    // The first offset of the top visible line and the last of the bottom one.
    void GetVisibleRange(uint32_t& theFirst, uint32_t& theLast) const;
    // Link navigation of a read-only text; 1 when the key was taken.
    int MoveHomeEndToLink(bool theToStart);
    int MovePageToLink(bool theUp);
    int MoveUpDownToLink(bool theUp);

private:
    // The element the viewer works with, made when the design names none.
    void FindOrMakeElements(uint16_t theId, zTextElement*& theText);
    // The viewers' book-design elements live as long as their viewers may.
    zBDElem& NewEmbeddedElement(uint16_t theViewerType, uint16_t theElementId);
    // Rewrites the objects element's children in the order of the placeholders.
    void OrderObjectsElement();
    // Writes the linear form into the text aggregate element's content.
    void StoreLinearText();
    bool LoadLinearText();
    void CheckObjects() const;
    // Parks the objects of every paragraph after the one that holds the selection's end.
    void ParkObjectsAfterSelection();
    uint16_t RouteToSelectedObjects(uint16_t theCommand, cObject* theArgument, uint16_t thePhase, uint16_t* theOut,
                                    bool theOwnFirst);
    // The offset of the placeholder whose object theViewer shows; -1 when none.
    int64_t OffsetOfEmbeddedViewer(const zVWView& theViewer) const;
    // Keeps a visible selected link, else selects the nearest visible one in the direction.
    void SelectVisibleLink(bool theBackward);
    // Selects the link at thePosition, one character.
    void SelectLinkAt(const zPosition& thePosition, bool theBackward);

    zTextAggregateElement* myAggregate = nullptr;
    std::unique_ptr<zTextAggregateElement> myNewAggregate;   // owned while the new-element flag is set
    zAggregateElement* myObjects = nullptr;
    std::vector<std::unique_ptr<zBDElem>> myEmbeddedElements;
    // The viewer types of objects that have no viewer, each reported once.
    std::vector<uint16_t> myReportedTypes;
    uint16_t myAggregateFlags = 0;
};
