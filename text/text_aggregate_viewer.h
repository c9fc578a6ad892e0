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
    zTextAggregateParagraph* AggregateParagraphAt(size_t theIndex) const;
    // The viewer of the object, built on first need; null when its element has no viewer of
    // kind 1 or the body lacks the element.
    zVWView* EnsureEmbeddedViewer(zEmbeddedStyling& theStyling);
    void ParkEmbeddedViewer(zVWView& theViewer);
    void ParkEmbeddedViewers(size_t theParagraph);
    uint16_t MeasureOrPlaceEmbedded(zEmbeddedStyling& theStyling, cRect& theRect, int32_t theX, int32_t theY,
                                    uint16_t& theHeight, uint16_t& theAscent, bool theDraw, bool theSelected) override;
    // Deletes theCount characters at theOffset of the paragraph with the objects among them:
    // their viewers, their ids in the objects element and their elements. The caller has changed
    // the characters.
    zStyling* DeleteInParagraph(size_t theParagraph, uint16_t theOffset, uint16_t theCount);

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

    zTextAggregateElement* myAggregate = nullptr;
    std::unique_ptr<zTextAggregateElement> myNewAggregate;   // owned while the new-element flag is set
    zAggregateElement* myObjects = nullptr;
    std::vector<std::unique_ptr<zBDElem>> myEmbeddedElements;
    uint16_t myAggregateFlags = 0;
};
