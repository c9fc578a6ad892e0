#pragma once
// zVWCollection: the viewer that holds other viewers (type 443), the base of the item viewer,
// galleys, flows, grids, rows and browsers. It builds its subviewers from the layout: for each
// child element of its own element it asks the inspector registry for the factory of the child's
// viewer type and calls it. Tree-wide operations (update, refresh, selection, change tracking,
// saving, supervisors, commands for the selection) pass down to the subviewers; placing one is a
// hook for galleys and flows. It owns its subviewers, in the order of their elements.
//
// A layout is a flat pre-order list; a collection at level n owns the elements of level n + 1 after
// its own, up to the next one of level n or less. The running element index, passed by address
// from viewer to viewer while a tree is built, names the element whose viewer was made last.

#include "bookdesign/bd_layout.h"
#include "viewers/inspector_registry.h"
#include "viewers/view.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class zVWCollection : public zVWView {
    OV_CLASS(zVWCollection, zVWView)

    static constexpr uint16_t kViewerType = 443;
    // What a collection is meant to hold; more is only reported.
    static constexpr int32_t MAX_SUBVIEWERS = 128;
    static constexpr uint16_t ID_CMD_TAB_CHANGE = 8660;
    static constexpr uint16_t kTabKey = 9;
    // A walk's function: answering 1 ends the walk.
    using ViewerFunction = std::function<int(zVWView& theViewer)>;

    zVWCollection(zVWCollection* theEnclosure, cBureaucrat* theSupervisor, const zBDElem* theElement, uint16_t* theIndex,
                  uint16_t theViewerType);
    // Marks itself as being destroyed and destroys its subviewers first.
    ~zVWCollection() override;

    static void RegisterClass();

    // -- overrides of the viewer base
    int HandleKey(uint16_t theKey, uint16_t theRepeat, uint16_t theFlags) override;
    void Update() override;
    void MarkDirty() override;
    void Refresh() override;
    bool IsChanged() const override;
    int SaveToItem() override;
    void DeselectAll() override;
    bool IsSelected() const override;
    uint16_t HandleOwnCommand(uint16_t theCommand, cObject* theArgument, uint16_t thePhase, uint16_t* theOut) override;
    uint16_t HandleOwnCommandLast(uint16_t theCommand, cObject* theArgument, uint16_t thePhase,
                                  uint16_t* theOut) override;
    bool IsCollection() const override { return true; }
    bool FindViewerForElement(const zBDElem* theElement, zVWView*& theFound) override;
    using zVWView::SetSupervisor;
    void SetSupervisor() override;

    // -- the subviewers
    virtual void AddSubviewer(std::unique_ptr<zVWView> theViewer);
    virtual void RemoveSubviewerAt(int32_t theIndex);
    virtual int32_t GetSubviewerCount() const;
    // Builds the subviewers of the element at *theIndex, a collection of theLevel, from the layout.
    virtual void BuildSubviewers(uint8_t theLevel, uint16_t* theIndex);
    // Placement hook of galleys and flows; nothing here.
    virtual void PlaceSubviewer(zVWView& theViewer, int32_t theWidth, int32_t theHeight, cRect& theRect);
    // The subviewer at theIndex, its rectangle first offered to the placement hook, takes the
    // rectangle the hook leaves.
    virtual void LayoutSubviewerAt(int32_t theIndex);
    // The layout the tree is built from: the item viewer's.
    virtual const zBDLayout* GetLayout() const;
    // The own pane, else the enclosure's.
    virtual cPane* GetDrawPane() const { return FindPane(); }
    // The pane the subviewers' panes are made in: a galley's draw pane, else the own pane or the
    // enclosure's.
    virtual cPane* GetSubviewerPane() const { return IsGalley() ? GetDrawPane() : FindPane(); }
    // The id of the item that theElement links (a new object), or null; the item viewer answers
    // from the element's ZOIDPROP.
    virtual std::unique_ptr<zOID> GetLinkzOID(const zBDElem& theElement);

    zVWView* GetSubviewer(int32_t theIndex) const { return GetSubviewerAt(theIndex); }
    zVWView* GetSubviewerAt(int32_t theIndex) const;
    // The index of theViewer in the list; -1 when the collection does not hold it.
    int32_t FindSubviewer(const zVWView* theViewer) const;
    // Frees every subviewer, first to last.
    void DestroySubviewers();
    // Puts theReplacement in theOriginal's place and answers theOriginal, which the caller then
    // owns; null (and a failed check) when this collection does not hold it.
    std::unique_ptr<zVWView> ReplaceSubviewer(zVWView* theOriginal, std::unique_ptr<zVWView> theReplacement);
    // The function on this collection, then on each direct subviewer.
    int ForEachSubviewer(const ViewerFunction& theFunction);
    // The function on this collection, then pre-order on the whole subtree.
    int ForEachViewer(const ViewerFunction& theFunction);
    // A zVWDummy for theElement, built and ready.
    std::unique_ptr<zVWView> MakePlaceholder(uint16_t* theIndex, const zBDElem* theElement);
    // Moves the input focus of theViewer's window to the next or previous field; answers 1 when
    // it moved without wrapping around (a wrap beeps).
    static int TabToNextField(zVWView& theViewer, bool theForward);

private:
    // The kind-3 branch of the builder: an embedded item viewer, or a placeholder when it fails.
    std::unique_ptr<zVWView> BuildItemViewer(zViewerFactory theFactory, const zBDElem& theChild, uint16_t theType,
                                             uint16_t* theIndex);
    // The kinds 1 and 2: the factory's viewer, null when this placeholder collection skips it.
    std::unique_ptr<zVWView> BuildElementViewer(zViewerFactory theFactory, int16_t theKind, const zBDElem& theChild,
                                                uint16_t theType, uint16_t* theIndex);

    std::vector<std::unique_ptr<zVWView>> mySubviewers;
};

// The Tab key's note to the director, posted with command 8660: the viewer to focus (null: the
// next field after the origin), the origin and the direction.
class zTabChangeObject : public cObject {
    OV_CLASS(zTabChangeObject, cObject)

    zTabChangeObject(zVWView* theOrigin, bool theBackwards) : myOrigin(theOrigin), myBackwards(theBackwards) {}
    zTabChangeObject(zVWView* theTarget, zVWView* theOrigin) : myTarget(theTarget), myOrigin(theOrigin) {}

    zVWView* GetTarget() const { return myTarget; }
    zVWView* GetOrigin() const { return myOrigin; }
    bool IsBackwards() const { return myBackwards; }

private:
    zVWView* myTarget = nullptr;
    zVWView* myOrigin;
    bool myBackwards = false;
};
