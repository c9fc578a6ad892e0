#include "shell/error_code.h"

#include "platform/core/file_errors.h"
#include "platform/core/library_errors.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class xSomeAccessError : public xFileAccessError {
    OV_CLASS(xSomeAccessError, xFileAccessError)
    using xFileAccessError::xFileAccessError;
};

class xSomeLibraryError : public xClassLibraryError {
    OV_CLASS(xSomeLibraryError, xClassLibraryError)
    using xClassLibraryError::xClassLibraryError;
};

}   // namespace

TEST(ErrorCodeFromException, SubclassesWinOverTheirGroupsAndBasesCatchTheRest)
{
    struct Case {
        const char* myName;
        std::function<std::unique_ptr<cError>()> myMake;
        uint16_t myCode;
    };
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
        EXPECT_EQ(ErrorCodeFromException(nullptr, *theCase.myMake()), theCase.myCode);
    }
}
