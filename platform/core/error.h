#pragma once
// The error base of both exception families: the library errors (files, clipboard, memory,
// resources) derive from it here, and the program's family (xKesGeneral) derives from it in frame.

#include "platform/core/object.h"

#include <exception>
#include <string>

class cError : public cObject, public std::exception {
    OV_CLASS(cError, cObject)

    // Which library raised it: the run loop maps library errors to message codes by class.
    enum LibraryErrorType : uint16_t { Utility = 1, ClassLibrary = 2, Framing = 3 };

    explicit cError(std::string theDetail = {}) : myDetail(std::move(theDetail)) {}

    virtual uint16_t GetLibraryErrorType() const { return Utility; }
    const std::string& GetDetail() const { return myDetail; }
    const char* what() const noexcept override { return myDetail.empty() ? GetClassName() : myDetail.c_str(); }

private:
    std::string myDetail;
};
