/*
 * Checks how RaiseFileError turns a system error number into an exception class, and how those
 * classes are grouped under bases. A table covers the numbers that lead to one fixed class, while
 * ENOENT is tried on a real directory because its class depends on what exists there. The last
 * test checks the grouping on exceptions built directly.
 */
#include "platform/core/file_errors.h"

#include "tests/fixtures/core/temp_home.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

// The class RaiseFileError chose, by name, or "" when it raised none.
std::string RaisedClass(int theErrno, const std::string& thePath)
{
    try {
        // Only xFileError is caught, so an exception of another family would escape and fail the
        // calling test.
        RaiseFileError(theErrno, thePath, "open");
    } catch (const xFileError& e) {
        return e.GetClassName();
    }
    return "";
}

// The error number to raise, the exact class expected, and a base it must belong to.
struct ErrnoCase {
    int myErrno;
    const char* myClass;
    const char* myBase;
};

// ENOENT is left out because its class depends on the path. EPROTO has no class of its own and
// shows the fallback, xUnknownFile.
const ErrnoCase kErrnoCases[] = {
    {ENOTDIR, "xDirectoryNotFound", "xFileNotFoundError"},
    {ENODEV, "xVolumeNotFound", "xFileNotFoundError"},
    {EACCES, "xUserDoesNotHaveAccessPrivilege", "xFileAccessError"},
    {EPERM, "xUserDoesNotHaveAccessPrivilege", "xFileAccessError"},
    {EROFS, "xVolumeLocked", "xFileLockError"},
    {EBUSY, "xHardwareLocked", "xFileLockError"},
    {EAGAIN, "xFileLocked", "xFileLockError"},
    {ENOSPC, "xDiskFull", "xFileError"},
    {EDQUOT, "xDiskFull", "xFileError"},
    {EMFILE, "xTooManyFilesOpen", "xFileError"},
    {ENFILE, "xTooManyFilesOpen", "xFileError"},
    {ENAMETOOLONG, "xBadFileName", "xFileArgumentError"},
    {EISDIR, "xBadFileSpecification", "xFileArgumentError"},
    {EFBIG, "xBadPosition", "xFileArgumentError"},
    {EIO, "xIOFailed", "xFileError"},
    {EPROTO, "xUnknownFile", "xFileError"},
};

TEST(FileErrors, SystemErrorNumbersRaiseTheirClass)
{
    for (const auto& c : kErrnoCases) {
        SCOPED_TRACE(c.myErrno);
        try {
            RaiseFileError(c.myErrno, "/tmp/x", "open");
            // FAIL leaves the test function, so the remaining rows are not tried.
            FAIL() << "nothing raised";
        } catch (const cError& e) {
            EXPECT_STREQ(e.GetClassName(), c.myClass);
            EXPECT_TRUE(e.IsKindOf(c.myBase));
            EXPECT_TRUE(e.IsKindOf(xClassLibraryError::ClassRecord()));
            EXPECT_EQ(e.GetLibraryErrorType(), cError::ClassLibrary);
            // A cast to a reference throws std::bad_cast on a mismatch, so an exception outside
            // xFileError fails here.
            auto& file = dynamic_cast<const xFileError&>(e);
            EXPECT_EQ(file.GetErrno(), c.myErrno);
            EXPECT_EQ(file.GetPath(), "/tmp/x");
            EXPECT_NE(std::string(e.what()).find("cannot open /tmp/x: "), std::string::npos) << e.what();
        }
    }
}

// The error number is the same both times; whether the parent directory exists decides the class.
TEST_F(TempHomeTest, NotFoundTellsAMissingFileFromAMissingDirectory)
{
    EXPECT_EQ(RaisedClass(ENOENT, (myHome / "absent.txt").string()), "xFileNotFound");
    EXPECT_EQ(RaisedClass(ENOENT, (myHome / "absent/file.txt").string()), "xDirectoryNotFound");
}

TEST(FileErrors, EachGroupBaseCatchesItsMembersOnly)
{
    // Each exception is viewed as a cError, so ISKINDOF must go by the object's real class and not
    // by the static type.
    EXPECT_TRUE(ISKINDOF(xFileAccessError, &static_cast<const cError&>(xCantOpenLockedFileForWriting())));
    EXPECT_TRUE(ISKINDOF(xClosedFileError, &static_cast<const cError&>(xCantResizeClosedFile())));
    EXPECT_TRUE(ISKINDOF(xFileArgumentError, &static_cast<const cError&>(xBadPosition())));
    // Positioning after the end of the file is kept apart from xBadPosition, which does count as
    // an argument error.
    EXPECT_FALSE(ISKINDOF(xFileArgumentError, &static_cast<const cError&>(xAttemptToPositionAfterEndOfFile())));
    EXPECT_FALSE(ISKINDOF(xFileAccessError, &static_cast<const cError&>(xFileLocked())));
    EXPECT_TRUE(ISKINDOF(xFileError, &static_cast<const cError&>(xUnknownFile())));
}

} // namespace
