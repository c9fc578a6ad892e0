#pragma once
// zArticle: the item class of every published article type (class ids 6 and 8 to 55), a document
// with publication, author, publication date and word count; its body, zArticleSecondary, adds
// the copyright.
//
// Stored form after the document's: publication (string), author (string), publication date
// (32), word count (16).

#include "platform/core/dyn_string.h"
#include "platform/frame/time_stamp.h"
#include "documents/document.h"

#include <cstdint>
#include <string_view>

class zArticle : public zDocument {
    OV_CLASS(zArticle, zDocument)

    static constexpr uint16_t kClassID = 6;
    static constexpr uint16_t kFirstArticleType = 8;
    static constexpr uint16_t kLastArticleType = 55;

    zArticle(uint16_t theItemType, uint16_t theCatalog) : zDocument(theItemType, theCatalog) {}
    explicit zArticle(zDecompressor& theSource);

    // Makes an article (with a new article body when theMakeBody) in the store; its id.
    static zOID CreateNew(bool theMakeBody, uint16_t theItemType, uint16_t theCatalog);
    // Registers the article's attributes after the document's.
    static void RegisterAttributes();
    // Whether a class id is one of the article classes.
    static bool IsArticleClassID(uint16_t theID)
    {
        return theID == kClassID || (theID >= kFirstArticleType && theID <= kLastArticleType);
    }

    uint32_t GetSize() const override { return 144; }
    void Linearize(zLinearizer& theLinearizer) override;
    const cDynString& GetKindName() const override;
    bool IsValid() const override { return true; }

    virtual void SetPublication(std::string_view theText);
    virtual const cDynString* GetPublication() const { return &myPublication; }
    virtual void SetAuthor(std::string_view theText);
    virtual const cDynString* GetAuthor() const { return &myAuthor; }
    virtual void SetPubDate(const cTimeStamp& theDate);
    virtual const cTimeStamp* GetPubDate() const { return &myPubDate; }
    virtual uint16_t GetWordCount() const { return myWordCount; }

private:
    cDynString myPublication;
    cDynString myAuthor;
    cTimeStamp myPubDate;
    uint16_t myWordCount = 0;
};
