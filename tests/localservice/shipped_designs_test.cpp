// The shipped book designs in the service: compiled from their sources when the store is seeded,
// and served under their design ids as the client asks for them; a seed whose design sources are
// incomplete or wrong is refused, naming the design.

#include "local_service_fixture.h"

#include "localservice/service_store.h"
#include "bookdesign/bd_compiler.h"
#include "bookdesign/bd_item.h"
#include "protocol/item_request.h"
#include "tests/fixtures/core/temp_home.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kSources = fs::path(ORVANE_SOURCE_DIR) / "resources/bookdesigns";
constexpr uint16_t kRecordOnly = 0x0040;

// The least content these tests seed a store from. The refused seeds use it too, so that their
// errors come from the designs and not from a missing folder.
void WriteFolder(cTempHome& theHome)
{
    theHome.WriteFile("content/top/folder.txt", "Id: SUPERFOLDER\nTitle: Orvane Central\n");
}

// Seeds a store from the real design sources and logs a client in to a service running on it. The
// order in SetUp matters: the store is written into the service's root before the service starts,
// and an empty error list is what shows that the seed worked.
class ShippedDesignsTest : public LocalServiceTest {
protected:
    void SetUp() override
    {
        WriteFolder(myContent);
        lsSeedOptions options{myContent / "content", myService.GetRoot(), false, 0};
        options.myDesigns = kSources;
        ASSERT_EQ(SeedServiceStore(options), std::vector<std::string>{});
        lsServiceStore::RegisterClasses();
        StartService();
        LogIn(myClient);
    }

    cTempHome myContent;
    lsWireClient myClient;
};

} // namespace

TEST_F(ShippedDesignsTest, EveryShippedDesignIsServedUnderItsDesignId)
{
    // The list comes from the compiler itself, so a newly shipped design is tested without a
    // change here.
    for (const zBDCompiler::BuiltInDesign& design : zBDCompiler::GetShippedDesigns()) {
        const zOID id = zBookDesignID(int32_t(design.myNumber)).GetzOID();
        zItemRequestSM request(id, kRecordOnly, 6);
        myClient.Send(kHome, request);
        std::unique_ptr<zBDItem> served = Expect<zBDItem>(myClient);
        ASSERT_TRUE(served) << design.myNumber;
        EXPECT_EQ(served->GetzOID(), id);
        EXPECT_EQ(served->GetSourceFileName().Std(), design.myFileName) << design.myNumber;
        // Finding layout 1 with a first element shows that the source was really compiled, not
        // just stored under its name. The ASSERTs guard the pointer used in the lines after them.
        const zBDLayout* layout = served->FindLayout(1, 1);
        ASSERT_NE(layout, nullptr) << design.myNumber;
        EXPECT_EQ(layout->GetLayoutNumber(), 1) << design.myNumber;
        ASSERT_NE(layout->GetFirstElement(), nullptr) << design.myNumber;
    }
    // A design number that ships nothing is not in the service.
    zItemRequestSM unknown(zBookDesignID(int32_t(11)).GetzOID(), kRecordOnly, 6);
    myClient.Send(kHome, unknown);
    ExpectStatus(myClient, unknown.GetMessageNumber(), zStatusResponseSM::kNonexistentItem);
}

TEST(ShippedDesignsSeed, IncompleteOrWrongSourcesRefuseTheSeedNamingTheDesign)
{
    // A null text means that the file is removed, otherwise the text replaces its content. The
    // third field is the prefix that must appear in one of the errors.
    const struct { const char* myFile; const char* myText; const char* myError; } cases[] = {
        {"serf.bdl", nullptr, "design 25: "},
        {"adi.bdl", "layout 1 { VWITEM { NOSUCHKEY = 1 } }\n", "design 34: "},
    };
    for (const auto& c : cases) {
        cTempHome home;
        WriteFolder(home);
        const fs::path sources = home / "designs";
        fs::create_directories(sources);
        // Every source is copied first, so that a single file differs from a good set. The source
        // folder has to stay flat: copy_file throws on a subfolder.
        for (const fs::directory_entry& entry : fs::directory_iterator(kSources))
            fs::copy_file(entry.path(), sources / entry.path().filename());
        if (c.myText)
            std::ofstream(sources / c.myFile, std::ios::binary | std::ios::trunc) << c.myText;
        else
            fs::remove(sources / c.myFile);
        lsSeedOptions options{home / "content", home / "root", false, 0};
        options.myDesigns = sources;
        const std::vector<std::string> errors = SeedServiceStore(options);
        bool named = false;
        for (const std::string& error : errors)
            named = named || error.find(c.myError) != std::string::npos;
        EXPECT_TRUE(named) << c.myFile << ": " << ::testing::PrintToString(errors);
        // A refused seed must leave no store directory behind, not even a partly filled one.
        EXPECT_FALSE(fs::exists(lsServiceStore::StoreDirectory(home / "root"))) << c.myFile;
    }
}
