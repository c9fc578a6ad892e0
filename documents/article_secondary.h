#pragma once
// zArticleSecondary: an article's body, a document body with the copyright (class id 7).
//
// Stored form after the body's: copyright (string).

#include "documents/document_secondary.h"

#include <string_view>

class zArticleSecondary : public zDocumentSecondary {
    OV_CLASS(zArticleSecondary, zDocumentSecondary)

    static constexpr uint16_t kClassID = 7;

    explicit zArticleSecondary(const zOID& theDocument) : zDocumentSecondary(theDocument) {}
    explicit zArticleSecondary(zDecompressor& theSource);

    static zOID CreateNew(const zOID& theDocument);

    uint16_t GetClassID() const override { return kClassID; }
    void Linearize(zLinearizer& theLinearizer) override;
    bool IsValid() const override { return true; }

    void SetCopyright(std::string_view theText);
    const cDynString* GetCopyright() const { return &myCopyright; }

private:
    cDynString myCopyright;
};
