/*
 * Checks that ErrorCodeFromException turns an error object into the right 16-bit code by the
 * object's own class. The errors are made and held as pointers to the base cError, so the result
 * rests on their run-time class, and the first argument is null throughout. One test takes
 * samples, among them two classes declared here that the mapping cannot know, to show that an
 * error without a row falls back to the code of its base. The other goes through the mapping row
 * by row, so that no row can be hidden by a more general one before it.
 */
#include "shell/error_code.h"

#include "platform/core/file_errors.h"
#include "platform/core/library_errors.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// An access error without a row of its own: it has to come out as 13035, the code of
// xFileAccessError.
class xSomeAccessError : public xFileAccessError {
    OV_CLASS(xSomeAccessError, xFileAccessError)
    using xFileAccessError::xFileAccessError;
};

// The same one level higher: with no closer row, xClassLibraryError must catch it with 13259.
class xSomeLibraryError : public xClassLibraryError {
    OV_CLASS(xSomeLibraryError, xClassLibraryError)
    using xClassLibraryError::xClassLibraryError;
};

}   // namespace

TEST(ErrorCodeFromException, SubclassesWinOverTheirGroupsAndBasesCatchTheRest)
{
    struct Case {
        const char* myName;
        // A factory rather than an object, so that each error is made only when its case runs.
        std::function<std::unique_ptr<cError>()> myMake;
        uint16_t myCode;
    };
    // Specific classes stand beside their groups: a bad file name gives 13060, the plain argument
    // error 13036. xResourceError and xFileError have no row and so get the library's 13259, and a
    // bare cError, which no row fits, gets 13257.
    const Case theCases[] = {
        {"not implemented", [] { return std::make_unique<xNotImplemented>(); }, 13258},
        {"clipboard", [] { return std::make_unique<xCantOpenClipboard>(); }, 13034},
        {"sharing", [] { return std::make_unique<xFileAlreadyOpenForWriting>(); }, 13057},
        {"another access kind", [] { return std::make_unique<xSomeAccessError>(); }, 13035},
        {"bad name", [] { return std::make_unique<xBadFileName>(); }, 13060},
        {"argument base", [] { return std::make_unique<xFileArgumentError>(); }, 13036},
        {"read after end", [] { return std::make_unique<xAttemptToReadAfterEndOfFile>(); }, 13038},
        {"closed base", [] { return std::make_unique<xClosedFileError>(); }, 13039},
        {"volume locked", [] { return std::make_unique<xVolumeLocked>(); }, 13068},
        {"file not found", [] { return std::make_unique<xFileNotFound>(); }, 13070},
        {"not-found base", [] { return std::make_unique<xFileNotFoundError>(); }, 13044},
        {"unknown file", [] { return std::make_unique<xUnknownFile>(); }, 13046},
        {"resource memory", [] { return std::make_unique<xResourceMemoryExhausted>(); }, 13087},
        {"memory", [] { return std::make_unique<xMemoryExhausted>(); }, 13053},
        {"resource not loaded", [] { return std::make_unique<xResourceNotLoaded>(); }, 13101},
        {"resource base", [] { return std::make_unique<xResourceError>(); }, 13259},
        {"file base", [] { return std::make_unique<xFileError>(); }, 13259},
        {"another library error", [] { return std::make_unique<xSomeLibraryError>(); }, 13259},
        {"utility", [] { return std::make_unique<xUtilityError>(); }, 13052},
        {"none", [] { return std::make_unique<cError>(); }, 13257},
    };
    for (const Case& theCase : theCases) {
        SCOPED_TRACE(theCase.myName);
        // The error made here lives to the end of the whole expression, long enough for the call
        // that takes it by reference.
        EXPECT_EQ(ErrorCodeFromException(nullptr, *theCase.myMake()), theCase.myCode);
    }
}

TEST(ErrorCodeFromException, EveryRowOfTheMappingCanBeReached)
{
    // One error of each row's class, in the mapping's order, and the row's code.
    struct Row {
        // The row owns its error, which makes it movable but not copyable.
        std::unique_ptr<cError> myError;
        uint16_t myCode;
    };
    std::vector<Row> theRows;
    // Rows are moved in one at a time, because filling the vector from a braced list would have to
    // copy them.
    const auto add = [&](std::unique_ptr<cError> theError, uint16_t theCode) { theRows.push_back({std::move(theError), theCode}); };
    add(std::make_unique<xNotImplemented>(), 13258);
    add(std::make_unique<xInvalidWindowOperation>(), 13054);
    // Seven clipboard errors share the code 13034.
    add(std::make_unique<xCantCloseClipboard>(), 13034);
    add(std::make_unique<xCantGetClipboardData>(), 13034);
    add(std::make_unique<xCantOpenClipboard>(), 13034);
    add(std::make_unique<xCantPutClipboardData>(), 13034);
    add(std::make_unique<xUnknownClipboard>(), 13034);
    add(std::make_unique<xCantGetClipboardFormatName>(), 13034);
    add(std::make_unique<xCantChangeClipboardViewer>(), 13034);
    // Four particular access errors come before xFileAccessError. In a list tried from the top,
    // the base would otherwise take them and 13055 to 13058 could never be returned.
    add(std::make_unique<xCantDenyOthersAccessBecauseOfExistingAccess>(), 13055);
    add(std::make_unique<xCantOpenLockedFileForWriting>(), 13056);
    add(std::make_unique<xFileAlreadyOpenForWriting>(), 13057);
    add(std::make_unique<xUserDoesNotHaveAccessPrivilege>(), 13058);
    add(std::make_unique<xFileAccessError>(), 13035);
    add(std::make_unique<xBadAccessMode>(), 13059);
    add(std::make_unique<xBadFileName>(), 13060);
    add(std::make_unique<xBadFileSpecification>(), 13061);
    add(std::make_unique<xBadPosition>(), 13062);
    add(std::make_unique<xFileArgumentError>(), 13036);
    add(std::make_unique<xDiskFull>(), 13037);
    // The three errors of reading or positioning outside the file share 13038.
    add(std::make_unique<xAttemptToPositionAfterEndOfFile>(), 13038);
    add(std::make_unique<xAttemptToPositionBeforeStartOfFile>(), 13038);
    add(std::make_unique<xAttemptToReadAfterEndOfFile>(), 13038);
    // Three ways of using a closed file, each with its own code, ahead of their base and its
    // 13039.
    add(std::make_unique<xCantCloseAlreadyClosedFile>(), 13063);
    add(std::make_unique<xCantReadClosedFile>(), 13064);
    add(std::make_unique<xCantResizeClosedFile>(), 13065);
    add(std::make_unique<xClosedFileError>(), 13039);
    add(std::make_unique<xFileNotOpenForWriting>(), 13040);
    add(std::make_unique<xIOFailed>(), 13041);
    // Three kinds of lock before the general lock error, 13042.
    add(std::make_unique<xFileLocked>(), 13066);
    add(std::make_unique<xHardwareLocked>(), 13067);
    add(std::make_unique<xVolumeLocked>(), 13068);
    add(std::make_unique<xFileLockError>(), 13042);
    add(std::make_unique<xNoDefaultVolume>(), 13043);
    // Three kinds of missing thing before xFileNotFoundError, 13044.
    add(std::make_unique<xDirectoryNotFound>(), 13069);
    add(std::make_unique<xFileNotFound>(), 13070);
    add(std::make_unique<xVolumeNotFound>(), 13071);
    add(std::make_unique<xFileNotFoundError>(), 13044);
    add(std::make_unique<xTooManyFilesOpen>(), 13045);
    add(std::make_unique<xUnknownFile>(), 13046);
    add(std::make_unique<xCantCreateWindow>(), 13073);
    add(std::make_unique<xCantCreateControl>(), 13074);
    add(std::make_unique<xCantCreateMenu>(), 13075);
    add(std::make_unique<xMenuItemNotFound>(), 13076);
    add(std::make_unique<xCantLoadWindowTemplate>(), 13077);
    add(std::make_unique<xModalLoopError>(), 13078);
    add(std::make_unique<xCantSetTimer>(), 13080);
    add(std::make_unique<xCantRegisterClipboardFormat>(), 13084);
    add(std::make_unique<xDialogError>(), 13047);
    add(std::make_unique<xCantPostMessage>(), 13085);
    add(std::make_unique<xWindowError>(), 13048);
    add(std::make_unique<xProgramLinkError>(), 13086);
    // The resource kind comes first, so it keeps 13087 and does not end as the general 13053.
    add(std::make_unique<xResourceMemoryExhausted>(), 13087);
    add(std::make_unique<xMemoryExhausted>(), 13053);
    // Seven particular drawing errors, then their base with 13050.
    add(std::make_unique<xCantCreatePen>(), 13092);
    add(std::make_unique<xCantCreateBrush>(), 13093);
    add(std::make_unique<xCantCreateFont>(), 13094);
    add(std::make_unique<xCantCreateBitmap>(), 13095);
    add(std::make_unique<xCantCreateRegion>(), 13096);
    add(std::make_unique<xCantSelectObject>(), 13097);
    add(std::make_unique<xCantGetDeviceContext>(), 13098);
    add(std::make_unique<xDrawingError>(), 13050);
    add(std::make_unique<xResourceCannotLock>(), 13099);
    add(std::make_unique<xResourceNotFound>(), 13100);
    add(std::make_unique<xResourceNotLoaded>(), 13101);
    // The catch-all for library errors has to follow the particular ones above. xUtilityError
    // after it still gives 13052, so this row does not take it.
    add(std::make_unique<xClassLibraryError>(), 13259);
    add(std::make_unique<xUtilityError>(), 13052);
    // Guards the list itself: a row added to the mapping needs a line above and a higher count
    // here.
    ASSERT_EQ(theRows.size(), 67u);
    for (size_t i = 0; i < theRows.size(); ++i) {
        // Rows count from 1 in the trace, so a failure at index 0 reads as row 1, followed by the
        // class name.
        SCOPED_TRACE("row " + std::to_string(i + 1) + " " + theRows[i].myError->GetClassName());
        EXPECT_EQ(ErrorCodeFromException(nullptr, *theRows[i].myError), theRows[i].myCode);
    }
}
