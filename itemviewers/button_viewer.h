#pragma once
// zVWButton: a push button (type 381, BUTTON) that gives the design's ACTION command, labelled
// with TITLE; a long label widens it beyond its default width unless the design gives WIDTH.

#include "viewers/view.h"

class zVWButton : public zVWView {
    OV_CLASS(zVWButton, zVWView)

    static constexpr uint16_t kViewerType = 381;
    static constexpr int32_t kDefaultWidth = 82, kDefaultHeight = 19;

    using zVWView::zVWView;
    ~zVWButton() override;

    static void RegisterClass();
    void ConstructPane() override;
    // Enter gives the button's command.
    int HandleKey(uint16_t theKey, uint16_t theRepeat, uint16_t theFlags) override;
    // The button's command goes to the viewer of the tree that takes it (a list manager's Add and
    // Remove), as its state comes from there; else up through the supervisors.
    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
};
