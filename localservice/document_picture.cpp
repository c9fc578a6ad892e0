/*
 * Makes a single metafile element the root of the document's body and fills it with the bytes,
 * under the item lock and busy mark, by way of the same element writer the text bodies use.
 */
#include "localservice/document_picture.h"

#include "documents/document.h"
#include "documents/document_secondary.h"
#include "documents/metafile_element.h"
#include "items/item_locker.h"
#include "localservice/document_text.h"
#include "localservice/item_pods.h"

bool lsWriteDocumentPicture(const zOID& theDocument, const std::vector<uint8_t>& theBytes)
{
    zItemLocker locker(theDocument);
    auto* document = locker.GetPtrAs<zDocument>();
    if (!document)
        return false;
    document->SetBusy();
    zDocumentSecondary* body = document->OpenSecondary();
    bool isWritten = false;
    if (body && body->LoadElements()) {
        auto* picture = zElement::CreateIn<zMetafileElement>(*body, 1);
        body->SetRootElement(picture->GetElementID());
        const std::string_view bytes(reinterpret_cast<const char*>(theBytes.data()), theBytes.size());
        // The commit runs only after the bytes went in whole; either one failing leaves the result
        // false.
        isWritten = lsWriteElementContent(*picture, bytes) && document->Commit() == 1;
    }
    if (body)
        document->CloseSecondary();
    document->ClearBusy();
    lsItemPods::NormalizeHeldFlags(theDocument);
    return isWritten;
}
