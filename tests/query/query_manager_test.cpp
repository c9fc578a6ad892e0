// Query managers as stored items: the store form read back through the constructor table after
// a reopen, with every widget kind's own part; the transfer form from the service marked to be
// kept; refused and bounded parts (an unknown widget kind, an overlong label); copies that own
// their widget managers; and the attribute-id records.

#include "query/date_widget_manager.h"
#include "query/list_box_widget_manager.h"
#include "query/number_widget_manager.h"
#include "query/query_manager.h"
#include "query/radio_button_widget_manager.h"
#include "query/text_widget_manager.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "tests/items/folder_fixture.h"

#include <string>
#include <vector>

namespace {

// Checks that a query manager survives being stored, sent and copied. The fixture builds one form
// with seven attributes, each owning a widget manager of a different kind, and either reopens the
// store to read it back or linearizes it into bytes that are compared or fed to a decompressor.
// The class is registered after the base set-up and again after a reopen, before a stored form is
// read. Smaller tests work on a single attribute manager or attribute-id record without the store.
class QueryManagerTest : public FolderTest {
protected:
    void SetUp() override
    {
        FolderTest::SetUp();
        zQueryManager::RegisterClass();
    }
    // Tests call this with no locker open and carry just the zOID across it. Registering again
    // lets the stored record be turned back into an object.
    void Reopen()
    {
        ReopenFolders();
        zQueryManager::RegisterClass();
    }
    // A form with one attribute of every kind, sorted by date descending then title.
    static zOID NewForm()
    {
        const zOID theID = zQueryManager::Create(zQueryManager::kTypeWord, true);
        zItemLocker theLocker;
        auto& theManager = Get<zQueryManager>(theLocker, theID);
        auto& theList = theManager.GetAttributeManagers();
        // Each attribute takes over its widget manager. The order of the appends is the order the
        // reading test expects, with the list box at index 4 and the radio buttons at index 6.
        theList.Append(std::make_unique<zAttributeManager>("Title", 4, std::make_unique<zTextWidgetManager>()));
        theList.Append(std::make_unique<zAttributeManager>("Topic", 30, std::make_unique<zTeeterTotterWidgetManager>()));
        theList.Append(std::make_unique<zAttributeManager>("Published", 135, std::make_unique<zDateWidgetManager>()));
        theList.Append(std::make_unique<zAttributeManager>("Price", 122, std::make_unique<zNumberWidgetManager>()));
        theList.Append(std::make_unique<zAttributeManager>(
            "File type", 119, std::make_unique<zListBoxWidgetManager>(std::vector<std::string>{"Text", "Program"})));
        theList.Append(std::make_unique<zAttributeManager>(
            "Colour", 31, std::make_unique<zCheckBoxWidgetManager>(std::vector<std::string>{"c", "b"})));
        theList.Append(std::make_unique<zAttributeManager>("Rated", 32, std::make_unique<zRadioButtonWidgetManager>("Yes", "No")));
        // The first key is attribute 135, Published, with 1 for descending; the second is
        // attribute 4, Title, with 0. Attribute 0 leaves the third slot unused.
        theManager.GetSortCriteria() = {{{135, 1}, {4, 0}, {0, 0}}};
        // The attributes and keys were put in through references rather than setters, so the form
        // is marked changed by hand to have the store write it.
        theManager.SetStateFlags(zStorable::kMarkChanged, true);
        return theID;
    }
    static std::vector<uint8_t> FormOf(zQueryManager& theManager, zLinearizer::Option theForm)
    {
        zLinearizer theLinearizer(0, theForm);
        theManager.Linearize(theLinearizer);
        return {theLinearizer.GetBuffer(), theLinearizer.GetBuffer() + theLinearizer.GetLength()};
    }
};

TEST_F(QueryManagerTest, AFormIsReadBackWithEveryKindAfterAReopen)
{
    const zOID theID = NewForm();
    Reopen();
    zItemLocker theLocker;
    auto& theManager = Get<zQueryManager>(theLocker, theID);
    // Reading a form back must not leave it looking edited, or a mere load would lead to another
    // write.
    EXPECT_FALSE(theManager.HasState(zStorable::kChanged));
    const struct {
        const char* myLabel;
        uint16_t myAttribute;
        uint16_t myKind;
    } kExpected[] = {
        {"Title", 4, 9639}, {"Topic", 30, 9642}, {"Published", 135, 9643}, {"Price", 122, 9644},
        {"File type", 119, 9641}, {"Colour", 31, 9645}, {"Rated", 32, 9640},
    };
    // This has to stop the test on a mismatch, because the loop below runs to the form's own count
    // and indexes kExpected with it.
    ASSERT_EQ(theManager.GetAttributeManagerCount(), std::size(kExpected));
    for (uint16_t i = 0; i < theManager.GetAttributeManagerCount(); ++i) {
        const zAttributeManager& theAttribute = *theManager.GetAttributeManagers().Get(i);
        EXPECT_EQ(theAttribute.GetLabel().Std(), kExpected[i].myLabel);
        EXPECT_EQ(theAttribute.GetAttributeID(), kExpected[i].myAttribute);
        EXPECT_EQ(theAttribute.GetWidgetManager().GetKindControlID(), kExpected[i].myKind);
    }
    const auto& theList = static_cast<const zListBoxWidgetManager&>(theManager.GetAttributeManagers().Get(4)->GetWidgetManager());
    ASSERT_EQ(theList.GetValues().GetCount(), 2);
    EXPECT_EQ(theList.GetValues().Get(1)->Std(), "Program");
    const auto& theRadio = static_cast<const zRadioButtonWidgetManager&>(theManager.GetAttributeManagers().Get(6)->GetWidgetManager());
    EXPECT_EQ(theRadio.GetSecondChoice().Std(), "No");
    EXPECT_EQ(theManager.GetSortCriteria()[0], (zSortCriterion{135, 1}));
    EXPECT_EQ(theManager.GetSortCriteria()[1], (zSortCriterion{4, 0}));
    EXPECT_EQ(theManager.GetIconID(), zQueryManager::kIcon);
    EXPECT_TRUE(theManager.IsContentHeld());
}

// The check-box kind's part is the value list: c and b, each a 16-bit length and its byte.
TEST_F(QueryManagerTest, AWidgetPartIsWrittenAfterItsKindCode)
{
    const zAttributeManager theColour("Colour", 31, std::make_unique<zCheckBoxWidgetManager>(std::vector<std::string>{"c", "b"}));
    zLinearizer theLinearizer(0, zLinearizer::StoreForm);
    theColour.Write(theLinearizer);
    const std::vector<uint8_t> theBytes(theLinearizer.GetBuffer(), theLinearizer.GetBuffer() + theLinearizer.GetLength());
    // Label length 6 and the label, attribute 31, then kind 0x25AD, which is 9645, low byte first.
    // After it come the value count 2 and the two values.
    const std::vector<uint8_t> kExpected = {6, 0, 'C', 'o', 'l', 'o', 'u', 'r', 31, 0, 0xAD, 0x25,
                                            2, 0, 1, 0, 'c', 1, 0, 'b'};
    EXPECT_EQ(theBytes, kExpected);
}

TEST_F(QueryManagerTest, AnEmptyFormStoresNoAttributesAndThreeKeys)
{
    const zOID theID = zQueryManager::Create(zQueryManager::kTypeWord, true);
    std::vector<uint8_t> theEmpty, theItemPart;
    {
        zItemLocker theLocker;
        auto& theManager = Get<zQueryManager>(theLocker, theID);
        theEmpty = FormOf(theManager, zLinearizer::StoreForm);
        zLinearizer theLinearizer(0, zLinearizer::StoreForm);
        // The qualified call writes just the base class's part, so the test can find where the
        // query manager's own bytes start without fixing the length of that part.
        theManager.zItem::Linearize(theLinearizer);
        theItemPart.assign(theLinearizer.GetBuffer(), theLinearizer.GetBuffer() + theLinearizer.GetLength());
    }
    // The length block's word, a count of 0, three keys of four bytes.
    ASSERT_EQ(theEmpty.size(), theItemPart.size() + 2 + 2 + 12);
    // Skips the item part and the length word, whose value is not checked. The 14 bytes left are
    // the count (2) and the keys (3 times 4), so unused keys are stored in full as zeros.
    EXPECT_EQ(std::vector<uint8_t>(theEmpty.begin() + std::ptrdiff_t(theItemPart.size() + 2), theEmpty.end()),
              std::vector<uint8_t>(14, 0));
    Reopen();
    zItemLocker theLocker;
    EXPECT_EQ(Get<zQueryManager>(theLocker, theID).GetAttributeManagerCount(), 0);
}

TEST_F(QueryManagerTest, AFormFromTheServiceIsMarkedToBeKeptAndOneFromTheStoreIsNot)
{
    const zOID theID = NewForm();
    std::vector<uint8_t> theWire, theStored;
    {
        zItemLocker theLocker;
        auto& theManager = Get<zQueryManager>(theLocker, theID);
        theWire = FormOf(theManager, zLinearizer::WireForm);
        theStored = FormOf(theManager, zLinearizer::StoreForm);
    }
    // The form given to the decompressor decides the outcome. What arrives from the service still
    // has to be written locally and so counts as changed; a stored record is already kept.
    zDecompressor theArrival(theWire.data(), uint32_t(theWire.size()), zLinearizer::WireForm);
    const zQueryManager theReceived(theArrival);
    EXPECT_TRUE(theReceived.HasState(zStorable::kChanged));
    EXPECT_TRUE(theReceived.HasFlag(zItem::kSecondaryHeld));
    EXPECT_EQ(theReceived.GetAttributeManagerCount(), 7);
    zDecompressor theRecord(theStored.data(), uint32_t(theStored.size()), zLinearizer::StoreForm);
    const zQueryManager theRead(theRecord);
    EXPECT_FALSE(theRead.HasState(zStorable::kChanged));
}

// A kind code that names no kind leaves the reader unable to tell where the next attribute
// begins: the form is refused, not read askew. A label longer than a label may be keeps 255.
TEST_F(QueryManagerTest, AnUnknownWidgetKindIsRefusedAndALongLabelIsCut)
{
    zLinearizer theLinearizer(0, zLinearizer::StoreForm);
    zAttributeManager(std::string(300, 'x'), 4, std::make_unique<zTextWidgetManager>()).Write(theLinearizer);
    std::vector<uint8_t> theBytes(theLinearizer.GetBuffer(), theLinearizer.GetBuffer() + theLinearizer.GetLength());
    zAttributeManager theRead;
    {
        // 44 + 1 * 256 is 300. After the label come attribute 4 and kind 0x25A7, the text kind
        // 9639, which has no part of its own.
        std::vector<uint8_t> theLong = {44, 1};   // a stored label of 300 bytes
        theLong.insert(theLong.end(), 300, 'y');
        theLong.insert(theLong.end(), {4, 0, 0xa7, 0x25});
        zDecompressor theSource(theLong.data(), uint32_t(theLong.size()), zLinearizer::StoreForm);
        theRead.Read(theSource);
        EXPECT_EQ(theRead.GetLabel().GetLength(), zAttributeManager::kMaxLabel);
        // The 45 characters beyond the limit must be consumed as well; otherwise the attribute id
        // would be read from the middle of the label.
        EXPECT_TRUE(theSource.IsAtEnd());
    }
    // A text attribute ends with its kind code, so the last two bytes are that word, low byte
    // first.
    theBytes[theBytes.size() - 2] = 0x99;   // kind 0x2599
    zDecompressor theSource(theBytes.data(), uint32_t(theBytes.size()), zLinearizer::StoreForm);
    zAttributeManager theRefused;
    EXPECT_THROW(theRefused.Read(theSource), cError);
}

TEST_F(QueryManagerTest, ACopyOwnsItsOwnWidgetManager)
{
    auto theFirst = std::make_unique<zAttributeManager>(
        "Colour", 31, std::make_unique<zCheckBoxWidgetManager>(std::vector<std::string>{"Red", "Blue"}));
    {
        // The copy and the assigned object are both destroyed at the end of this block. Were the
        // widget manager shared, theFirst would be left with a deleted one when its values are
        // read below.
        const zAttributeManager theCopy(*theFirst);
        EXPECT_NE(&theCopy.GetWidgetManager(), &theFirst->GetWidgetManager());
        zAttributeManager theAssigned;
        theAssigned = *theFirst;
        EXPECT_EQ(theAssigned.GetWidgetManager().GetKindControlID(), zWidgetManager::kCheckBox);
    }
    const auto& theBoxes = static_cast<const zCheckBoxWidgetManager&>(theFirst->GetWidgetManager());
    EXPECT_EQ(theBoxes.GetValues().GetCount(), 2);
    const zAttributeManager theDefault;
    EXPECT_EQ(theDefault.GetLabel().Std(), "Keywords");
    EXPECT_EQ(theDefault.GetAttributeID(), 11);
    EXPECT_EQ(theDefault.GetWidgetManager().GetKindControlID(), zWidgetManager::kText);
}

TEST_F(QueryManagerTest, TheDefaultFormHasItsWellKnownIdOnce)
{
    EXPECT_EQ(zQueryManager::CreateWithzOID(kDefaultQueryManagerzOID), kDefaultQueryManagerzOID);
    // The id is taken now, so the second call makes nothing and answers with a null id; a caller
    // must not treat that as a new form.
    EXPECT_TRUE(zQueryManager::CreateWithzOID(kDefaultQueryManagerzOID).IsNull());
    Reopen();
    zItemLocker theLocker;
    EXPECT_EQ(Get<zQueryManager>(theLocker, kDefaultQueryManagerzOID).GetClassID(), zQueryManager::kClassID);
}

TEST(AidRecordTest, ARecordIsValidWithANameAndAnAttributeTheItemModelHas)
{
    // 260 is the last attribute number accepted, and an empty name fails even with a valid number.
    EXPECT_TRUE(zAidRecord("Title", 260).IsValid());
    EXPECT_FALSE(zAidRecord("Title", 261).IsValid());
    EXPECT_FALSE(zAidRecord("", 4).IsValid());
    zLinearizer theLinearizer(0, zLinearizer::StoreForm);
    zAidRecord("Title", 4).Write(theLinearizer);
    zDecompressor theSource(theLinearizer.GetBuffer(), theLinearizer.GetLength(), zLinearizer::StoreForm);
    const zAidRecord theRead(theSource);
    EXPECT_EQ(theRead.GetName().Std(), "Title");
    EXPECT_EQ(theRead.GetAttributeID(), 4);
}

} // namespace
