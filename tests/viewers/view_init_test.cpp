/*
 * Checks the start and stop cycle of zViewInit. Between Start and Stop the colour table exists and
 * objects handed to the cleanup list are kept; Stop deletes both.
 */
#include "viewers/view_init.h"

#include "itemviewers/color_table.h"
#include "platform/ui/template_item.h"
#include "tests/fixtures/core/counted_object.h"

#include <gtest/gtest.h>

TEST(ViewInit, OwnsTheColourTableAndTheCleanupListFromStartToStop)
{
    cDeletionTally tally;
    {
        zViewInit init(nullptr);
        init.Stop();   // without a Start: nothing to delete
        EXPECT_EQ(zViewInit::GetColorTable(), nullptr);
        // Ownership passes with the call even when the answer is false, so the object is already
        // deleted when the tally is read.
        EXPECT_FALSE(AddToViewerCleanupList(std::make_unique<cCounted>(tally, 1)));
        EXPECT_EQ(tally.DeletionsOf(1), 1) << "outside Start..Stop an object goes at once";

        init.Start();
        EXPECT_NE(zViewInit::GetColorTable(), nullptr);
        EXPECT_TRUE(AddToViewerCleanupList(std::make_unique<cCounted>(tally, 2)));
        EXPECT_TRUE(AddToViewerCleanupList(std::make_unique<cCounted>(tally, 3)));
        EXPECT_EQ(tally.DeletionsOf(2), 0);
        init.Stop();
        EXPECT_EQ(tally.DeletionsOf(2), 1);
        EXPECT_EQ(tally.DeletionsOf(3), 1);
        EXPECT_EQ(zViewInit::GetColorTable(), nullptr);
        // A repeated Stop must find nothing left: the total stays 3, one refused object and two
        // kept ones.
        init.Stop();
    }
    EXPECT_EQ(tally.Total(), 3) << "each object deleted exactly once";
}

TEST(ViewInit, OffersNoControls)
{
    zViewInit init(nullptr);
    EXPECT_EQ(init.CreateControl(cTemplateItem{}, 0), nullptr);
}
