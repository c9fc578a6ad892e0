#pragma once
// What the tests of the companion programs share: a private runtime and configuration directory
// (so the sockets and the autostart entry are the test's own, never the user's), a window that
// listens under a class name and writes down what reaches it, and a stand-in program that writes
// its arguments to a file.

#include "platform/ui/application.h"
#include "platform/ui/program_link.h"
#include "platform/ui/view.h"
#include "shell/companion_programs.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The build's programs: the directory that holds the client.
inline std::filesystem::path BuiltProgramsDirectory()
{
#ifdef ORVANE_PROGRAM_PATH
    return std::filesystem::path(ORVANE_PROGRAM_PATH).parent_path();
#else
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "programs";
#endif
}

class cPrivateDesktop {
public:
    cPrivateDesktop()
    {
        std::string theTemplate = (std::filesystem::temp_directory_path() / "orvane-desktop-XXXXXX").string();
        myDirectory = mkdtemp(theTemplate.data());
        std::filesystem::create_directories(myDirectory / "run");
        chmod((myDirectory / "run").c_str(), 0700);
        Replace("XDG_RUNTIME_DIR", (myDirectory / "run").string());
        Replace("XDG_CONFIG_HOME", (myDirectory / "config").string());
    }
    ~cPrivateDesktop()
    {
        std::error_code theError;
        std::filesystem::remove_all(myDirectory, theError);
        for (auto& [theName, theValue] : mySaved) {
            if (theValue)
                setenv(theName.c_str(), theValue->c_str(), 1);
            else
                unsetenv(theName.c_str());
        }
        zCompanionPrograms::SetDirectory({});
    }
    const std::filesystem::path& GetPath() const { return myDirectory; }

    // A program named theName in a directory of its own, which writes its arguments, one a line,
    // to theName.args beside it; the companion programs are then looked for there.
    std::filesystem::path WriteRecordingProgram(const std::string& theName)
    {
        const std::filesystem::path theDirectory = myDirectory / "programs";
        std::filesystem::create_directories(theDirectory);
        const std::filesystem::path thePath = theDirectory / theName;
        std::ofstream(thePath) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"$0.args.new\"\nmv \"$0.args.new\" \"$0.args\"\n";
        chmod(thePath.c_str(), 0755);
        zCompanionPrograms::SetDirectory(theDirectory);
        return thePath.string() + ".args";
    }

private:
    void Replace(const std::string& theName, const std::string& theValue)
    {
        const char* theBefore = std::getenv(theName.c_str());
        mySaved.emplace_back(theName, theBefore ? std::optional<std::string>(theBefore) : std::nullopt);
        setenv(theName.c_str(), theValue.c_str(), 1);
    }

    std::filesystem::path myDirectory;   // not the program's home: that stays the test's
    std::vector<std::pair<std::string, std::optional<std::string>>> mySaved;
};

// A hidden window that listens as theClass and keeps every message that reaches it.
class cMessageCatcher : public cView {
public:
    struct Message {
        uint16_t myMessage;
        uint16_t myWParam;
        intptr_t myLParam;
    };
    explicit cMessageCatcher(std::string_view theClass) : cView(nullptr, cRect(0, 0, 10, 10), 0, 0)
    {
        myLink = cProgramLink::Listen(theClass, *this);
    }
    ~cMessageCatcher() override { myLink.reset(); }
    intptr_t HandleMessage(uint16_t theMessage, uint16_t theWParam, intptr_t theLParam, uint16_t theWord) override
    {
        if (theMessage >= 0x0400)
            myMessages.push_back({theMessage, theWParam, theLParam});
        return cView::HandleMessage(theMessage, theWParam, theLParam, theWord);
    }
    bool IsListening() const { return myLink != nullptr; }
    std::vector<Message> myMessages;

private:
    std::unique_ptr<cProgramLink> myLink;
};

inline std::string ReadWholeFile(const std::filesystem::path& thePath)
{
    std::ifstream theFile(thePath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(theFile), std::istreambuf_iterator<char>());
}
