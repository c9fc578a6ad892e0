#pragma once
// Property lookups that do not start at a viewer's own element: a key of any element, also one
// whose viewer does not exist yet, and the named styles of an item viewer's designs; and the
// warning for a book-design failure that such a lookup treats as non-fatal.

#include "bookdesign/bd_key.h"
#include "bookdesign/bd_key_value.h"
#include "bookdesign/book_design_id.h"

#include <cstdint>

class xBDGeneral;
class zBDElem;
class zVWView;

// The key-value of theViewer's element, else of its style; null for a viewer without an element.
const zBDKeyValue* FindKeyValueInElementOrStyle(const zVWView& theViewer, zBDKey theKey);
// The key-value of the named style theStyleNumber of theViewer's item viewer's design, else of
// its section design; null when neither has the style or the key.
const zBDKeyValue* FindKeyValueInNamedStyle(zVWView& theViewer, zBDKey theKey, uint32_t theStyleNumber);
// theElement's key, else that of the style it names (in theDesign, else in theViewer's item
// viewer's designs), resolved without a property context; else, with a viewer, its inherited
// lookup. A book-design failure while converting is reported as non-fatal and answers 0.
int ResolveBDElemProperty(const zBDElem& theElement, zBDKey theKey, zBDValue& theValue, zVWView* theViewer,
                          const zBookDesignID* theDesign);
// Shows "Warning!" for theException once: its report word marks it.
void ReportNonFatalBDException(xBDGeneral& theException);
