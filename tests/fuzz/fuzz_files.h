#pragma once
// What the targets that read files share: a directory of the run's own, made at first use and
// removed with everything in it at exit, and the writing of one input file into it.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

class cFuzzDirectory {
public:
    // theName: the directory's name prefix under the system's temporary directory.
    explicit cFuzzDirectory(const char* theName)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (std::string(theName) + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        myPath = pattern;
    }
    ~cFuzzDirectory()
    {
        std::error_code ignored;
        std::filesystem::remove_all(myPath, ignored);
    }
    cFuzzDirectory(const cFuzzDirectory&) = delete;
    cFuzzDirectory& operator=(const cFuzzDirectory&) = delete;

    const std::filesystem::path& GetPath() const { return myPath; }
    void Write(const std::string& theName, std::string_view theText) const
    {
        std::filesystem::create_directories((myPath / theName).parent_path());
        std::ofstream(myPath / theName, std::ios::binary | std::ios::trunc) << theText;
    }

private:
    std::filesystem::path myPath;
};
