// Browser rows over items held in a real store: levels, the expansion state through inserting and
// removing children, the notice its template gets, the initial state a counted child list gives,
// and the id a row stands for.
#include "browsers/browser_row.h"

#include "items/attribute_ids.h"
#include "platform/frame/frame_log.h"
#include "tests/browsers/test_navigator.h"
#include "tests/items/item_store_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

const zOID kFolder{0x840u, 4101};

class BrowserRowTest : public ItemStoreTest {
protected:
    void SetUp() override
    {
        ItemStoreTest::SetUp();
        NewFolder(kFolder);
        myItem = NewLocalItem();
    }
    zOID myItem;
};

// Notes the rows whose expansion state it was told of, with the state at that moment.
class TemplateProbe : public cBureaucrat {
    OV_CLASS(TemplateProbe, cBureaucrat)
    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t) override
    {
        if (auto* row = dynamic_cast<zBrowserRow*>(theArgument); row && theCommand == zBrowserRow::kCmdExpansionChanged)
            myStates.push_back(row->GetExpansionState());
        return 1;
    }
    std::vector<uint16_t> myStates;
};

TEST_F(BrowserRowTest, ChildrenDecideTheExpansionStateAndTheLevels)
{
    zBrowserTopRow top(kFolder, aidChildren, aidNumChildren, true);
    EXPECT_EQ(top.GetLevel(), -1);
    EXPECT_TRUE(top.IsRoot());
    EXPECT_EQ(top.GetExpansionState(), zBrowserRow::kUndecided);
    auto made = std::make_unique<zBrowserRow>(myItem, &top, true);
    zBrowserRow& child = *made;
    top.InsertChild(std::move(made), 0);
    // The first child collapses a row that had none.
    EXPECT_EQ(top.GetExpansionState(), zBrowserRow::kCollapsed);
    EXPECT_EQ(child.GetLevel(), 0);
    EXPECT_FALSE(child.IsShown());
    auto grandchild = std::make_unique<zBrowserRow>(myItem, &child, false);
    EXPECT_EQ(grandchild->GetLevel(), 1);
    EXPECT_EQ(top.FindChild(myItem), &child);
    EXPECT_EQ(child.GetIndexInParent(), 0);
    EXPECT_EQ(top.GetIndexOfChild(grandchild.get()), -1);
    // The last child gone leaves the row undecided, without a list.
    std::unique_ptr<zBrowserRow> removed = top.RemoveChild(&child);
    EXPECT_EQ(removed.get(), &child);
    EXPECT_EQ(top.GetExpansionState(), zBrowserRow::kUndecided);
    EXPECT_FALSE(top.HasChildList());
    EXPECT_EQ(top.GetChildAt(0), nullptr);
    EXPECT_EQ(top.GetChildCount(), 0);
}

TEST_F(BrowserRowTest, ARowWhoseItemCountsChildrenStartsCollapsed)
{
    zItem::RegisterAttributes();
    {
        zItemLocker locker;
        ASSERT_TRUE(Get<zFolder>(locker, kFolder).AddChild(myItem, zOID()));
    }
    const zOID top{0x842u, 4101};
    NewFolder(top);
    zBrowserTopRow root(top, aidChildren, aidNumChildren, true);
    zBrowserRow folder(kFolder, &root, true);
    zBrowserRow item(myItem, &root, true);
    zBrowserRow inside(myItem, &folder, true);
    EXPECT_EQ(folder.GetExpansionState(), zBrowserRow::kCollapsed);
    EXPECT_EQ(item.GetExpansionState(), zBrowserRow::kUndecided);
    EXPECT_TRUE(item.IsShown());
    EXPECT_FALSE(inside.IsShown());
}

TEST_F(BrowserRowTest, ATemplateHearsOfEachStateChangeAndOfOneMadeBeforeIt)
{
    zBrowserRow row(myItem, nullptr, true);
    row.SetExpansionState(zBrowserRow::kExpanded);
    TemplateProbe probe;
    row.SetTemplate(&probe);
    EXPECT_EQ(probe.myStates, std::vector<uint16_t>{zBrowserRow::kExpanded});
    row.SetExpansionState(zBrowserRow::kCollapsed);
    row.SetTemplate(&probe);
    EXPECT_EQ(probe.myStates, (std::vector<uint16_t>{zBrowserRow::kExpanded, zBrowserRow::kCollapsed}));
}

TEST_F(BrowserRowTest, PreparingDropsATemplateChosenBeforeAndNeedsAnItem)
{
    zBrowserRow empty(zOID(), nullptr, true);
    EXPECT_FALSE(empty.IsPrepared());
    EXPECT_FALSE(empty.Prepare());
    EXPECT_TRUE(empty.IsEmptyRoot());

    zBrowserRow row(myItem, nullptr, false);
    TemplateProbe probe;
    row.SetTemplate(&probe);
    EXPECT_TRUE(row.Prepare());
    EXPECT_EQ(row.GetTemplate(), nullptr);
    row.SetTemplate(&probe);
    EXPECT_TRUE(row.Prepare());
    EXPECT_EQ(row.GetTemplate(), &probe) << "only the first preparation drops it";
}

TEST_F(BrowserRowTest, LoadRequestsCoverTheSubtree)
{
    zBrowserRow top(kFolder, nullptr, true);
    auto made = std::make_unique<zBrowserRow>(myItem, &top, true);
    zBrowserRow& child = *made;
    top.InsertChild(std::move(made), 0);
    EXPECT_FALSE(child.IsLoadRequested());
    top.SetLoadRequested(true);
    EXPECT_TRUE(child.IsLoadRequested());
    EXPECT_FALSE(child.IsSelected());
    child.SetSelected(true);
    child.SetRemoved(true);
    EXPECT_TRUE(child.IsSelected());
    EXPECT_TRUE(child.IsRemoved());
}

TEST_F(BrowserRowTest, ARowStandsForItsOwnItemUnlessTheItemNamesAnother)
{
    zBrowserTopRow top(kFolder, aidChildren, aidNumChildren, true);
    zBrowserRow child(myItem, &top, true);
    EXPECT_EQ(child.GetRealzOID(), myItem);
    EXPECT_EQ(child.GetParentzOID(), kFolder);
    const zOID notHeld{0x841u, 4101};
    zBrowserRow missing(notHeld, &top, true);
    EXPECT_EQ(missing.GetRealzOID(), notHeld);
    // Not held: the id's type word says whether it is a folder.
    EXPECT_TRUE(missing.IsFolder());
    EXPECT_FALSE(child.IsFolder());
    EXPECT_TRUE(top.IsFolder());
    EXPECT_FALSE(top.IsDiscussionFolder());
}


// The diagnostic walk reports a row hung under a row that is not its parent, and a level that does
// not follow its parent's, one line each, and changes nothing.
TEST_F(BrowserRowTest, TheSubtreeCheckLogsRowsThatDoNotFitWhereTheyHang)
{
    SetFrameLog(std::make_unique<cFrameLog>(cFrameLog::kApplicationLogName));
    GetFrameLog()->SetTarget(cFrameLog::Target::Window);
    zBrowserTopRow top(kFolder, aidChildren, aidNumChildren, true);
    auto made = std::make_unique<zBrowserRow>(myItem, &top, true);
    zBrowserRow& child = *made;
    top.InsertChild(std::move(made), 0);
    child.InsertChild(std::make_unique<zBrowserRow>(myItem, &child, false), 0);
    child.SetSelected(true);
    EXPECT_EQ(top.CheckSubtree(nullptr), 0);
    EXPECT_EQ(GetFrameLog()->GetWindowText().Std(), "");

    // Made for the top row (level 0) and hung one below: a wrong parent and a wrong level.
    const zOID stray = NewLocalItem();
    child.InsertChild(std::make_unique<zBrowserRow>(stray, &top, false), 1);
    const uint16_t topState = top.GetExpansionState(), childState = child.GetExpansionState();
    EXPECT_EQ(top.CheckSubtree(nullptr), 0);
    const std::string log = GetFrameLog()->GetWindowText().Std();
    const std::string where = "row " + stray.FormatHex().Std() + " under " + myItem.FormatHex().Std() + ": ";
    EXPECT_NE(log.find(where + "its parent is " + kFolder.FormatHex().Std() + "\n"), std::string::npos) << log;
    EXPECT_NE(log.find(where + "level 0 under level 0\n"), std::string::npos) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
    EXPECT_EQ(top.GetExpansionState(), topState);
    EXPECT_EQ(child.GetExpansionState(), childState);
    EXPECT_TRUE(child.IsSelected());
    EXPECT_EQ(child.GetChildCount(), 2);
    EXPECT_TRUE(child.IsRowObject());
    SetFrameLog(nullptr);
}

}   // namespace
