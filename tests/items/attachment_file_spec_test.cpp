/*
 * Checks an attachment's file spec from its stored bytes up to the place it may be exported to.
 * Most tests start from one sample spec, write it with a linearizer and read it back through a
 * decompressor, in the full store form or the shorter wire form. Others cover the packed date and
 * time, the mapping of DOS attributes, and properties taken from a real file in a temporary home.
 * The last ones check that an export keeps only a usable file name and that lists carry whole
 * specs.
 */
#include "items/attachment_file_spec.h"

#include "platform/core/dos_date_time.h"
#include "platform/core/file_errors.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "tests/fixtures/client/linear_bytes.h"
#include "tests/fixtures/core/temp_home.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Date 0x2A21 and time 0x6000 pack into 0x2A216000, the value the tests expect. The text is no
// constructor argument and has to be set afterwards.
zAttachmentFileSpec Sample()
{
    zAttachmentFileSpec spec("attach/report.txt", cFileSpec::Archive, 0x55667788, uint16_t(0x2A21), uint16_t(0x6000), 4);
    spec.SetText("/home/u/out");
    return spec;
}

TEST(AttachmentFileSpec, StoreFormCarriesEveryField)
{
    const zAttachmentFileSpec spec = Sample();
    zLinearizer out;
    spec.Write(out);
    // Numbers are little-endian and strings carry a 16-bit length: 11 00 is 17 for the path, 0B 00
    // is 11 for the text. Time 0x6000 comes before date 0x2A21 because it is the low half of one
    // 32-bit field. Then follow the pod part 4 and the value 0x55667788.
    EXPECT_EQ(HexOf(out), "11 00 61 74 74 61 63 68 2F 72 65 70 6F 72 74 2E 74 78 74 20 00 00 00 "   // path, flags
                          "00 60 21 2A 04 00 88 77 66 55 0B 00 2F 68 6F 6D 65 2F 75 2F 6F 75 74");
    zDecompressor in(out);
    zAttachmentFileSpec back;
    back.Read(in);
    EXPECT_TRUE(in.IsAtEnd());
    EXPECT_EQ(back.GetFullPath(), "attach/report.txt");
    EXPECT_EQ(back.GetFlags(), uint32_t(cFileSpec::Archive));
    EXPECT_EQ(back.GetDateTime(), 0x2A216000u);
    EXPECT_EQ(back.GetPodPart(), 4u);
    EXPECT_EQ(back.GetValue(), 0x55667788u);
    EXPECT_EQ(back.GetText(), "/home/u/out");
}

TEST(AttachmentFileSpec, WireFormLeavesTheValueAndTextBehind)
{
    zLinearizer out(0, zLinearizer::WireForm);
    Sample().Write(out);
    // Length prefix, path, flags, date with time, and pod part make 29 bytes. The store form adds
    // 4 for the value and 2 + 11 for the text, 46 in all.
    EXPECT_EQ(out.GetLength(), 2u + 17 + 4 + 4 + 2);
    zDecompressor in(out);
    zAttachmentFileSpec back;
    back.Read(in);
    EXPECT_EQ(back.GetDateTime(), 0x2A216000u);
    EXPECT_EQ(back.GetPodPart(), 4u);
    EXPECT_EQ(back.GetValue(), 0u);
    EXPECT_TRUE(back.GetText().IsEmpty());
}

// The date is the high half and the time the low half, so setting one must leave the other:
// 0x11112222 becomes 0x33332222, then 0x33334444.
TEST(AttachmentFileSpec, DateAndTimeAreHalvesOfOneField)
{
    zAttachmentFileSpec spec;
    spec.SetDateTime(0x11112222);
    spec.SetDate(0x3333);
    EXPECT_EQ(spec.GetDateTime(), 0x33332222u);
    spec.SetTime(0x4444);
    EXPECT_EQ(spec.GetDateTime(), 0x33334444u);
    EXPECT_EQ(spec.GetDate(), 0x3333u);
    EXPECT_EQ(spec.GetTime(), 0x4444u);
}

TEST(AttachmentFileSpec, ACopyTakesThePropertiesOfItsSource)
{
    const zAttachmentFileSpec source = Sample();
    // Through this reference the constructor is chosen for a plain cFileSpec, so the copy must
    // find the attachment's own properties behind the base type.
    const cFileSpec& asPlain = source;
    const zAttachmentFileSpec copy(asPlain);
    EXPECT_EQ(copy.GetDateTime(), source.GetDateTime());
    EXPECT_EQ(copy.GetPodPart(), source.GetPodPart());
    EXPECT_EQ(copy.GetValue(), source.GetValue());
    EXPECT_EQ(copy.GetText(), source.GetText());
    EXPECT_EQ(copy.GetFullPath(), source.GetFullPath());
}

TEST(AttachmentFileSpec, DosAttributesMapToTheLibraryBits)
{
    // Only 0x08 changes its place, to 0x4000; thus 0x3F gives 0x37 + 0x4000 = 0x4037. The bits
    // 0xC0 have no counterpart and are dropped, which is why the way back is compared under the
    // mask 0x3F.
    struct Case {
        uint8_t myDos;
        uint32_t myLibrary;
    } cases[] = {{0x01, 0x0001}, {0x02, 0x0002}, {0x04, 0x0004}, {0x08, 0x4000}, {0x10, 0x0010},
                 {0x20, 0x0020}, {0x3F, 0x4037}, {0xC0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.myDos));
        EXPECT_EQ(zAttachmentFileSpec::FromDosAttributes(c.myDos), c.myLibrary);
        EXPECT_EQ(zAttachmentFileSpec::ToDosAttributes(c.myLibrary), c.myDos & 0x3F);
    }
    // The directory mark of the lists is no DOS bit.
    EXPECT_EQ(zAttachmentFileSpec::ToDosAttributes(cFileSpec::DirectoryMark | cFileSpec::MemberMark), 0u);
}

// SetPath replaces the path alone, while SetFlags replaces the whole set of flags, so setting
// MemberMark removes the directory mark.
TEST(AttachmentFileSpec, SetPathKeepsTheListMarks)
{
    zAttachmentFileSpec spec("a/dir", cFileSpec::DirectoryMark, 0, uint32_t(0), 0);
    EXPECT_TRUE(spec.IsDirectory());
    spec.SetPath("b/other");
    EXPECT_EQ(spec.GetFullPath(), "b/other");
    EXPECT_TRUE(spec.IsDirectory());
    spec.SetFlags(cFileSpec::MemberMark);
    EXPECT_FALSE(spec.IsDirectory());
    EXPECT_EQ(spec.GetFullPath(), "b/other");
}

TEST(AttachmentFileSpec, TakesAttributesDateAndTimeFromTheFileSystem)
{
    cTempHome home;
    const auto path = home.WriteFile("Report.TXT", "content");
    // The file clock's epoch is not fixed by the standard, so the time is converted to the system
    // clock before it is cut to whole seconds and packed as a DOS date.
    const auto when = std::filesystem::last_write_time(path);
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::file_clock::to_sys(when).time_since_epoch()).count();
    const cDosDateTime expected = cDosDateTime::FromTime(std::time_t(seconds));

    zAttachmentFileSpec spec(cFileSpec::FromPath(path).GetFullPath().View(), cFileSpec::MemberMark, 0, uint32_t(0), 0);
    ASSERT_TRUE(spec.TakeFileProperties());
    EXPECT_EQ(spec.GetDate(), expected.GetDate());
    EXPECT_EQ(spec.GetTime(), expected.GetTime());
    // The file's attributes are added to the list mark already there and do not replace it.
    EXPECT_EQ(spec.GetFlags(), uint32_t(cFileSpec::MemberMark | cFileSpec::Archive));

    // For a file that does not exist the call returns false and must leave the earlier date and
    // time, 7, and the flags as they were.
    zAttachmentFileSpec missing(cFileSpec::FromPath(home / "gone.txt").GetFullPath().View(), 0, 0, uint32_t(7), 0);
    EXPECT_FALSE(missing.TakeFileProperties());
    EXPECT_EQ(missing.GetDateTime(), 7u);
    EXPECT_EQ(missing.GetFlags(), 0u);
}

// The spec arrives from the service, so its name must not lead the export out of the
// chosen directory.
TEST(AttachmentFileSpec, ExportStaysInTheChosenDirectory)
{
    // The name is what follows the last slash or backslash, joined to the directory held in the
    // text. It is refused when that leaves "..", nothing, or a DOS device name such as nul.
    struct Case {
        const char* myPath;
        const char* myExport;   // null: refused
    } cases[] = {
        {"report.txt", "/home/u/out/report.txt"},
        {"../../etc/passwd", "/home/u/out/passwd"},
        {"C:\\KESTRIN\\MAIL\\note.doc", "/home/u/out/note.doc"},
        {"dir/..", nullptr},
        {"trailing/", nullptr},
        {"nul", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.myPath);
        zAttachmentFileSpec spec(c.myPath, 0, 0, uint32_t(0), 3);
        spec.SetText("/home/u/out");
        if (c.myExport)
            EXPECT_EQ(spec.GetExportSpec().GetFullPath(), c.myExport);
        else
            EXPECT_THROW(spec.GetExportSpec(), xBadFileName);
    }
}

TEST(AttachmentFileSpec, ListsOwnAndLinearizeTheirSpecs)
{
    ListOfzAttachmentFileSpec list;
    list.Append(std::make_unique<zAttachmentFileSpec>(Sample()));
    list.Append(std::make_unique<zAttachmentFileSpec>("x", 0, 1, uint32_t(2), 3));
    zLinearizer out;
    out.WriteObjectList(list);
    zDecompressor in(out);
    ListOfzAttachmentFileSpec back;
    in.ReadObjectList(back);
    ASSERT_EQ(back.GetCount(), 2u);
    EXPECT_EQ(back.Get(0)->GetText(), "/home/u/out");
    EXPECT_EQ(back.Get(1)->GetPodPart(), 3u);
    // Being at the end shows that the reader took exactly the bytes the writer made for both
    // specs.
    EXPECT_TRUE(in.IsAtEnd());
}

} // namespace
