#pragma once
// The scrap converters of elements: a collection of elements (a zOrderedCollection) becomes an
// element block on the clipboard and comes back as a new collection of detached elements.
//
// Element block, little-endian: total bytes of the records that follow (32), record count (32),
// then the records back to back: each element's stored form, class id first, followed for a BOB
// element by exactly as many content bytes as its length field says. "zLinks" blocks hold link
// elements only.
//
// Blocks come from any program on the desktop: a reader stays within the block and the total it
// states, builds element classes only, and hands back a whole collection or none (the program's
// error, message code kPasteFailed).

#include "platform/ui/scrap_converter.h"
#include "documents/forward.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class zElementScrapConverter : public cScrapConverter {
    OV_CLASS(zElementScrapConverter, cScrapConverter)

    static constexpr uint16_t kPasteFailed = 13375;

    // For the "zElements" format (the formats must have been registered).
    zElementScrapConverter(int theCanRender = 1, int theCanRead = 1);

    HGLOBAL RenderToClipboard(const cObject& theScrap, uint16_t theFormat) override;
    std::unique_ptr<cObject> ReadFromClipboard(HGLOBAL theBlock) override;
    // "zElements", then "zLinks".
    void ListFormats(std::vector<uint16_t>& theFormats) const override;
    bool IsValid() const { return true; }

    // The block's bytes for a collection, and a collection from a block's bytes.
    static std::vector<uint8_t> MakeBlock(const cObject& theCollection, bool theLinksOnly);
    static std::unique_ptr<zOrderedCollection> ReadBlock(std::span<const uint8_t> theBlock, bool theLinksOnly);

protected:
    zElementScrapConverter(uint16_t theFormat, int theCanRender, int theCanRead);
};

class zLinkScrapConverter : public zElementScrapConverter {
    OV_CLASS(zLinkScrapConverter, zElementScrapConverter)

    // For the "zLinks" format.
    zLinkScrapConverter(int theCanRender = 1, int theCanRead = 1);

    std::unique_ptr<cObject> ReadFromClipboard(HGLOBAL theBlock) override;
    // "zLinks", then "zElements".
    void ListFormats(std::vector<uint16_t>& theFormats) const override;
};
