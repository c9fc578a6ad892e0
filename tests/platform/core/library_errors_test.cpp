/*
 * Throws the library's error classes and checks how they are caught and what they answer about
 * themselves. A table pairs a function that throws one class with the name it must report and the
 * class record it must derive from. One loop throws each in turn and catches it as
 * xClassLibraryError, so the questions are put through the base reference. The utility error
 * stands apart and is caught through cError instead.
 */
#include "platform/core/library_errors.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Every class, with the group base a catch of the group must find and the name a dump shows.
struct ErrorCase {
    std::function<void()> raise;
    const char* name;
    const cClassRecord* groupBase;
};

template <class T>
ErrorCase Case(const cClassRecord* theGroupBase)
{
    // T is thrown by its own static type from a default constructor, so a class needs one to join
    // the table.
    return {[] { throw T(); }, T::ClassName(), theGroupBase};
}

TEST(LibraryErrors, EachClassIsCaughtByItsGroupAndAnswersItsLibrary)
{
    const cClassRecord* clipboard = xClipboardError::ClassRecord();
    const cClassRecord* resource = xResourceError::ClassRecord();
    const std::vector<ErrorCase> cases = {
        Case<xNotImplemented>(xClassLibraryError::ClassRecord()),
        Case<xCantCloseClipboard>(clipboard),
        Case<xCantGetClipboardData>(clipboard),
        Case<xCantOpenClipboard>(clipboard),
        Case<xCantPutClipboardData>(clipboard),
        Case<xUnknownClipboard>(clipboard),
        Case<xCantGetClipboardFormatName>(clipboard),
        Case<xCantChangeClipboardViewer>(clipboard),
        Case<xResourceMemoryExhausted>(xMemoryExhausted::ClassRecord()),
        Case<xMemoryExhausted>(xClassLibraryError::ClassRecord()),
        Case<xResourceCannotLock>(resource),
        Case<xResourceNotFound>(resource),
        Case<xResourceNotLoaded>(resource),
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.raise();
        } catch (const xClassLibraryError& error) {
            EXPECT_STREQ(error.GetClassName(), c.name);
            EXPECT_TRUE(error.GetClass()->IsDerivedFrom(c.groupBase));
            EXPECT_EQ(error.GetLibraryErrorType(), cError::ClassLibrary);
            // The two families must stay apart, or a handler for utility errors would also take
            // class library errors.
            EXPECT_FALSE(error.IsKindOf(xUtilityError::ClassRecord()));
        }
    }
    try {
        throw xUtilityError("damaged list");
    } catch (const cError& error) {
        EXPECT_EQ(error.GetLibraryErrorType(), cError::Utility);
        EXPECT_STREQ(error.what(), "damaged list");
    }
}

TEST(LibraryErrors, MemoryExhaustedCarriesTheSizeAskedFor)
{
    xMemoryExhausted error(8192);
    // The size stays readable as a number, so a handler need not parse it out of the text.
    EXPECT_EQ(error.GetRequestedBytes(), 8192u);
    EXPECT_EQ(std::string(error.what()), "out of memory: 8192 bytes asked for");
}

}
