/*
 * Checks that a catalog's numbers start at kFirstRunTimeNumber, rise by one per issue and go on
 * from there after a second Load from the same directory.
 */
#include "localservice/id_counters.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(IdCounters, NumbersRisePerCatalogAndSurviveAReload)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "counters-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so pattern holds the real path only after this call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path root = pattern;
    {
        lsIdCounters counters = lsIdCounters::Load(root);
        EXPECT_EQ(counters.Issue(4101), lsIdCounters::kFirstRunTimeNumber);
        EXPECT_EQ(counters.Issue(4101), lsIdCounters::kFirstRunTimeNumber + 1);
        EXPECT_EQ(counters.Issue(4112), lsIdCounters::kFirstRunTimeNumber);
        // The raised value is itself the next number issued, not the last one used.
        counters.RaiseTo(4110, 20'000'000);
        EXPECT_EQ(counters.Issue(4110), 20'000'000u);
    }
    lsIdCounters reloaded = lsIdCounters::Load(root);
    EXPECT_EQ(reloaded.Issue(4101), lsIdCounters::kFirstRunTimeNumber + 2);
    EXPECT_EQ(reloaded.Issue(4112), lsIdCounters::kFirstRunTimeNumber + 1);
    // The raise was not itself written; a number is durable once it has been issued.
    EXPECT_EQ(reloaded.Issue(4110), 20'000'001u);
    std::filesystem::remove_all(root);
}

} // namespace
