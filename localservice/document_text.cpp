#include "localservice/document_text.h"

#include "documents/document.h"
#include "documents/document_secondary.h"
#include "documents/link_element.h"
#include "documents/text_element.h"
#include "items/item_locker.h"
#include "localservice/item_pods.h"
#include "store/text_stream.h"

bool lsWriteDocumentText(const zOID& theDocument, std::string_view theText,
                         const std::vector<std::pair<zOID, std::string>>& theLinks)
{
    zItemLocker locker(theDocument);
    auto* document = locker.GetPtrAs<zDocument>();
    if (!document)
        return false;
    document->SetBusy();
    zDocumentSecondary* body = document->OpenSecondary();
    bool isWritten = false;
    if (body && body->LoadElements()) {
        auto* root = zElement::CreateIn<zTextElement>(*body, 1);
        body->SetRootElement(root->GetElementID());
        for (const auto& [target, text] : theLinks) {
            auto* element = zElement::CreateIn<zLinkElement>(*body);
            element->SetTargetzOID(target);
            element->SetLinkText(text);
        }
        // An attached element's editable content is a text stream of the body.
        auto* stream = dynamic_cast<zTextStream*>(root->GetContentStream());
        uint32_t count = uint32_t(theText.size());
        isWritten = stream && stream->WriteAt(theText.data(), count, 0) && count == theText.size()
                    && document->Commit() == 1;
    }
    if (body)
        document->CloseSecondary();
    document->ClearBusy();
    lsItemPods::NormalizeHeldFlags(theDocument);
    // The record claims the content its pods hold, which is what a client asks for.
    document->SetContentKind(lsItemPods::PresentExtents(theDocument));
    return isWritten;
}
