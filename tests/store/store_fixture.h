#pragma once
// A data directory of the store's own in a fresh home: the settings at their defaults with the
// root in the home, the directory made, the index library started; everything closed again after.
// LimitFileSize makes writes past a size fail (as a full disk does), for tests that break a write.

#include "platform/frame/kes_general.h"
#include "store/ctree_file.h"
#include "store/data_directory.h"
#include "store/file_manager.h"
#include "store/object_store_settings.h"
#include "tests/fixtures/core/temp_home.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>
#include <sys/resource.h>

class StoreDirectoryTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        zObjectStoreSettings::Get().Reset();
        zObjectStoreSettings::Get().myRootDirectory = cDynString(myHome.GetPath().string() + "/");
        PrepareDataDirectory();
        StartIndexLibrary();
    }
    void TearDown() override
    {
        StopIndexLibrary();
        zFileManager::GetRecordFiles().CloseAll();
        zObjectStoreSettings::Get().Reset();
    }
    std::string DataPath(std::string_view theName) const { return std::string(GetDataDirectory().View()) + std::string(theName); }
};

// Writes that would make any file longer than theBytes fail while the object lives.
class cFileSizeLimit {
public:
    explicit cFileSizeLimit(rlim_t theBytes)
    {
        getrlimit(RLIMIT_FSIZE, &mySaved);
        myHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = mySaved;
        limit.rlim_cur = theBytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~cFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &mySaved);
        std::signal(SIGXFSZ, myHandler);
    }
    cFileSizeLimit(const cFileSizeLimit&) = delete;
    cFileSizeLimit& operator=(const cFileSizeLimit&) = delete;

private:
    rlimit mySaved{};
    void (*myHandler)(int);
};

// The message code of the program's error that theWork raises; 0 when it raises none.
inline uint16_t CodeOf(const std::function<void()>& theWork)
{
    try {
        theWork();
    } catch (const xKesGeneral& error) {
        return error.GetCode();
    }
    return 0;
}
