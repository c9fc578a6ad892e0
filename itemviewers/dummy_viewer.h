#pragma once
// The placeholder viewers: they stand in the tree where an element is not shown (ISVISIBLE false,
// or its own viewer failed to build). They take part in the tree but own no pane, draw nothing
// and take no room. zVWDummy (type 453) stands for one element, zVWColDummy (type 454) for a
// collection element with its whole subtree, of which it builds nothing.

#include "viewers/collection.h"

class zVWDummy : public zVWView {
    OV_CLASS(zVWDummy, zVWView)

    static constexpr uint16_t kViewerType = 453;

    using zVWView::zVWView;
    ~zVWDummy() override;

    static void RegisterClass();
    // A placeholder, whatever the element's ISVISIBLE says.
    static std::unique_ptr<zVWView> Create(zVWCollection* theEnclosure, cBureaucrat* theSupervisor,
                                           const zBDElem* theElement, uint16_t* theIndex, uint16_t theViewerType,
                                           zInspectParameters* theParameters);

    // Finds the pane it would draw in without keeping it, and counts as built.
    void ConstructPane() override;
    void Update() override { zVWView::Update(); }
    bool IsValid() const override { return zVWView::IsValid(); }
    // Always the empty rectangle: a placeholder takes no room.
    cRect GetBounds() const override;
};

class zVWColDummy : public zVWCollection {
    OV_CLASS(zVWColDummy, zVWCollection)

    static constexpr uint16_t kViewerType = 454;

    using zVWCollection::zVWCollection;
    ~zVWColDummy() override;

    static void RegisterClass();
    // A placeholder collection, built (its subtree stepped over).
    static std::unique_ptr<zVWView> Create(zVWCollection* theEnclosure, cBureaucrat* theSupervisor,
                                           const zBDElem* theElement, uint16_t* theIndex, uint16_t theViewerType,
                                           zInspectParameters* theParameters);

    void ConstructPane() override;
    void Update() override { zVWView::Update(); }
    bool IsValid() const override { return zVWView::IsValid(); }
    cRect GetBounds() const override;
};
