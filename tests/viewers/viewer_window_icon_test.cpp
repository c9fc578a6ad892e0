// The icon of viewer windows: every window shows the program's icon 100, the same one, which is
// also what a drag of the window shows.
#include "viewers/viewer_window.h"

#include "platform/ui/icon.h"
#include "tests/viewers/item_window_fixture.h"

#include <gtest/gtest.h>

namespace {

using ViewerWindowIconTest = ItemWindowTest;

TEST_F(ViewerWindowIconTest, EveryViewerWindowShowsTheOneProgramIcon)
{
    const zOID first = StoreDesignAndItem(WindowDesign(), "First");
    const zOID second = StoreItem("Second");
    zViewerWindow* one = WindowOf(OpenWindow(first));
    zViewerWindow* two = WindowOf(OpenWindow(second));
    ASSERT_NE(one->GetIcon(), nullptr);
    EXPECT_EQ(one->GetIcon()->GetResourceId(), zViewerWindow::kIconResource);
    EXPECT_EQ(two->GetIcon(), one->GetIcon());
    EXPECT_EQ(one->GetDragIcon(), one->GetIcon());
    EXPECT_GT(one->GetIcon()->GetWidth(), 0);
    // Minimised, the window keeps showing it.
    one->Minimize();
    ASSERT_TRUE(one->IsIconic());
    EXPECT_EQ(one->GetIcon(), two->GetIcon());
}

}   // namespace
