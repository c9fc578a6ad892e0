// The data dictionary built in a real store, read back after a reopen through the constructor
// table: its tree, its lookups, and the attribute description items with the attribute table.

#include "items/data_dictionary.h"

#include "bookdesign/bd_item.h"
#include "bookdesign/book_design_id.h"
#include "items/attribute_description_item.h"
#include "items/attribute_list.h"
#include "items/item_product_definition_folder.h"
#include "items/item_secondary.h"
#include "items/item_type_definition_folder.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "tests/items/folder_fixture.h"

#include <cstdio>
#include <string>

namespace {

// Writes the object in the given form and copies the bytes out, because the linearizer and its
// buffer end with this function.
std::vector<uint8_t> Linear(zTransferable& theObject, uint16_t theForm)
{
    zLinearizer out(0, theForm);
    theObject.Linearize(out);
    return std::vector<uint8_t>(out.GetBuffer(), out.GetBuffer() + out.GetLength());
}

// Shows the last theCount bytes as hex pairs with single spaces between them and none at the end.
// theCount must not exceed the size: the unsigned subtraction would wrap, the loop would not run
// and the text would be empty.
std::string Tail(const std::vector<uint8_t>& theBytes, size_t theCount)
{
    std::string text;
    for (size_t i = theBytes.size() - theCount; i < theBytes.size(); ++i) {
        // Two digits, a space and the terminating null fill the four characters exactly.
        char hex[4];
        std::snprintf(hex, sizeof hex, i + 1 < theBytes.size() ? "%02X " : "%02X", theBytes[i]);
        text += hex;
    }
    return text;
}

class DataDictionaryTest : public FolderTest {
protected:
    // The ids come back by value, so callers may use them after the locker here has let the folder
    // go. That lets tests nest calls and hold several lists at once.
    std::vector<zOID> ChildrenOf(const zOID& theFolder)
    {
        zItemLocker locker;
        return Get<zFolder>(locker, theFolder).GetChildIDs();
    }
    // The title is copied into a string while the item is still locked; a view handed out instead
    // could outlive the lock.
    std::string TitleOf(const zOID& theID)
    {
        zItemLocker locker;
        return std::string(Get<zItem>(locker, theID).GetTitle().View());
    }
    // Gives a null id when the dictionary has no definition for the type, as the lookup of type
    // 9999 shows.
    zOID TypeDefinition(uint16_t theType)
    {
        zOID definition;
        FindItemTypeDefinition(theType, definition);
        return definition;
    }
    // The attribute description items of a type's only product definition.
    std::vector<zOID> DescriptionsOf(uint16_t theType)
    {
        // Two steps lead to the list: the type's definition first, then its product. This relies
        // on the type having a single product, since with two the lookup gives a null id.
        zOID product;
        GetProductDefinition(TypeDefinition(theType), product);
        zItemLocker locker;
        return ChildrenOf(Get<zItemProductDefinitionFolder>(locker, product).GetAttributeDescriptionList());
    }
    zOID NewDescription()
    {
        const zOID id = zAttributeDescriptionItem::CreateNew();
        EXPECT_FALSE(id.IsNull());
        return id;
    }
    // The theIndex-th id (from 0) that no class registered.
    static uint16_t FreeID(int theIndex)
    {
        // Walks down from the highest id and stops before 0. The && lets theIndex count down on
        // free ids alone: with theIndex 1, the first free id compares 1 with 0 and leaves 0
        // behind, and the next free id is returned. The answer shifts once an id found this way
        // has been registered.
        for (uint16_t id = zAttributeList::kLastID; id > 0; --id) {
            if (!theAttributeList->IsRegistered(id) && theIndex-- == 0)
                return id;
        }
        ADD_FAILURE() << "no free attribute id";
        return 0;
    }
    // Makes just the folder that extended descriptions are filed in, so that a test can check its
    // children without the 144 descriptions of a full bootstrap.
    void MakeExtendedAttributeFolder()
    {
        zFolder::CreateWithzOID(zItem::Secondary::With, kDDExtendedAttributeszOID);
    }
};

TEST_F(DataDictionaryTest, TheBootstrapBuildsTheWholeTreeAndItSurvivesAReopen)
{
    if (!kTopzOID.IsInStore())
        NewFolder(kTopzOID);
    BootstrapDataDictionary();
    // The reopen makes the checks below read the tree from the store instead of from objects the
    // bootstrap left in memory.
    ReopenFolders();

    const std::vector<zOID> top = ChildrenOf(kTopzOID);
    ASSERT_GE(top.size(), 3u);
    // The three dictionary folders are compared at the end of the list, so children that the top
    // folder had before do not matter. The size check above keeps end() - 3 inside the vector.
    EXPECT_EQ(std::vector<zOID>(top.end() - 3, top.end()),
              (std::vector<zOID>{kDDRootzOID, kDDMasterAttributeszOID, kDDExtendedAttributeszOID}));
    EXPECT_EQ(TitleOf(kDDRootzOID), "Data Dictionary Root");
    EXPECT_EQ(TitleOf(kDDMasterAttributeszOID), "Master Attribute List");
    EXPECT_EQ(TitleOf(kDDExtendedAttributeszOID), "Extended Attribute List");

    const std::vector<zOID> types = ChildrenOf(kDDRootzOID);
    ASSERT_EQ(types.size(), 18u);
    EXPECT_EQ(TitleOf(types.front()), "Item");
    EXPECT_EQ(TitleOf(types.back()), "Item Product Definition");
    int universals = 0;
    for (const zOID& type : types) {
        SCOPED_TRACE(TitleOf(type));
        std::vector<zOID> products = ChildrenOf(type);
        universals += int(products.size());
        for (const zOID& product : products)
            EXPECT_EQ(TitleOf(product), "Universal " + TitleOf(type));
    }
    // One fewer than the 18 types, because "Periox Article" starts without a product definition.
    EXPECT_EQ(universals, 17);

    const std::vector<zOID> master = ChildrenOf(kDDMasterAttributeszOID);
    ASSERT_EQ(master.size(), 144u);
    int unnamed = 0;
    for (const zOID& id : master) {
        // A fresh locker in each pass releases one description before the next is locked, so the
        // loop never holds all 144 at once.
        zItemLocker locker;
        auto& description = Get<zAttributeDescriptionItem>(locker, id);
        EXPECT_EQ(id.GetDBCatID(), 4108);
        // Several descriptions share id 240. It has no name in the attribute table, so their
        // titles are the fallback text with the id in it.
        if (description.GetAttributeID() == 240) {
            ++unnamed;
            EXPECT_EQ(description.GetTitle().View(), "Not Initialized, aid = 240");
        }
    }
    EXPECT_EQ(unnamed, 6);
    // Appended, so the first description made is the first listed.
    zItemLocker locker;
    EXPECT_EQ(Get<zAttributeDescriptionItem>(locker, master.front()).GetAttributeID(), 3);
}

TEST_F(DataDictionaryTest, ATypeListsItsParentsDescriptionsBeforeItsOwn)
{
    BootstrapDataDictionary();
    ReopenFolders();
    const std::vector<zOID> item = DescriptionsOf(2);
    const std::vector<zOID> folder = DescriptionsOf(67);
    const std::vector<zOID> document = DescriptionsOf(4);
    ASSERT_EQ(item.size(), 24u);
    // The list is flat: 24 descriptions taken over from "Item" come first, followed by the
    // folder's own 13.
    ASSERT_EQ(folder.size(), 24u + 13u);

    // The expected list for type 122 is put together from ids that already exist, the item's 24
    // and the folder's last 13. Comparing ids, not titles, is what shows that the descriptions are
    // shared.
    std::vector<zOID> addressBook = item;
    addressBook.insert(addressBook.end(), folder.begin() + 24, folder.end());
    EXPECT_EQ(DescriptionsOf(122), addressBook);   // shared with "Folder", not copied

    const std::vector<zOID> note = DescriptionsOf(59);
    ASSERT_EQ(note.size(), 24u + 10u + 5u);
    // The first 34 entries are the document's whole list, 24 from the item and 10 of its own. The
    // note's five own descriptions therefore start at index 34 and end the list.
    EXPECT_EQ(std::vector<zOID>(note.begin(), note.begin() + 34), document);
    zItemLocker locker;
    EXPECT_EQ(Get<zAttributeDescriptionItem>(locker, note[34]).GetAttributeID(), 86);
    EXPECT_EQ(Get<zAttributeDescriptionItem>(locker, note.back()).GetAttributeID(), 90);
}

TEST_F(DataDictionaryTest, AProductDefinitionHoldsItsThreeListsInOrder)
{
    BootstrapDataDictionary();
    ReopenFolders();
    zOID product;
    // The null product id asks for the universal definition, which is why the actual product
    // folder is expected to be null further down.
    FindProductDefinition(61, kNullzOID, product);
    ASSERT_FALSE(product.IsNull());
    zItemLocker locker;
    auto& mail = Get<zItemProductDefinitionFolder>(locker, product);
    EXPECT_EQ(mail.GetTitle().View(), "Universal Mail Message");
    EXPECT_EQ(mail.GetTargetDBCatID(), 4108);
    EXPECT_TRUE(mail.GetActualProductFolder().IsNull());
    // The getters and the child order must agree: the three lists are the definition's children in
    // a fixed order. With three children there is no fourth list, so its getter gives a null id.
    const std::vector<zOID> lists = mail.GetChildIDs();
    ASSERT_EQ(lists.size(), 3u);
    EXPECT_EQ(TitleOf(lists[0]), "Attribute Description Items");
    EXPECT_EQ(TitleOf(lists[1]), "Legal Book Designs");
    EXPECT_EQ(TitleOf(lists[2]), "Named Element Descriptions");
    EXPECT_EQ(mail.GetAttributeDescriptionList(), lists[0]);
    EXPECT_EQ(mail.GetLegalBookDesignList(), lists[1]);
    EXPECT_EQ(mail.GetNamedElementList(), lists[2]);
    EXPECT_TRUE(mail.GetFourthList().IsNull());
    auto descriptions = mail.IterateAttributeDescriptions();
    ASSERT_NE(descriptions, nullptr);
    EXPECT_EQ(descriptions->GetCount(), 24 + 10 + 16);
}

TEST_F(DataDictionaryTest, LookupsFindTheFirstTypeAndMakeAMissingUniversalProduct)
{
    BootstrapDataDictionary();
    const zOID article = TypeDefinition(6);
    EXPECT_EQ(TitleOf(article), "Article");   // "Periox Article" carries type 6 too, listed later

    // The position is tied to the order in which the bootstrap lists the types; the title check
    // stops the test if that order changes.
    const zOID periox = ChildrenOf(kDDRootzOID)[10];
    ASSERT_EQ(TitleOf(periox), "Periox Article");
    EXPECT_TRUE(ChildrenOf(periox).empty());
    zOID product;
    // A type without a product gets one made on the spot, titled "Universal " plus the type's
    // title and linked below it. This lookup therefore changes the store.
    GetProductDefinition(periox, product);
    ASSERT_FALSE(product.IsNull());
    EXPECT_EQ(ChildrenOf(periox), std::vector<zOID>{product});
    EXPECT_EQ(TitleOf(product), "Universal Periox Article");
    zOID same;
    // Given a product definition instead of a type definition, the call hands back the same id.
    GetProductDefinition(product, same);
    EXPECT_EQ(same, product);

    // A second product makes the type's product ambiguous: nothing is added to it then.
    zOID second;
    CreateProductDefinition(second, 4108, "Other", kNullzOID, periox);
    // product still holds the id found earlier, so the null result shows that the call clears it
    // when two products compete.
    GetProductDefinition(periox, product);
    EXPECT_TRUE(product.IsNull());
    zOID description;
    AddAttributeDescription(description, periox, 4);
    EXPECT_TRUE(description.IsNull());

    EXPECT_TRUE(TypeDefinition(9999).IsNull());
}

// Running the bootstrap on a dictionary that already exists must leave the counts of one run, 18
// types and 144 descriptions.
TEST_F(DataDictionaryTest, ASecondBootstrapDuplicatesNothing)
{
    BootstrapDataDictionary();
    BootstrapDataDictionary();
    EXPECT_EQ(ChildrenOf(kDDRootzOID).size(), 18u);
    EXPECT_EQ(ChildrenOf(kDDMasterAttributeszOID).size(), 144u);
}

TEST_F(DataDictionaryTest, WithoutTheRootNothingIsFound)
{
    // Starts from a non-null id so that the null check proves the lookup resets its output.
    zOID definition = kTopzOID;
    FindItemTypeDefinition(2, definition);
    EXPECT_TRUE(definition.IsNull());
    const zOID folder = NewLocalFolder();
    // The design lookup treats its output the other way: on failure it leaves the caller's value
    // alone. The 7 is there to be recognised afterwards.
    zBookDesignID design(int16_t(7));
    EXPECT_FALSE(GetDefaultDesignID(folder, design));
    EXPECT_EQ(design, zBookDesignID(int16_t(7)));
}

TEST_F(DataDictionaryTest, TheDefaultDesignIsTheFirstLegalDesignOfTheItemsProduct)
{
    zBDItem::RegisterClass();
    BootstrapDataDictionary();
    const zOID folder = NewLocalFolder();   // type 67, the "Universal" product
    const zOID plain = NewLocalItem();      // a type the dictionary does not know

    zBookDesignID design(int16_t(7));
    EXPECT_FALSE(GetDefaultDesignID(folder, design));   // no legal designs yet
    EXPECT_FALSE(GetDefaultDesignID(plain, design));
    EXPECT_EQ(design, zBookDesignID(int16_t(7)));

    const zOID designItem = zBDItem::Create(zBookDesignID(int16_t(24)).GetzOID());
    ASSERT_EQ(designItem.GetKind(), zOID::kServiceKind);
    zOID product;
    FindProductDefinition(67, kNullzOID, product);
    {
        zItemLocker locker;
        Link(Get<zItemProductDefinitionFolder>(locker, product).GetLegalBookDesignList(), designItem);
    }
    ReopenFolders();
    zBDItem::RegisterClass();
    // The lookup goes from the folder's type 67 to its universal product and takes the first entry
    // of the legal design list, whose id converts back to design 24.
    EXPECT_TRUE(GetDefaultDesignID(folder, design));
    EXPECT_EQ(design, zBookDesignID(int16_t(24)));
}

TEST_F(DataDictionaryTest, ADescriptionTakesItsEntryFromTheAttributeTable)
{
    MakeExtendedAttributeFolder();
    theAttributeList->RegisterAttribute(101, "To", zAttributeDescriptor::kAddressList, zAttributeList::OnSecondary,
                                        &zItemSecondary::PropertyGetter, &zItemSecondary::PropertySetter);
    theAttributeList->RegisterAttribute(82, "Attachments", zAttributeDescriptor::kAttachmentList,
                                        zAttributeList::OnSecondary, &zItemSecondary::PropertyGetter,
                                        &zItemSecondary::PropertySetter);
    // Both ids are picked before the first one is registered. Afterwards FreeID(0) would already
    // give the value kept in kUnregistered.
    const uint16_t kNameless = FreeID(0);
    const uint16_t kUnregistered = FreeID(1);
    theAttributeList->RegisterAttribute(kNameless, "", zAttributeDescriptor::kInteger, zAttributeList::OnItem,
                                        zItem::ErrorGetAccessor, zItem::ErrorSetAccessor);
    // A null myTitle means that a fallback title is expected; which one depends on whether the id
    // is registered without a name or not registered at all.
    struct Case {
        uint16_t myID;
        const char* myTitle;
        uint16_t myType;
        uint16_t myFlags;
    };
    using D = zAttributeDescriptionItem;
    // Entries with the property accessors on the secondary part come out extended, and the address
    // list is indexed too. An entry on the item itself is primary. An id without an entry gives
    // type 0 and no flags.
    const Case kCases[] = {
        {101, "To", 22, D::kIsSecondary | D::kIsExtended | D::kIsIndexed},
        {82, "Attachments", 37, D::kIsSecondary | D::kIsExtended},
        {kNameless, nullptr, 7, D::kIsPrimary},
        {kUnregistered, nullptr, 0, 0},
    };
    std::vector<zOID> extended;
    std::vector<zOID> made;
    for (const Case& c : kCases) {
        const zOID id = NewDescription();
        made.push_back(id);
        zItemLocker locker;
        // Setting the id is what pulls title, type and flags from the table, so the table must be
        // filled before this point.
        Get<D>(locker, id).SetAttribute(c.myID, 207);   // AttributeID
        // A newly filed description goes to the front of the extended list. Made in the order 101,
        // 82, the two are expected as 82, 101.
        if (c.myFlags & D::kIsExtended)
            extended.insert(extended.begin(), id);
    }
    ReopenFolders();
    for (size_t i = 0; i < std::size(kCases); ++i) {
        const Case& c = kCases[i];
        SCOPED_TRACE(c.myID);
        zItemLocker locker;
        auto& description = Get<D>(locker, made[i]);
        const std::string title = c.myTitle ? std::string(c.myTitle)
                                  : c.myID == kNameless ? "No Name, aid = " + std::to_string(c.myID)
                                                        : "Not Initialized, aid = " + std::to_string(c.myID);
        EXPECT_EQ(description.GetTitle().View(), title);
        EXPECT_EQ(description.GetAttributeID(), c.myID);
        EXPECT_EQ(description.GetAttributeType(), c.myType);
        // Tests the absent flags as well as the present ones, so a bit set by mistake fails too.
        for (uint16_t bit : {D::kIsPrimary, D::kIsSecondary, D::kIsEditorial, D::kIsExtended, D::kIsIndexed})
            EXPECT_EQ(description.HasDescriptionFlag(bit), (c.myFlags & bit) != 0) << bit;
    }
    EXPECT_EQ(ChildrenOf(kDDExtendedAttributeszOID), extended);
}

TEST_F(DataDictionaryTest, SettingIsExtendedFilesTheDescriptionOnceAndClearingItTakesItOut)
{
    MakeExtendedAttributeFolder();
    const zOID id = NewDescription();
    zItemLocker locker;
    auto& description = Get<zAttributeDescriptionItem>(locker, id);
    // Attribute 215 carries the extended flag. Setting it also links the description into the
    // extended folder, and repeating the same value must not link it twice.
    description.SetAttribute(true, 215);
    description.SetAttribute(true, 215);
    EXPECT_EQ(ChildrenOf(kDDExtendedAttributeszOID), std::vector<zOID>{id});
    description.SetAttribute(false, 215);
    EXPECT_TRUE(ChildrenOf(kDDExtendedAttributeszOID).empty());
}

TEST_F(DataDictionaryTest, TheDescriptionFormIsItsFieldsAfterTheItemPart)
{
    zAttributeDescriptionItem description;
    description.SetAttributeType(22);
    description.SetWidgetType(3);
    description.GetWidgetLegalValues().Append(std::make_unique<cDynString>("a"));
    description.GetWidgetLegalValues().Append(std::make_unique<cDynString>("bc"));
    description.SetBookDesignToken(0x0102);
    description.SetDescriptionFlag(zAttributeDescriptionItem::kIsSecondary, true);
    description.SetDescriptionFlag(zAttributeDescriptionItem::kIsExtended, true);
    description.SetDescriptionFlag(zAttributeDescriptionItem::kIsIndexed, true);
    // The 19 bytes are 6 for the three leading fields, 9 for the legal values and 4 for token and
    // flags. Numbers are written low byte first, so 0x0102 appears as 02 01. The values are a
    // count of 2 and then each text behind its 16-bit length. The item part before them is left
    // out of the comparison.
    EXPECT_EQ(Tail(Linear(description, zLinearizer::StoreForm), 19),
              "00 00 16 00 03 00 "           // attribute id, type, widget type
              "02 00 01 00 61 02 00 62 63 "  // two legal values
              "02 01 1A 00");                // token, flags

    zItemProductDefinitionFolder product;
    product.SetTargetDBCatID(4108);
    product.SetActualProductFolder(zOID{0x12u, 4101});
    const std::vector<uint8_t> productBytes = Linear(product, zLinearizer::StoreForm);
    zItemTypeDefinitionFolder type;
    type.SetTargetTransferType(61);
    // The target type is the last field of the form: 61 is 0x3D, low byte first.
    EXPECT_EQ(Tail(Linear(type, zLinearizer::StoreForm), 2), "3D 00");
    zDecompressor source(productBytes.data(), uint32_t(productBytes.size()), zLinearizer::StoreForm);
    // The class id at the start of the bytes selects the factory, so the cast below also checks
    // that the right class was registered for it.
    std::unique_ptr<zTransferable> read = CreateStorable(source);
    auto* back = dynamic_cast<zItemProductDefinitionFolder*>(read.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetTargetDBCatID(), 4108);
    EXPECT_EQ(back->GetActualProductFolder(), (zOID{0x12u, 4101}));
}

// A description from the service defines an extended attribute, but never rebinds an attribute
// a class registered for itself (its accessors would get the wrong object).
TEST_F(DataDictionaryTest, ADescriptionFromTheServiceRegistersOnlyFreeOrExtendedIDs)
{
    struct Case {
        const char* myName;
        uint16_t myID;
        uint16_t myFlags;
        bool myRegisters;
    };
    using D = zAttributeDescriptionItem;
    const uint16_t kExtended = D::kIsSecondary | D::kIsExtended;
    // The first case alone meets all conditions: extended, not primary, and an id no class has
    // taken. The three FreeID calls run before anything is registered here, so they give three
    // different ids.
    const Case kCases[] = {
        {"a free id", FreeID(0), kExtended | D::kIsEditorial, true},
        {"the Title of every item", 4, kExtended, false},
        {"marked primary", FreeID(1), kExtended | D::kIsPrimary, false},
        {"not extended", FreeID(2), D::kIsSecondary, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.myName);
        // A copy, not a reference: the descriptor in the table may be replaced while the bytes are
        // read, and the old state is needed for the comparison.
        const zAttributeDescriptor before = *theAttributeList->GetDescriptor(c.myID);
        zAttributeDescriptionItem sent(zOID{4108, 0, 0, 0, 0x20, uint8_t(c.myID)});
        sent.SetTitle("Shoe Size");
        sent.SetAttributeType(7);
        for (uint16_t bit : {D::kIsPrimary, D::kIsSecondary, D::kIsEditorial, D::kIsExtended, D::kIsIndexed})
            sent.SetDescriptionFlag(bit, (c.myFlags & bit) != 0);
        // The id goes in through the form: setting it would take the table's entry.
        std::vector<uint8_t> bytes = Linear(sent, zLinearizer::WireForm);
        // The id opens the last six 16-bit fields: id, type, widget type, the count of legal
        // values, token and flags, 12 bytes together. This holds because the description has no
        // legal values; each one would move the id further from the end.
        const size_t idAt = bytes.size() - 12;
        bytes[idAt] = uint8_t(c.myID);
        bytes[idAt + 1] = uint8_t(c.myID >> 8);
        zDecompressor source(bytes.data(), uint32_t(bytes.size()), zLinearizer::WireForm);
        // Reading the description is what registers the attribute; no other call between the two
        // looks at the table touches it.
        std::unique_ptr<zTransferable> read = CreateStorable(source);
        auto* arrived = dynamic_cast<D*>(read.get());
        ASSERT_NE(arrived, nullptr);
        EXPECT_EQ(arrived->GetAttributeID(), c.myID);
        EXPECT_TRUE(arrived->HasFlag(zItem::kSecondaryHeld));
        const zAttributeDescriptor& after = *theAttributeList->GetDescriptor(c.myID);
        if (c.myRegisters) {
            EXPECT_EQ(after.GetName().View(), "Shoe Size");
            EXPECT_EQ(after.GetValueType(), 7);
            EXPECT_EQ(after.GetGetter(), &zItemSecondary::PropertyGetter);
            EXPECT_TRUE(after.HasFlags(zAttributeDescriptor::kEditorial));
        } else {
            EXPECT_TRUE(after == before);
        }
    }
}

} // namespace
