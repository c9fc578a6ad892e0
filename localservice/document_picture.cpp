#include "localservice/document_picture.h"

#include "documents/document.h"
#include "documents/document_secondary.h"
#include "documents/metafile_element.h"
#include "items/item_locker.h"
#include "localservice/item_pods.h"
#include "store/text_stream.h"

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
        // An attached element's editable content is a text stream of the body.
        auto* stream = dynamic_cast<zTextStream*>(picture->GetContentStream());
        uint32_t count = uint32_t(theBytes.size());
        isWritten = stream && stream->WriteAt(theBytes.data(), count, 0) && count == theBytes.size()
                    && document->Commit() == 1;
    }
    if (body)
        document->CloseSecondary();
    document->ClearBusy();
    lsItemPods::NormalizeHeldFlags(theDocument);
    return isWritten;
}
