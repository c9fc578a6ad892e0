/*
 * Writes a design number as decimal text, replacing theText's old content.
 */
#include "bookdesign/book_design_id.h"

#include "platform/core/string.h"

void zBookDesignID::AsText(cString& theText) const
{
    theText.Format("%ld", myNumber);
}
