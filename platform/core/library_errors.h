#pragma once
// The library errors other than the file ones: the class library's base, clipboard, memory and
// resource errors, and the utility library's base. The run loop maps them to message codes by
// class, subclasses first, so each group's base is the fall-back for the group.

#include "platform/core/error.h"

#include <cstdint>

// Base of every error the class library raises (files, clipboard, memory, resources, ...): the
// mapping's last class-library row, after every named class.
class xClassLibraryError : public cError {
    OV_CLASS(xClassLibraryError, cError)
    using cError::cError;
    uint16_t GetLibraryErrorType() const override { return ClassLibrary; }
};

// Base of the utility library's own errors: the mapping's last row before "no match".
class xUtilityError : public cError {
    OV_CLASS(xUtilityError, cError)
    using cError::cError;
    uint16_t GetLibraryErrorType() const override { return Utility; }
};

class xNotImplemented : public xClassLibraryError {
    OV_CLASS(xNotImplemented, xClassLibraryError)
    using xClassLibraryError::xClassLibraryError;
};

// Clipboard errors: all map to one code, the base keeps them together.
class xClipboardError : public xClassLibraryError {
    OV_CLASS(xClipboardError, xClassLibraryError)
    using xClassLibraryError::xClassLibraryError;
};

class xCantCloseClipboard : public xClipboardError {
    OV_CLASS(xCantCloseClipboard, xClipboardError)
    using xClipboardError::xClipboardError;
};

class xCantGetClipboardData : public xClipboardError {
    OV_CLASS(xCantGetClipboardData, xClipboardError)
    using xClipboardError::xClipboardError;
};

class xCantOpenClipboard : public xClipboardError {
    OV_CLASS(xCantOpenClipboard, xClipboardError)
    using xClipboardError::xClipboardError;
};

class xCantPutClipboardData : public xClipboardError {
    OV_CLASS(xCantPutClipboardData, xClipboardError)
    using xClipboardError::xClipboardError;
};

class xUnknownClipboard : public xClipboardError {
    OV_CLASS(xUnknownClipboard, xClipboardError)
    using xClipboardError::xClipboardError;
};

class xCantGetClipboardFormatName : public xClipboardError {
    OV_CLASS(xCantGetClipboardFormatName, xClipboardError)
    using xClipboardError::xClipboardError;
};

class xCantChangeClipboardViewer : public xClipboardError {
    OV_CLASS(xCantChangeClipboardViewer, xClipboardError)
    using xClipboardError::xClipboardError;
};

// Memory exhausted: raised with the size asked for, and carries no message code of the program.
// It ends the whole operation and passes to the caller's frame.
class xMemoryExhausted : public xClassLibraryError {
    OV_CLASS(xMemoryExhausted, xClassLibraryError)
    explicit xMemoryExhausted(uint32_t theRequestedBytes = 0, std::string theDetail = {});
    uint32_t GetRequestedBytes() const { return myRequestedBytes; }

private:
    uint32_t myRequestedBytes;
};

// No memory for a resource: a memory error too, so catching xMemoryExhausted catches it.
class xResourceMemoryExhausted : public xMemoryExhausted {
    OV_CLASS(xResourceMemoryExhausted, xMemoryExhausted)
    using xMemoryExhausted::xMemoryExhausted;
};

// Resource errors: the resource named by type and number could not be had.
class xResourceError : public xClassLibraryError {
    OV_CLASS(xResourceError, xClassLibraryError)
    using xClassLibraryError::xClassLibraryError;
};

class xResourceCannotLock : public xResourceError {
    OV_CLASS(xResourceCannotLock, xResourceError)
    using xResourceError::xResourceError;
};

class xResourceNotFound : public xResourceError {
    OV_CLASS(xResourceNotFound, xResourceError)
    using xResourceError::xResourceError;
};

class xResourceNotLoaded : public xResourceError {
    OV_CLASS(xResourceNotLoaded, xResourceError)
    using xResourceError::xResourceError;
};
