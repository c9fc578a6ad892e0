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

// Window-system errors. xWindowError is their base and xDialogError the base of the dialog errors;
// each class stands for one row of the run loop's mapping.
class xWindowError : public xClassLibraryError {
    OV_CLASS(xWindowError, xClassLibraryError)
    using xClassLibraryError::xClassLibraryError;
};

// An operation asked of a window in a state that does not allow it.
class xInvalidWindowOperation : public xClassLibraryError {
    OV_CLASS(xInvalidWindowOperation, xClassLibraryError)
    using xClassLibraryError::xClassLibraryError;
};

class xDialogError : public xWindowError {
    OV_CLASS(xDialogError, xWindowError)
    using xWindowError::xWindowError;
};

// A window could not be made.
class xCantCreateWindow : public xWindowError {
    OV_CLASS(xCantCreateWindow, xWindowError)
    using xWindowError::xWindowError;
};

// A control of a window template could not be made.
class xCantCreateControl : public xWindowError {
    OV_CLASS(xCantCreateControl, xWindowError)
    using xWindowError::xWindowError;
};

// A menu could not be made from its template.
class xCantCreateMenu : public xWindowError {
    OV_CLASS(xCantCreateMenu, xWindowError)
    using xWindowError::xWindowError;
};

// No menu item has the command or position asked for.
class xMenuItemNotFound : public xWindowError {
    OV_CLASS(xMenuItemNotFound, xWindowError)
    using xWindowError::xWindowError;
};

// A window template could not be read.
class xCantLoadWindowTemplate : public xDialogError {
    OV_CLASS(xCantLoadWindowTemplate, xDialogError)
    using xDialogError::xDialogError;
};

// A modal loop could not be entered or left.
class xModalLoopError : public xDialogError {
    OV_CLASS(xModalLoopError, xDialogError)
    using xDialogError::xDialogError;
};

// A timer could not be started.
class xCantSetTimer : public xWindowError {
    OV_CLASS(xCantSetTimer, xWindowError)
    using xWindowError::xWindowError;
};

// A clipboard format could not be registered by name.
class xCantRegisterClipboardFormat : public xWindowError {
    OV_CLASS(xCantRegisterClipboardFormat, xWindowError)
    using xWindowError::xWindowError;
};

// A message could not be posted to a window.
class xCantPostMessage : public xWindowError {
    OV_CLASS(xCantPostMessage, xWindowError)
    using xWindowError::xWindowError;
};

// A message to or from another program could not be passed on.
class xProgramLinkError : public xClassLibraryError {
    OV_CLASS(xProgramLinkError, xClassLibraryError)
    using xClassLibraryError::xClassLibraryError;
};

// Drawing errors; xDrawingError is their base.
class xDrawingError : public xClassLibraryError {
    OV_CLASS(xDrawingError, xClassLibraryError)
    using xClassLibraryError::xClassLibraryError;
};

// A pen could not be made.
class xCantCreatePen : public xDrawingError {
    OV_CLASS(xCantCreatePen, xDrawingError)
    using xDrawingError::xDrawingError;
};

// A brush could not be made.
class xCantCreateBrush : public xDrawingError {
    OV_CLASS(xCantCreateBrush, xDrawingError)
    using xDrawingError::xDrawingError;
};

// A font could not be made.
class xCantCreateFont : public xDrawingError {
    OV_CLASS(xCantCreateFont, xDrawingError)
    using xDrawingError::xDrawingError;
};

// A bitmap of the size asked for could not be made.
class xCantCreateBitmap : public xDrawingError {
    OV_CLASS(xCantCreateBitmap, xDrawingError)
    using xDrawingError::xDrawingError;
};

// A region could not be made.
class xCantCreateRegion : public xDrawingError {
    OV_CLASS(xCantCreateRegion, xDrawingError)
    using xDrawingError::xDrawingError;
};

// A drawing object could not be selected into a device context.
class xCantSelectObject : public xDrawingError {
    OV_CLASS(xCantSelectObject, xDrawingError)
    using xDrawingError::xDrawingError;
};

// No device context could be had for a window.
class xCantGetDeviceContext : public xDrawingError {
    OV_CLASS(xCantGetDeviceContext, xDrawingError)
    using xDrawingError::xDrawingError;
};
