#include "platform/index/index_file.h"

#include "tests/fixtures/core/temp_home.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

namespace {

cIndexFile::Key KeyOf(uint32_t theNumber, uint16_t thePart = 0)
{
    return {uint8_t(theNumber >> 24), uint8_t(theNumber >> 16), uint8_t(theNumber >> 8), uint8_t(theNumber), 0, 0, 0, 0,
            uint8_t(thePart), uint8_t(thePart >> 8)};
}

class IndexFileTest : public TempHomeTest {
protected:
    std::filesystem::path Path() const { return myHome / "udata.xxy"; }
    std::filesystem::path StampPath() const { return myHome / "udata.xxy.clean"; }

    // The stamp as if written a minute after the file's last change: what comes after it then
    // falls in a later tick of the file system's clock than the stamp, as it does outside a test.
    void DateStampOn() const
    {
        ASSERT_TRUE(std::filesystem::exists(StampPath()));
        std::filesystem::last_write_time(StampPath(), std::filesystem::file_time_type::clock::now() + std::chrono::minutes(1));
    }

    // theCount bytes from theOffset of every page after the two meta pages become theByte.
    void OverwriteEveryPage(size_t theOffset, size_t theCount, char theByte) const
    {
        const auto size = std::filesystem::file_size(Path());
        std::fstream out(Path(), std::ios::in | std::ios::out | std::ios::binary);
        const std::vector<char> bytes(theCount, theByte);
        for (size_t page = 2 * 4096; page + 4096 <= size; page += 4096) {
            out.seekp(std::streamoff(page + theOffset));
            out.write(bytes.data(), std::streamsize(bytes.size()));
        }
    }

    // The first place of theKey in the file gets theOther; with theIsSwap, the first place of
    // theOther gets theKey too.
    void SwapInFile(const cIndexFile::Key& theKey, const cIndexFile::Key& theOther, bool theIsSwap = true) const
    {
        std::vector<uint8_t> bytes(std::filesystem::file_size(Path()));
        std::ifstream(Path(), std::ios::binary).read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
        const auto at = [&](const cIndexFile::Key& k) {
            return std::search(bytes.begin(), bytes.end(), k.begin(), k.end()) - bytes.begin();
        };
        const auto keyAt = at(theKey), otherAt = at(theOther);
        ASSERT_LT(size_t(keyAt), bytes.size());
        ASSERT_LT(size_t(otherAt), bytes.size());
        std::copy(theOther.begin(), theOther.end(), bytes.begin() + keyAt);
        if (theIsSwap)
            std::copy(theKey.begin(), theKey.end(), bytes.begin() + otherAt);
        std::ofstream(Path(), std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    void MakeFileWith(uint32_t theCount)
    {
        cIndexFile file;
        ASSERT_EQ(file.Create(Path()), cIndexFile::Success);
        for (uint32_t i = 0; i < theCount; ++i)
            ASSERT_EQ(file.Add(KeyOf(i), i * 7), cIndexFile::Success);
        ASSERT_EQ(file.Close(), cIndexFile::Success);
    }
};

TEST_F(IndexFileTest, OpenOfAMissingFileIsCannotOpen)
{
    cIndexFile file;
    EXPECT_EQ(file.Open(Path()), cIndexFile::CannotOpen);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(std::filesystem::exists(Path()));
}

TEST_F(IndexFileTest, KeysAreUniqueAndFoundExactly)
{
    cIndexFile file;
    ASSERT_EQ(file.Create(Path()), cIndexFile::Success);
    EXPECT_EQ(file.Add(KeyOf(1), 0x01000074), cIndexFile::Success);
    EXPECT_EQ(file.Add(KeyOf(1), 5), cIndexFile::KeyExists);
    uint32_t value = 0;
    EXPECT_EQ(file.Find(KeyOf(1), &value), cIndexFile::Success);
    EXPECT_EQ(value, 0x01000074u);   // the first value stays
    EXPECT_EQ(file.Find(KeyOf(1, 1), &value), cIndexFile::NoSuchKey);
    EXPECT_EQ(file.Delete(KeyOf(1), &value), cIndexFile::Success);
    EXPECT_EQ(value, 0x01000074u);
    EXPECT_EQ(file.Delete(KeyOf(1), &value), cIndexFile::NoSuchKey);
    EXPECT_EQ(file.GetCount(), 0u);
}

TEST_F(IndexFileTest, WalkMeetsEveryKeyOnceInByteOrder)
{
    cIndexFile file;
    ASSERT_EQ(file.Create(Path()), cIndexFile::Success);
    cIndexFile::Key key;
    EXPECT_EQ(file.First(&key, nullptr), cIndexFile::NoSuchKey);
    for (uint32_t n : {300u, 2u, 0x80000000u, 1u})
        ASSERT_EQ(file.Add(KeyOf(n), n), cIndexFile::Success);
    std::vector<uint32_t> seen;
    uint32_t value = 0;
    for (auto status = file.First(&key, &value); status == cIndexFile::Success; status = file.Next(&key, &value))
        seen.push_back(value);
    EXPECT_EQ(seen, (std::vector<uint32_t>{1, 2, 300, 0x80000000u}));
    EXPECT_EQ(file.Next(&key, &value), cIndexFile::NoSuchKey);   // past the end
    EXPECT_EQ(file.Next(&(key = KeyOf(77)), &value), cIndexFile::NoSuchKey);   // from an absent key
}

TEST_F(IndexFileTest, KeysSurviveCloseAndReopen)
{
    MakeFileWith(2000);
    cIndexFile file;
    ASSERT_EQ(file.Open(Path()), cIndexFile::Success);
    EXPECT_EQ(file.GetCount(), 2000u);
    uint32_t value = 0;
    EXPECT_EQ(file.Find(KeyOf(1999), &value), cIndexFile::Success);
    EXPECT_EQ(value, 1999u * 7);
}

TEST_F(IndexFileTest, AFileWithDeletionsAndChangesReopensWhole)
{
    // Deletions and changes leave free pages behind; the page check must take them as LMDB wrote them.
    MakeFileWith(3000);
    {
        cIndexFile file;
        ASSERT_EQ(file.Open(Path()), cIndexFile::Success);
        for (uint32_t i = 0; i < 3000; i += 2)
            ASSERT_EQ(file.Delete(KeyOf(i), nullptr), cIndexFile::Success);
        for (uint32_t i = 1; i < 3000; i += 6)
            ASSERT_EQ(file.Replace(KeyOf(i), i, nullptr), cIndexFile::Success);
        ASSERT_EQ(file.Close(), cIndexFile::Success);
    }
    cIndexFile file;
    ASSERT_EQ(file.Open(Path()), cIndexFile::Success);
    EXPECT_EQ(file.GetCount(), 1500u);
    uint32_t value = 0;
    EXPECT_EQ(file.Find(KeyOf(7), &value), cIndexFile::Success);
    EXPECT_EQ(value, 7u);
}

TEST_F(IndexFileTest, DamagedFilesAreCorruptAtOpen)
{
    MakeFileWith(3000);
    const auto size = std::filesystem::file_size(Path());
    struct Damage {
        const char* name;
        std::function<void()> apply;
    };
    const std::vector<Damage> damages = {
        {"empty", [&] { std::filesystem::resize_file(Path(), 0); }},
        {"cut to one page", [&] { std::filesystem::resize_file(Path(), 4096); }},
        {"cut short by a page", [&] { std::filesystem::resize_file(Path(), size - 4096); }},
        {"meta pages overwritten", [&] {
             std::fstream out(Path(), std::ios::in | std::ios::out | std::ios::binary);
             std::vector<char> junk(8192, '\x5A');
             out.write(junk.data(), junk.size());
         }},
        // LMDB trusts its pages: these would make it read outside a page or the file.
        {"node offsets and sizes overwritten", [&] { OverwriteEveryPage(2048, 2048, '\xEE'); }},
        {"page numbers overwritten", [&] { OverwriteEveryPage(0, 8, '\x77'); }},
        // LMDB does not check the order of the keys it reads: a walk would go round in circles.
        {"two keys swapped in their page", [&] { SwapInFile(KeyOf(1500), KeyOf(1501)); }},
        {"a key written over by the one before", [&] { SwapInFile(KeyOf(1501), KeyOf(1500), false); }},
        {"not an index file", [&] {
             std::ofstream out(Path(), std::ios::binary | std::ios::trunc);
             std::vector<char> text(20000, 'x');
             out.write(text.data(), text.size());
         }},
    };
    // Each file was closed cleanly before the damage: its stamp must not stand in for the check,
    // whether the damage comes in the same tick of the file system's clock or a later one.
    for (const bool isLater : {false, true}) {
        for (const auto& damage : damages) {
            SCOPED_TRACE(std::string(damage.name) + (isLater ? ", in a later tick" : ", in the tick of the close"));
            MakeFileWith(3000);
            if (isLater)
                DateStampOn();
            damage.apply();
            EXPECT_EQ(cIndexFile::Check(Path()), cIndexFile::Corrupt);
            cIndexFile file;
            EXPECT_EQ(file.Open(Path()), cIndexFile::Corrupt);
            EXPECT_FALSE(file.IsOpen());
        }
    }
}

TEST_F(IndexFileTest, OnlyACleanCloseLeavesAStampAndAnOpenTakesItAway)
{
    MakeFileWith(500);
    EXPECT_TRUE(std::filesystem::exists(StampPath()));
    DateStampOn();
    {
        cIndexFile file;
        ASSERT_EQ(file.Open(Path()), cIndexFile::Success);
        EXPECT_EQ(file.GetCount(), 500u);
        // While the file is open, a process that dies leaves no stamp behind.
        EXPECT_FALSE(std::filesystem::exists(StampPath()));
        ASSERT_EQ(file.Add(KeyOf(9999), 1), cIndexFile::Success);
        ASSERT_EQ(file.Close(), cIndexFile::Success);
        EXPECT_TRUE(std::filesystem::exists(StampPath()));
    }
    {
        cIndexFile file;
        ASSERT_EQ(file.Open(Path()), cIndexFile::Success);
        ASSERT_EQ(file.Add(KeyOf(10000), 2), cIndexFile::Success);
        // Ended without Close, as by a crash.
    }
    EXPECT_FALSE(std::filesystem::exists(StampPath()));
    cIndexFile file;
    ASSERT_EQ(file.Open(Path()), cIndexFile::Success);
    EXPECT_EQ(file.GetCount(), 502u);
}

TEST_F(IndexFileTest, ACheckLeavesAStampedFileAsItWasAndStampsOneItCheckedInFull)
{
    EXPECT_EQ(cIndexFile::Check(Path()), cIndexFile::CannotOpen);
    MakeFileWith(500);
    DateStampOn();
    const auto fileTime = std::filesystem::last_write_time(Path());
    const auto stampTime = std::filesystem::last_write_time(StampPath());
    ASSERT_EQ(cIndexFile::Check(Path()), cIndexFile::Success);
    EXPECT_EQ(std::filesystem::last_write_time(Path()), fileTime);
    EXPECT_EQ(std::filesystem::last_write_time(StampPath()), stampTime);

    // As after a crash: no stamp, so the check reads the whole file and then stamps it.
    std::filesystem::remove(StampPath());
    ASSERT_EQ(cIndexFile::Check(Path()), cIndexFile::Success);
    EXPECT_TRUE(std::filesystem::exists(StampPath()));
    EXPECT_EQ(std::filesystem::last_write_time(Path()), fileTime);
    cIndexFile file;
    ASSERT_EQ(file.Open(Path()), cIndexFile::Success);
    EXPECT_EQ(file.GetCount(), 500u);
}

TEST_F(IndexFileTest, AStampKeptFromBeforeTheFileWasWrittenAgainIsNotTrusted)
{
    // A process died after changing the file, and the stamp of the close before was put back.
    MakeFileWith(3000);
    DateStampOn();
    const std::filesystem::path kept = myHome / "kept.clean";
    std::filesystem::copy_file(StampPath(), kept);
    {
        cIndexFile file;
        ASSERT_EQ(file.Open(Path()), cIndexFile::Success);
        ASSERT_EQ(file.Add(KeyOf(5000), 1), cIndexFile::Success);
    }
    OverwriteEveryPage(2048, 2048, '\xEE');
    std::filesystem::copy_file(kept, StampPath(), std::filesystem::copy_options::overwrite_existing);
    DateStampOn();
    cIndexFile file;
    EXPECT_EQ(file.Open(Path()), cIndexFile::Corrupt);
}

TEST_F(IndexFileTest, CreateReplacesADamagedFile)
{
    MakeFileWith(10);
    std::filesystem::resize_file(Path(), 100);
    cIndexFile file;
    ASSERT_EQ(file.Create(Path()), cIndexFile::Success);
    EXPECT_EQ(file.GetCount(), 0u);
    ASSERT_EQ(file.Close(), cIndexFile::Success);
    EXPECT_EQ(file.Open(Path()), cIndexFile::Success);
}

TEST_F(IndexFileTest, CallsOnAClosedFileAnswerNotOpen)
{
    cIndexFile file;
    uint32_t value;
    cIndexFile::Key key{};
    EXPECT_EQ(file.Add(key, 1), cIndexFile::NotOpen);
    EXPECT_EQ(file.Find(key, &value), cIndexFile::NotOpen);
    EXPECT_EQ(file.First(&key, &value), cIndexFile::NotOpen);
    EXPECT_EQ(file.Close(), cIndexFile::Success);
}

} // namespace

namespace {

TEST_F(IndexFileTest, ReplaceSetsOrAddsInOneChange)
{
    cIndexFile file;
    ASSERT_EQ(file.Create(Path()), cIndexFile::Success);
    uint32_t old = 99;
    EXPECT_EQ(file.Replace(KeyOf(5), 10, &old), cIndexFile::Success);
    EXPECT_EQ(old, 0u);
    EXPECT_EQ(file.Replace(KeyOf(5), 11, &old), cIndexFile::Success);
    EXPECT_EQ(old, 10u);
    uint32_t value = 0;
    EXPECT_EQ(file.Find(KeyOf(5), &value), cIndexFile::Success);
    EXPECT_EQ(value, 11u);
    EXPECT_EQ(file.GetCount(), 1u);
}

} // namespace
