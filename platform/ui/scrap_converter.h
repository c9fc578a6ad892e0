#pragma once
// A scrap converter: renders the program's scrap (an object, typically an ordered collection) into
// one clipboard format when some window asks for it, and reads that format back into a new scrap.
// The application's clipboard keeps its converters and calls them; the system's subclasses do the
// work.

#include "platform/core/global_memory.h"
#include "platform/core/object.h"

#include <cstdint>
#include <memory>
#include <vector>

class cScrapConverter : public cObject {
    OV_CLASS(cScrapConverter, cObject)

    // theFormat: the format it makes and reads; theCanRender and theCanRead: which ways it works
    // (the program passes 1, 1).
    explicit cScrapConverter(uint16_t theFormat, int theCanRender = 1, int theCanRead = 1)
        : myFormat(theFormat), myCanRender(theCanRender != 0), myCanRead(theCanRead != 0) {}

    uint16_t GetFormat() const { return myFormat; }
    bool CanRender() const { return myCanRender; }
    bool CanRead() const { return myCanRead; }

    // A new global block holding theScrap in theFormat (the clipboard then owns it); null when it
    // cannot.
    virtual HGLOBAL RenderToClipboard(const cObject& theScrap, uint16_t theFormat) { (void)theScrap; (void)theFormat; return nullptr; }
    // A new scrap read from the block (the caller owns it); null when the block holds none. Reads
    // stay within GlobalSize of the block.
    virtual std::unique_ptr<cObject> ReadFromClipboard(HGLOBAL theBlock) { (void)theBlock; return nullptr; }
    // Adds the formats it offers to theFormats (the base: its own).
    virtual void ListFormats(std::vector<uint16_t>& theFormats) const { theFormats.push_back(myFormat); }

private:
    uint16_t myFormat;
    bool myCanRender;
    bool myCanRead;
};
