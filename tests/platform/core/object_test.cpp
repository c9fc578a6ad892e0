/*
 * Checks the class records that OV_CLASS gives a small chain, cDerived to cBase to cObject, and
 * the default comparison of cObject, where an object equals only itself.
 */
#include "platform/core/object.h"

#include <gtest/gtest.h>

namespace {

class cBase : public cObject {
    OV_CLASS(cBase, cObject)
};

class cDerived : public cBase {
    OV_CLASS(cDerived, cBase)
};

TEST(Object, ClassRecordsAnswerNamesAndKinds)
{
    cDerived d;
    const cObject& o = d;
    EXPECT_STREQ(o.GetClassName(), "cDerived");
    EXPECT_STREQ(cBase::ClassName(), "cBase");
    EXPECT_TRUE(o.IsKindOf(cBase::ClassRecord()));
    EXPECT_TRUE(o.IsKindOf(cObject::ClassRecord()));
    EXPECT_TRUE(o.IsKindOf("cBase"));
    EXPECT_FALSE(cBase().IsKindOf(cDerived::ClassRecord()));
    EXPECT_TRUE(ISKINDOF(cBase, &o));
    EXPECT_EQ(cDerived::ClassRecord()->GetBase(), cBase::ClassRecord());
}

TEST(Object, RootEqualityIsIdentity)
{
    cBase a, b;
    EXPECT_TRUE(a.IsEqual(a));
    EXPECT_FALSE(a.IsEqual(b));
    EXPECT_EQ(a.Compare(a), 0);
    // The order of two distinct objects is not fixed here, only that swapping them flips the sign.
    EXPECT_EQ(a.Compare(b), -b.Compare(a));
}

} // namespace
