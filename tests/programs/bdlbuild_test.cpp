// The design build run as the build runs it, over copies of the shipped sources.

#include "tests/fixtures/core/temp_home.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadFile(const fs::path& thePath)
{
    std::ifstream in(thePath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the real build program on a copy of the sources in a temporary home, so a test can spoil a
// source without touching the shipped ones. Build leaves the output directory and the error text
// in the members for the test to examine.
class DesignBuildTest : public TempHomeTest {
protected:
    // Runs the build over the shipped sources after theChange; answers its exit status.
    int Build(const std::function<void(const fs::path&)>& theChange)
    {
        const fs::path sources = myHome.GetPath() / "sources";
        // Copies the files directly inside the directory. A file that already exists at the target
        // makes the copy throw, so a second Build in one test needs the old copy removed first.
        fs::copy(fs::path(ORVANE_SOURCE_DIR) / "resources/bookdesigns", sources);
        theChange(sources);
        myOutput = myHome.GetPath() / "out";
        // The paths are quoted for the shell, and standard error goes to a file because
        // std::system does not hand it back.
        const std::string command = std::string("\"") + ORVANE_BDLBUILD_PATH + "\" \"" + sources.string() + "\" \"" +
                                    myOutput.string() + "\" 2> \"" + (myHome.GetPath() / "errors.txt").string() + "\"";
        // The value is passed on as std::system gives it, so tests compare it with 0 and not with
        // a particular code.
        const int status = std::system(command.c_str());
        myErrors = ReadFile(myHome.GetPath() / "errors.txt");
        return status;
    }
    fs::path myOutput;
    std::string myErrors;
};

} // namespace

TEST_F(DesignBuildTest, TheShippedSourcesGiveEveryDesignAndTheCoreStore)
{
    ASSERT_EQ(Build([](const fs::path&) {}), 0) << myErrors;
    EXPECT_EQ(myErrors, "");
    int designs = 0;
    // Counts designs that are not empty: the condition adds 1 or 0.
    for (const fs::directory_entry& entry : fs::directory_iterator(myOutput))
        designs += entry.path().extension() == ".bditem" && entry.file_size() > 0;
    EXPECT_EQ(designs, 32);
    // Design numbers have gaps: 34 exists although there are 32 designs, and 11 does not.
    EXPECT_TRUE(fs::exists(myOutput / "34.bditem"));
    EXPECT_FALSE(fs::exists(myOutput / "11.bditem"));
    EXPECT_TRUE(fs::exists(myOutput / "core/udata.xxx"));
    EXPECT_FALSE(fs::exists(myOutput / "core/store.lck"));
}

TEST_F(DesignBuildTest, AnyBoxOrMissingDesignFailsTheBuild)
{
    // One GALLEY with 128 buttons, one more than the 127 viewers the report names as the limit.
    std::string wide = "layout 1 { VWITEM { GALLEY { XPOS = 0; LAYOUTRULE = LR_VERTICAL\n";
    for (int i = 0; i < 128; ++i)
        wide += "BUTTON { TITLE = \"b\" }\n";
    wide += "} } }\n";
    // An empty mySource means that the file is deleted rather than written empty.
    const struct { const char* myName; std::string mySource; const char* myReport; } cases[] = {
        {"a warning", wide, "box \"Warning!\": ## bdlc: more than 127 viewers"},
        {"an error", "layout 1 { VWITEM { FOO = 1 } }\n", "box \"Book Design General Error\": Parse Error: File "},
        {"no source", "", "design 27 was not made"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.myName);
        fs::remove_all(myHome.GetPath() / "sources");
        fs::remove_all(myHome.GetPath() / "out");
        EXPECT_NE(Build([&](const fs::path& theSources) {
                      if (c.mySource.empty())
                          fs::remove(theSources / "rfu2.bdl");
                      else
                          std::ofstream(theSources / "rfu2.bdl", std::ios::trunc) << c.mySource;
                  }),
                  0);
        // The report may stand anywhere in the error text, since other lines can surround it.
        EXPECT_NE(myErrors.find(c.myReport), std::string::npos) << myErrors;
    }
}
