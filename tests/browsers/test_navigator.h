#pragma once
// A navigator over a list the test lays out: a top row for a folder and rows under it (or under a
// row of the list), shown in the order they are added. It notes its own deletion, which comes with
// its last cursor; a client notes the notices it gets.

#include "browsers/browser_row.h"
#include "browsers/navigator.h"
#include "platform/ui/bureaucrat.h"

#include <functional>
#include <memory>
#include <vector>

class TestNavigator : public zNavigator {
    OV_CLASS(TestNavigator, zNavigator)

    TestNavigator(const zOID& theFolder, bool* theDeleted = nullptr)
        : zNavigator(50, 10), myTop(std::make_unique<zBrowserTopRow>(theFolder, 0, 0, true)), myDeleted(theDeleted)
    {
    }
    ~TestNavigator() override
    {
        if (myDeleted)
            *myDeleted = true;
    }

    zBrowserRow& Top() { return *myTop; }
    // A row for theItem at the end of the list, under theParent (the top row when null).
    zBrowserRow& AddRow(const zOID& theItem, zBrowserRow* theParent = nullptr)
    {
        zBrowserRow* parent = theParent ? theParent : myTop.get();
        auto row = std::make_unique<zBrowserRow>(theItem, parent, true);
        zBrowserRow& added = *row;
        parent->InsertChild(std::move(row), parent->GetChildCount());
        Rows().push_back(&added);
        return added;
    }
    zBrowserRow& RowAt(int32_t theIndex) { return *Rows()[static_cast<size_t>(theIndex)]; }

private:
    std::unique_ptr<zBrowserTopRow> myTop;
    bool* myDeleted;
};

// One notice as a client got it.
struct NavigatorNotice {
    uint16_t myCommand;
    int32_t myCursor;    // the number of the cursor that came with it, -1 for none
    uint16_t myPending;
    bool operator==(const NavigatorNotice&) const = default;
};

class NavigatorClient : public cBureaucrat {
    OV_CLASS(NavigatorClient, cBureaucrat)

    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t) override
    {
        auto* cursor = dynamic_cast<zNavigatorPrivateCursor*>(theArgument);
        myNotices.push_back({theCommand, cursor ? cursor->GetNumber() : -1, cursor ? cursor->IsPending() : uint16_t(0)});
        if (myOnNotice)
            myOnNotice();
        return 1;
    }
    std::vector<NavigatorNotice> myNotices;
    std::function<void()> myOnNotice;
};
