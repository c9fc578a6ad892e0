/*
 * Checks the conversion between small design numbers and full object ids. A number is stored low
 * byte first in the first bytes of the id, and the last two bytes hold the catalog 4105, which is
 * 0x1009. Reading back takes just the low 16 bits, so 70000 comes back as 70000 - 65536 = 4464.
 */
#include "bookdesign/book_design_id.h"

#include "platform/core/dyn_string.h"

#include <gtest/gtest.h>

TEST(BookDesignID, DesignThirtyHasTheBookDesignCatalogInItsLastBytes)
{
    const zOID id = zBookDesignID(int16_t(30)).GetzOID();
    const uint8_t expected[8] = {0x1E, 0, 0, 0, 0, 0, 0x09, 0x10};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(id.GetByte(i), expected[i]) << i;
}

TEST(BookDesignID, NumbersAndIdsTurnIntoEachOther)
{
    EXPECT_TRUE(zBookDesignID(int32_t(0)).GetzOID().IsNull());
    EXPECT_EQ(zBookDesignID(zOID()).getIDInto16Bits(), 0);
    // Only bytes 0-1 of the id count.
    EXPECT_EQ(zBookDesignID(zOID(70000u, uint16_t(4105))).getIDInto16Bits(), 4464);
    EXPECT_EQ(zBookDesignID(int16_t(-1)).getIDInto16Bits(), -1);
    // The sign follows the type given to the constructor: the same 16 bits read -1 from int16_t
    // and 65535 from uint16_t.
    EXPECT_EQ(zBookDesignID(uint16_t(65535)).getIDInto16Bits(), 65535);
    EXPECT_TRUE(zBookDesignID(int32_t(5)).Equals(5));
    // Equals looks beyond the low 16 bits, which are 5 here too.
    EXPECT_FALSE(zBookDesignID(int32_t(0x10005)).Equals(5));
    EXPECT_EQ(zBookDesignID(zBookDesignID(int32_t(12)).GetzOID()), zBookDesignID(int32_t(12)));
}

TEST(BookDesignID, TheBuiltInDesignsHaveTheirIdsFrom3To35)
{
    EXPECT_EQ(GetBuiltInDesignzOID(3), zBookDesignID(int32_t(3)).GetzOID());
    EXPECT_EQ(GetBuiltInDesignzOID(35), zBookDesignID(int32_t(35)).GetzOID());
    EXPECT_TRUE(GetBuiltInDesignzOID(2).IsNull());
    EXPECT_TRUE(GetBuiltInDesignzOID(36).IsNull());
    cDynString text;
    zBookDesignID(int32_t(-7)).AsText(text);
    EXPECT_EQ(text, "-7");
}
