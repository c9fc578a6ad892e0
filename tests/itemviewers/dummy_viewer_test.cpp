#include "itemviewers/dummy_viewer.h"

#include "bookdesign/bd_elem.h"
#include "platform/core/rect.h"
#include "viewers/view_init.h"

#include <gtest/gtest.h>

namespace {

// A collection that counts as built, to hang placeholders under.
class Holder : public zVWCollection {
    OV_CLASS(Holder, zVWCollection)
    using zVWCollection::zVWCollection;
};

}   // namespace

TEST(PlaceholderViewers, AreBuiltWhateverTheElementSaysAndTakeNoRoom)
{
    zViewInit::RegisterViewerClasses();
    zBDElem element(381, 2);
    element.AddKeyValue(zBDKey(357), uint32_t(1), false);   // ISVISIBLE
    Holder holder(nullptr, nullptr, nullptr, nullptr, zVWCollection::kViewerType);
    uint16_t index = 0;
    int16_t kind = 0;
    std::unique_ptr<zVWView> dummy = zInspectorRegistry::FindCtor(zVWDummy::kViewerType, kind)(
        &holder, &holder, &element, &index, 381, nullptr);
    ASSERT_TRUE(ISKINDOF(zVWDummy, dummy.get()));
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(dummy->GetViewerType(), 381);
    EXPECT_TRUE(dummy->IsState(zVWView::VW_PANE_CONSTRUCTED_STATE));
    EXPECT_FALSE(dummy->IsState(zVWView::VW_BEING_BUILT_STATE));
    EXPECT_EQ(dummy->GetOwnPane(), nullptr);
    // Asked through the base, as a galley asks its subviewers: a placeholder takes no room,
    // although the pane it would draw in is its enclosure's.
    EXPECT_EQ(dummy->GetBounds(), cRect(0, 0, 0, 0));

    std::unique_ptr<zVWView> column = zInspectorRegistry::FindCtor(zVWColDummy::kViewerType, kind)(
        &holder, &holder, nullptr, &index, 379, nullptr);
    ASSERT_TRUE(ISKINDOF(zVWColDummy, column.get()));
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(static_cast<zVWCollection&>(*column).GetSubviewerCount(), 0);
    EXPECT_EQ(column->GetBounds(), cRect(0, 0, 0, 0));
}
