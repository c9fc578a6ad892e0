#include "documents/objects_element.h"

#include "documents/document_secondary.h"

zDecompressor* zObjectsElement::GetChildDecompressor()
{
    zDocumentSecondary* theBody = GetBody();
    return theBody ? theBody->LoadDecompressor(*this) : nullptr;
}

void zObjectsElement::AttachToBody(zDocumentSecondary* theBody)
{
    // Its content is its child list, which the body writes itself: no stream is opened.
    SetBodyPointer(theBody);
}
