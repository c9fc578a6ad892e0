/*
 * Stores, reads back and searches a book design, which is a list of styles and a list of device
 * layouts whose elements carry key-values. Linearize fills two byte streams, one of object values
 * and one of structure that refers to them by offset, and writes the values first. cDesignReader
 * takes them in the same order, so the value block is checked and indexed before a key-value asks
 * for an object. Damage ends the reading with an exception, while a remark lets it go on.
 * Replication also asks for the items that the design refers to.
 */
#include "bookdesign/bd_item.h"

#include "bookdesign/bd_exceptions.h"
#include "bookdesign/bd_key_table.h"
#include "bookdesign/consistency.h"
#include "platform/core/dyn_string.h"
#include "platform/core/dyn_string_list.h"
#include "platform/core/rect.h"
#include "platform/frame/error_message.h"
#include "items/attribute_list.h"
#include "items/db_constructors.h"
#include "items/folder.h"
#include "protocol/replicate_parameters.h"
#include "protocol/replicate_waiter.h"
#include "protocol/request_context.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "store/object_store.h"

#include <algorithm>
#include <map>
#include <string>

namespace {

constexpr const char* kSource = "bditem";
// The longest string the stored form carries, and the limits past which a count or a level is
// remarked on.
constexpr uint16_t kMaxStringLength = 4095;
// Both limits are compared with >=, so a count of 255 or a level of 16 already draws a remark, but
// the value is used as stored.
constexpr uint16_t kCountLimit = 255;
constexpr uint8_t kLevelLimit = 16;
// The part after its 16-bit length must fit that length.
constexpr uint32_t kMaxPartLength = 65535;

// Little-endian bytes for the two working streams of the writer.
class cBytes {
public:
    void Put8(uint8_t v) { myBytes.push_back(v); }
    void Put16(uint16_t v) { Put8(uint8_t(v)); Put8(uint8_t(v >> 8)); }
    void Put32(uint32_t v) { Put16(uint16_t(v)); Put16(uint16_t(v >> 16)); }
    void PutBytes(const void* p, size_t n) { myBytes.insert(myBytes.end(), (const uint8_t*)p, (const uint8_t*)p + n); }
    // Keeps a 16-bit count to fill in later.
    size_t Reserve16() { Put16(0); return myBytes.size() - 2; }
    void Fill16(size_t at, uint16_t v) { myBytes[at] = uint8_t(v); myBytes[at + 1] = uint8_t(v >> 8); }
    uint32_t GetSize() const { return uint32_t(myBytes.size()); }
    const std::vector<uint8_t>& Get() const { return myBytes; }

private:
    std::vector<uint8_t> myBytes;
};

// Writes the length, the bytes and a zero that the length leaves out, so "abc" takes 2 + 3 + 1 = 6
// bytes. The caller must have checked the length, as it is cut to 16 bits here.
void PutString(cBytes& theValues, std::string_view theText)
{
    theValues.Put16(uint16_t(theText.size()));
    theValues.PutBytes(theText.data(), theText.size());
    theValues.Put8(0);
}

// The value word of a key-value; an object value goes to the value block, and the word is its
// offset there.
uint32_t ValueWord(const zBDKeyValue& theKeyValue, cBytes& theValues)
{
    const zBDKey key = theKeyValue.GetKey();
    const zAttributeValue word = theKeyValue.GetWord();
    // A flagged key counts as having no object type, whatever its C type says, so its word is
    // stored as it is. ReadKeyValues makes the same choice, and the two must agree or a plain word
    // would be taken for an offset.
    const uint16_t ctype = key.IsFlagged() ? uint16_t(CTYPEID_NULLTYPE) : key.GetCType();
    if (!IsObjectCType(ctype))
        return word.GetULong();
    // Taken before the tag is written, so the offset points at the tag. If the string "abc" comes
    // first, it gets offset 0 and fills 8 bytes with its tag, and the next object gets offset 8.
    const uint32_t offset = theValues.GetSize();
    CheckConsistency(offset < 32767, "totalDataSize < SHRT_MAX", kSource, __LINE__);
    theValues.Put16(ctype);
    switch (ctype) {
    case CTYPEID_STRING: {
        const cDynString* text = word.GetPointer<cDynString>();
        if (text && text->GetLength() > kMaxStringLength)
            throw xBDFeatureUnImplemented("a string of a book design is longer than 4095 bytes", zLinearizer::kTooLarge);
        PutString(theValues, text ? text->View() : std::string_view());
        break;
    }
    case CTYPEID_STRINGLIST: {
        const cDynStringList* list = word.GetPointer<cDynStringList>();
        const int32_t count = list ? list->GetCount() : 0;
        theValues.Put16(uint16_t(count));
        for (int32_t i = 0; i < count; ++i) {
            if (list->GetAt(i)->GetLength() > kMaxStringLength)
                throw xBDFeatureUnImplemented("a string of a book design is longer than 4095 bytes", zLinearizer::kTooLarge);
            PutString(theValues, list->GetAt(i)->View());
        }
        break;
    }
    case CTYPEID_ZOID: {
        const zOID id = word.GetPointer<zOID>() ? *word.GetPointer<zOID>() : zOID();
        theValues.PutBytes(id.GetBytes(), 8);
        break;
    }
    default: {
        const cRect r = word.GetPointer<cRect>() ? *word.GetPointer<cRect>() : cRect();
        theValues.Put32(uint32_t(r.GetLeft()));
        theValues.Put32(uint32_t(r.GetTop()));
        theValues.Put32(uint32_t(r.GetRight()));
        theValues.Put32(uint32_t(r.GetBottom()));
        break;
    }
    }
    return offset;
}

void PutKeyValues(const zBDElem& theElement, cBytes& theStructure, cBytes& theValues)
{
    // The count is known only after the walk, so its two bytes are reserved first. Each key-value
    // then takes 6 bytes here, 2 for the key and 4 for the value word.
    const size_t count = theStructure.Reserve16();
    uint16_t n = 0;
    for (const zBDKeyValue* kv = theElement.GetFirstKeyValue(); kv; kv = kv->GetNext(), ++n) {
        theStructure.Put16(kv->GetKey().GetWord());
        theStructure.Put32(ValueWord(*kv, theValues));
    }
    theStructure.Fill16(count, n);
}

void Remark() { cErrorMessage notice(zBDItem::kDamagedNotice); }

// Reads the stored design part; every failure is the design's damage.
class cDesignReader {
public:
    cDesignReader(zDecompressor& theSource, uint16_t theDesign) : mySource(theSource), myDesign(theDesign) {}

    [[noreturn]] void Damage(const std::string& theWhat) const
    {
        throw xBDBookDesignNotFound(myDesign, zBDItem::kDamagedNotice, "book design " + std::to_string(myDesign) + ": " + theWhat);
    }

    // Loads the value block and steps through its entries, noting where each one starts and its
    // tag. It must run before ReadKeyValues, since MakeValue accepts only offsets found here.
    // Every length is checked on the way, which lets GetString read later with no check of its
    // own.
    void ReadValueBlock()
    {
        const uint32_t size = mySource.ReadULong();
        // The stored size counts its own 4 bytes, so 12 means 8 bytes of values. The test for less
        // than 4 comes first because the unsigned subtraction would wrap round to a huge number.
        if (size < 4 || size - 4 > mySource.GetRemaining())
            Damage("value block size");
        myBlock.resize(size - 4);
        mySource.ReadBytes(myBlock.data(), uint32_t(myBlock.size()));
        size_t at = 0;
        while (at < myBlock.size()) {
            const size_t start = at;
            const uint16_t tag = Get16(at);
            switch (tag) {
            case CTYPEID_STRING: SkipString(at); break;
            case CTYPEID_STRINGLIST:
                for (uint16_t k = Get16(at); k > 0; --k)
                    SkipString(at);
                break;
            case CTYPEID_ZOID: Need(at, 8); at += 8; break;
            case CTYPEID_RECT: Need(at, 16); at += 16; break;
            default: Damage("value tag");
            }
            myEntries[uint32_t(start)] = tag;
        }
    }

    void ReadKeyValues(zBDElem& theElement)
    {
        const uint16_t count = mySource.ReadUShort();
        if (count >= kCountLimit)
            Remark();
        for (uint16_t i = 0; i < count; ++i) {
            const zBDKey key = zBDKey::FromWord(mySource.ReadUShort());
            const uint32_t word = mySource.ReadULong();
            BD_CHECK(key.confirmKey(), kSource);
            const uint16_t ctype = key.IsFlagged() ? uint16_t(CTYPEID_NULLTYPE) : key.GetCType();
            const zAttributeValue value = IsObjectCType(ctype) ? MakeValue(ctype, word) : zAttributeValue(word);
            theElement.AddKeyValue(key, value, key.IsFlagged(), true);
        }
    }

private:
    uint16_t Get16(size_t& at) const
    {
        Need(at, 2);
        const uint16_t v = uint16_t(myBlock[at] | myBlock[at + 1] << 8);
        at += 2;
        return v;
    }
    uint32_t Get32(size_t& at) const
    {
        // The low half is read in a statement of its own, since C++ does not fix the order in
        // which the two sides of | are evaluated and each Get16 moves the position on.
        const uint32_t low = Get16(at);
        return low | uint32_t(Get16(at)) << 16;
    }
    void Need(size_t at, size_t n) const
    {
        if (at + n > myBlock.size())
            Damage("value past the value block");
    }
    void SkipString(size_t& at) const
    {
        const uint16_t length = Get16(at);
        if (length > kMaxStringLength)
            Damage("string length");
        Need(at, size_t(length) + 1);
        at += size_t(length) + 1;
    }
    std::string_view GetString(size_t& at) const
    {
        const uint16_t length = Get16(at);
        std::string_view text(reinterpret_cast<const char*>(myBlock.data()) + at, length);
        at += size_t(length) + 1;
        return text;
    }

    // The object of the entry at theOffset, which must be an entry of the key's own C type.
    zAttributeValue MakeValue(uint16_t theCType, uint32_t theOffset) const
    {
        // The offset has to hit the start of an entry with the same tag; one that lands inside a
        // string is damage. Two keys may share an offset, and each then gets an object of its own.
        const auto entry = myEntries.find(theOffset);
        if (entry == myEntries.end() || entry->second != theCType)
            Damage("value offset");
        size_t at = theOffset + 2;
        switch (theCType) {
        case CTYPEID_STRING: return new cDynString(GetString(at));
        case CTYPEID_STRINGLIST: {
            auto list = std::make_unique<cDynStringList>();
            for (uint16_t k = Get16(at); k > 0; --k)
                list->Add(GetString(at));
            return list.release();
        }
        case CTYPEID_ZOID: {
            const uint32_t first = Get32(at);
            const zOID id = zOID::FromHalves(first, Get32(at));
            if (id.IsNull())
                Remark();
            return new zOID(id);
        }
        // Only a rectangle can get here, since ReadValueBlock admits four tags and the other three
        // have cases above.
        default: {
            const int32_t l = int32_t(Get32(at)), t = int32_t(Get32(at)), r = int32_t(Get32(at));
            return new cRect(l, t, r, int32_t(Get32(at)));
        }
        }
    }

    zDecompressor& mySource;
    uint16_t myDesign;
    std::vector<uint8_t> myBlock;
    std::map<uint32_t, uint16_t> myEntries;   // entry offset -> tag
};

// The attribute getters, asked of any item: a design's information, else "(Unknown)" and 0.
const cDynString& UnknownText()
{
    static const cDynString theText("(Unknown)");
    return theText;
}

zAttributeValue GetSourceFileNameAttribute(zStorable& theObject, uint16_t)
{
    auto* design = dynamic_cast<zBDItem*>(&theObject);
    return design ? &design->GetSourceFileName() : &UnknownText();
}

zAttributeValue GetBDVersionAttribute(zStorable& theObject, uint16_t)
{
    auto* design = dynamic_cast<zBDItem*>(&theObject);
    return design ? design->GetBDVersion() : 0u;
}

} // namespace

zBDItem::zBDItem() : zItem(zBookDesignID::kCatalog, false, kClassID)
{
    SetDesignID(zBookDesignID::kBookDesignDesign);
}

zBDItem::zBDItem(const zOID& theID) : zItem(theID, kClassID)
{
    SetDesignID(zBookDesignID::kBookDesignDesign);
}

zBDItem::zBDItem(zDecompressor& theSource) : zItem(theSource)
{
    try {
        ReadDesign(theSource);
    } catch (const xBDGeneral&) {
        // xBDGeneral derives from xKesGeneral, so it has to be caught first; otherwise a damage
        // report with its precise detail would be wrapped in a second one below.
        throw;
    } catch (const xKesGeneral& error) {
        // A short design is a damaged one.
        const uint16_t design = uint16_t(zBookDesignID(GetzOID()).getIDInto16Bits());
        // Other failures of the family become the same exception as damage found by the reader,
        // with the old message as detail. The zItem part is read outside the try, so its failures
        // pass unchanged.
        throw xBDBookDesignNotFound(design, kDamagedNotice, "book design " + std::to_string(design) + ": " + error.what());
    }
}

zBDItem::~zBDItem()
{
    myLayouts.DeleteAll();
    myStyles.DeleteAll();
}

void zBDItem::ReadDesign(zDecompressor& theSource)
{
    cDesignReader reader(theSource, uint16_t(zBookDesignID(GetzOID()).getIDInto16Bits()));
    const uint16_t blockLength = theSource.ReadUShort();
    // Taken after the length itself, since the length counts only what follows it; the test at the
    // end relies on this position.
    const uint32_t blockStart = theSource.GetPosition();
    if (blockLength > theSource.GetRemaining())
        reader.Damage("block length");
    myReserved1 = theSource.ReadByte();
    myReserved2 = theSource.ReadByte();
    reader.ReadValueBlock();

    for (uint16_t styles = theSource.ReadUShort(); styles > 0; --styles) {
        auto style = std::make_unique<zBDStyle>(uint16_t(theSource.ReadUShort() & ~zBDElem::kStyleBit));
        zBDStyle* added = style.get();
        myStyles.Append(std::move(style));
        reader.ReadKeyValues(added->GetElement());
    }
    for (uint16_t layouts = theSource.ReadUShort(); layouts > 0; --layouts) {
        const uint16_t elements = theSource.ReadUShort();
        if (elements >= kCountLimit)
            Remark();
        const uint16_t device = theSource.ReadUShort();
        if (device != zBDLayout::eConsol)
            Remark();
        auto layout = std::make_unique<zBDLayout>(device, theSource.ReadUShort());
        zBDLayout* added = layout.get();
        myLayouts.Append(std::move(layout));
        for (uint16_t e = 0; e < elements; ++e) {
            const uint8_t level = theSource.ReadByte();
            if (level >= kLevelLimit)
                Remark();
            const uint8_t type = theSource.ReadByte();
            auto element = std::make_unique<zBDElem>(uint16_t(type + zBDElem::FIRST_PROPERTY), level);
            reader.ReadKeyValues(*element);
            added->AppendElement(std::move(element));
        }
    }
    // The parts must use up exactly the announced length; both a shortfall and an overrun count as
    // damage.
    if (theSource.GetPosition() - blockStart != blockLength)
        reader.Damage("block length");
}

void zBDItem::Linearize(zLinearizer& theLinearizer)
{
    try {
        zItem::Linearize(theLinearizer);
        cBytes values, structure;
        structure.Put16(myStyles.GetCount());
        for (uint16_t i = 0; i < myStyles.GetCount(); ++i) {
            const zBDStyle& style = *myStyles.Get(i);
            structure.Put16(style.GetStyleNumber());
            PutKeyValues(style.GetElement(), structure, values);
        }
        structure.Put16(myLayouts.GetCount());
        for (uint16_t i = 0; i < myLayouts.GetCount(); ++i) {
            const zBDLayout& layout = *myLayouts.Get(i);
            const size_t count = structure.Reserve16();
            structure.Put16(layout.GetDeviceType());
            structure.Put16(layout.GetLayoutNumber());
            uint16_t n = 0;
            for (const zBDElem* e = layout.GetFirstElement(); e; e = e->GetNext(), ++n) {
                structure.Put8(e->GetLevel());
                structure.Put8(e->GetTypeByte());
                PutKeyValues(*e, structure, values);
            }
            structure.Fill16(count, n);
        }
        // The 16-bit block length must hold the part, or the record would be corrupt.
        if (2u + 4u + values.GetSize() + structure.GetSize() > kMaxPartLength)
            throw xBDFeatureUnImplemented("the book design is too large to store", zLinearizer::kTooLarge);
        // The sum tested above is 2 reserved bytes, 4 for the block size and both streams. Values
        // of 1000 bytes and a structure of 64529 make exactly 65535 and still fit; one byte more
        // throws before the length block is begun.
        theLinearizer.BeginLengthBlock();
        theLinearizer.WriteByte(myReserved1);
        theLinearizer.WriteByte(myReserved2);
        theLinearizer.WriteULong(values.GetSize() + 4);
        theLinearizer.WriteBytes(values.Get().data(), values.GetSize());
        theLinearizer.WriteBytes(structure.Get().data(), structure.GetSize());
        theLinearizer.EndLengthBlock();
    } catch (...) {
        cErrorMessage notice(kFailedNotice);
        throw;
    }
}

void zBDItem::RegisterClass()
{
    RegisterStorableClass(zReadTransferable<zBDItem>, kClassID, zDBConstructors::Origin::FromService);
}

void zBDItem::RegisterAttributes()
{
    // Without the list nothing is registered and no error is given, so the list has to exist
    // before this call.
    if (!theAttributeList)
        return;
    theAttributeList->RegisterAttribute(aidSourceFileName, "SOURCEFILENAME", zAttributeDescriptor::kText,
                                        zAttributeList::OnItem, GetSourceFileNameAttribute, nullptr,
                                        &IsAccessorClass<zBDItem>);
    theAttributeList->RegisterAttribute(aidBDVersion, "BDVERSION", zAttributeDescriptor::kNumber,
                                        zAttributeList::OnItem, GetBDVersionAttribute, nullptr,
                                        &IsAccessorClass<zBDItem>);
}

zOID zBDItem::Create()
{
    try {
        zItem* item = AddNew(std::make_unique<zBDItem>(), Secondary::Without);
        item->PostCreate();
        return item->GetzOID();
    } catch (const xKesGeneral&) {
        return zOID();
    }
}

zOID zBDItem::Create(const zOID& theID)
{
    try {
        zItem* item = static_cast<zItem*>(AddToStore(std::make_unique<zBDItem>(theID)));
        item->PostCreate();
        return item->GetzOID();
    } catch (const xKesGeneral&) {
        // The id is in use in the cache already.
        return zOID();
    }
}

// Locks a design or throws; a locker that comes back holds a zBDItem. A design whose locking fails
// is reported here and then treated like a missing one.
zItemLocker zBDItem::LockDesign(const zBookDesignID& theDesign)
{
    zItemLocker locker;
    try {
        locker.Lock(theDesign.GetzOID());
    } catch (const xKesGeneral& damage) {
        damage.Report();
        locker.Unlock();
    }
    if (!locker.GetPtrAs<zBDItem>())
        FetchMissingDesign(theDesign);
    return locker;
}

// Throws with the default code and no detail, which sets a missing design apart from a damaged
// one. LockDesign depends on the throw: if this returned, it would hand out a locker without a
// design.
void zBDItem::FetchMissingDesign(const zBookDesignID& theDesign)
{
    throw xBDBookDesignNotFound(uint16_t(theDesign.getIDInto16Bits()));
}

// Adds a copy under theNumber without looking for an equal number; with a duplicate, FindStyle
// goes on finding the earlier style. The number is set after the copy, so nothing copied can
// replace it.
void zBDItem::AddStyle(const zBDElem& theElement, uint16_t theNumber)
{
    auto style = std::make_unique<zBDStyle>();
    zBDElem::CopyElement(theElement, style->GetElement());
    style->SetStyleNumber(theNumber);
    myStyles.Append(std::move(style));
}

void zBDItem::AddLayout(const zBDLayout& theLayout, uint16_t theDevice, uint16_t theNumber)
{
    auto layout = std::make_unique<zBDLayout>(theDevice, theNumber);
    theLayout.CopyElements(*layout);
    myLayouts.Append(std::move(layout));
}

void zBDItem::Clear()
{
    myReserved1 = myReserved2 = 0;
    myStyles.DeleteAll();
    myLayouts.DeleteAll();
}

// Answers the first style of that number, or null. The pointer leads into the style held by the
// list, so it must not be used after Clear.
const zBDElem* zBDItem::FindStyle(uint32_t theNumber) const
{
    for (uint16_t i = 0; i < myStyles.GetCount(); ++i)
        if (myStyles.Get(i)->GetStyleNumber() == theNumber)
            return &myStyles.Get(i)->GetElement();
    return nullptr;
}

// Tries an exact match of device and number first, then the last layout numbered 1 on whatever
// device, then the first layout. With (1,1), (2,1) and (1,3) in the list, asking for device 1 and
// number 5 gives (2,1).
const zBDLayout* zBDItem::FindLayout(uint16_t theDevice, uint16_t theNumber) const
{
    const zBDLayout* lastDefault = nullptr;
    for (uint16_t i = 0; i < myLayouts.GetCount(); ++i) {
        const zBDLayout* layout = myLayouts.Get(i);
        if (layout->GetDeviceType() == theDevice && layout->GetLayoutNumber() == theNumber)
            return layout;
        if (layout->GetLayoutNumber() == 1)
            lastDefault = layout;
    }
    return lastDefault ? lastDefault : GetFirstLayout();
}

// Gathers each ID once, in the order of first meeting: from the layouts, where only elements with
// the metafile viewer count, and then from all styles.
std::vector<zOID> zBDItem::CollectReferencedItems() const
{
    std::vector<zOID> ids;
    auto collect = [&ids](const zBDElem& theElement) {
        for (const zBDKeyValue* kv = theElement.GetFirstKeyValue(); kv; kv = kv->GetNext()) {
            // A flagged key has a plain word and no object, so its word must not be read as a
            // pointer to a zOID.
            if (kv->GetKey().GetID() != BDLKey::ZOIDPROP || kv->GetKey().IsFlagged())
                continue;
            const zOID* id = kv->GetWord().GetPointer<zOID>();
            if (id && std::find(ids.begin(), ids.end(), *id) == ids.end())
                ids.push_back(*id);
        }
    };
    for (uint16_t i = 0; i < myLayouts.GetCount(); ++i)
        for (const zBDElem* e = myLayouts.Get(i)->GetFirstElement(); e; e = e->GetNext())
            if (e->GetViewerType() == kMetafileViewer)
                collect(*e);
    for (uint16_t i = 0; i < myStyles.GetCount(); ++i)
        collect(myStyles.Get(i)->GetElement());
    return ids;
}

// After the base step, links and requests the items the design refers to, but only while the fetch
// count is below 1.
void zBDItem::ContinueReplication(zReplicateWaiter& theWaiter, uint16_t theArrived, int16_t theLevel, uint16_t theWord)
{
    zItem::ContinueReplication(theWaiter, theArrived, theLevel, theWord);
    if (theWaiter.GetParameters().GetFetchCount() >= 1)
        return;
    const std::vector<zOID> referenced = CollectReferencedItems();
    if (referenced.empty())
        return;
    LinkReferencedItems();
    for (const zOID& id : referenced) {
        auto context = std::make_unique<zRequestContext>(kGraphicsFolderzOID);
        theWaiter.RequestItem(context.get(), theLevel, id, kReferencedExtent, 0, 0);
        // If the waiter holds the context after the request, the unique_ptr must let go of it or
        // it would be freed twice; otherwise it is freed here at the end of the round.
        if (theWaiter.HasRequestContext(context.get()))
            context.release();   // its group owns it now
    }
}

// Can be called repeatedly: IDs that the graphics folder has already are passed over. If the
// folder cannot be had, nothing is linked.
void zBDItem::LinkReferencedItems() const
{
    zItemLocker folder(kGraphicsFolderzOID);
    auto* graphics = folder.GetPtrAs<zFolder>();
    if (!graphics)
        return;
    for (const zOID& id : CollectReferencedItems())
        if (!graphics->HasChild(id))
            graphics->AddChild(id, zOID());
}

const cDynString& zBDItem::GetSourceFileName() const
{
    const zBDElem* style = FindStyle(kInformationStyle);
    const zBDKeyValue* kv = style ? style->FindKeyValue(BDLKey::VALUE) : nullptr;
    // Flag, type and word are tested before the pointer is used, and "(Unknown)" is answered if
    // one of them fails. The result refers to the design's own string, so it is good only while
    // the design keeps that key-value.
    if (kv && !kv->GetKey().IsFlagged() && kv->GetKey().GetCType() == CTYPEID_STRING && kv->GetWord())
        return *kv->GetWord().GetPointer<cDynString>();
    return UnknownText();
}

// 0 stands for a missing style, a missing key or a flagged one, so it cannot be told from a stored
// version of 0.
uint32_t zBDItem::GetBDVersion() const
{
    const zBDElem* style = FindStyle(kInformationStyle);
    const zBDKeyValue* kv = style ? style->FindKeyValue(BDLKey::VALUELIMITPROP) : nullptr;
    return kv && !kv->GetKey().IsFlagged() ? kv->GetWord().GetULong() : 0;
}
