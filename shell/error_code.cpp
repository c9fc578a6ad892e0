/*
 * Turns a caught library error into the number of the message to show for it. The table pairs
 * class records with codes, and the lookup walks it from the top and takes the first row whose
 * class the error is or descends from. The order of the rows is therefore part of the mapping, not
 * just its layout.
 */
#include "shell/error_code.h"

#include "platform/core/file_errors.h"
#include "platform/core/library_errors.h"

#include <array>

namespace {

// One class and its code. Codes need not be unique: the seven clipboard rows at 13034 and the
// three end-or-start-of-file rows at 13038 share theirs, so a code does not lead back to one
// class.
struct cErrorRow {
    const cClassRecord* myClass;
    uint16_t myCode;
};

template <class Error>
constexpr cErrorRow Row(uint16_t theCode)
{
    return {Error::ClassRecord(), theCode};
}

// Subclasses before their group's base, since a base matches all of its subclasses. The group
// bases that the mapping does not name (clipboard, resource, file) fall to the class library's base.
const std::array<cErrorRow, 67>& Rows()
{
    // Built on the first call and kept. The size must follow the rows: one row too many does not
    // compile, but one too few leaves a last entry with a null class record, which the lookup
    // would pass to IsKindOf.
    static const std::array<cErrorRow, 67> theRows = {{
        Row<xNotImplemented>(13258),
        Row<xInvalidWindowOperation>(13054),
        Row<xCantCloseClipboard>(13034),
        Row<xCantGetClipboardData>(13034),
        Row<xCantOpenClipboard>(13034),
        Row<xCantPutClipboardData>(13034),
        Row<xUnknownClipboard>(13034),
        Row<xCantGetClipboardFormatName>(13034),
        Row<xCantChangeClipboardViewer>(13034),
        Row<xCantDenyOthersAccessBecauseOfExistingAccess>(13055),
        Row<xCantOpenLockedFileForWriting>(13056),
        Row<xFileAlreadyOpenForWriting>(13057),
        Row<xUserDoesNotHaveAccessPrivilege>(13058),
        Row<xFileAccessError>(13035),
        Row<xBadAccessMode>(13059),
        Row<xBadFileName>(13060),
        Row<xBadFileSpecification>(13061),
        Row<xBadPosition>(13062),
        Row<xFileArgumentError>(13036),
        Row<xDiskFull>(13037),
        Row<xAttemptToPositionAfterEndOfFile>(13038),
        Row<xAttemptToPositionBeforeStartOfFile>(13038),
        Row<xAttemptToReadAfterEndOfFile>(13038),
        Row<xCantCloseAlreadyClosedFile>(13063),
        Row<xCantReadClosedFile>(13064),
        Row<xCantResizeClosedFile>(13065),
        Row<xClosedFileError>(13039),
        Row<xFileNotOpenForWriting>(13040),
        Row<xIOFailed>(13041),
        Row<xFileLocked>(13066),
        Row<xHardwareLocked>(13067),
        Row<xVolumeLocked>(13068),
        Row<xFileLockError>(13042),
        Row<xNoDefaultVolume>(13043),
        Row<xDirectoryNotFound>(13069),
        Row<xFileNotFound>(13070),
        Row<xVolumeNotFound>(13071),
        Row<xFileNotFoundError>(13044),
        Row<xTooManyFilesOpen>(13045),
        Row<xUnknownFile>(13046),
        Row<xCantCreateWindow>(13073),
        Row<xCantCreateControl>(13074),
        Row<xCantCreateMenu>(13075),
        Row<xMenuItemNotFound>(13076),
        Row<xCantLoadWindowTemplate>(13077),
        Row<xModalLoopError>(13078),
        Row<xCantSetTimer>(13080),
        Row<xCantRegisterClipboardFormat>(13084),
        Row<xDialogError>(13047),
        Row<xCantPostMessage>(13085),
        Row<xWindowError>(13048),
        Row<xProgramLinkError>(13086),
        Row<xResourceMemoryExhausted>(13087),
        Row<xMemoryExhausted>(13053),
        Row<xCantCreatePen>(13092),
        Row<xCantCreateBrush>(13093),
        Row<xCantCreateFont>(13094),
        Row<xCantCreateBitmap>(13095),
        Row<xCantCreateRegion>(13096),
        Row<xCantSelectObject>(13097),
        Row<xCantGetDeviceContext>(13098),
        Row<xDrawingError>(13050),
        Row<xResourceCannotLock>(13099),
        Row<xResourceNotFound>(13100),
        Row<xResourceNotLoaded>(13101),
        Row<xClassLibraryError>(13259),
        Row<xUtilityError>(13052),
    }};
    return theRows;
}

}   // namespace

uint16_t ErrorCodeFromException(const cApplication*, const cError& theError)
{
    // An xFileNotFound stops at its own row with 13070; a file-not-found error without a row of
    // its own goes on to xFileNotFoundError and gets 13044. With those two rows swapped, both
    // would get 13044.
    for (const cErrorRow& theRow : Rows())
        if (theError.IsKindOf(theRow.myClass))
            return theRow.myCode;
    // Reached by an error that descends from neither of the two library bases at the table's end
    // nor from any class above them.
    return 13257;
}
