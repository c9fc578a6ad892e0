#pragma once
// The service store: a client object store, opened without windows on the service root's store/
// directory, holding the content as the client's own objects. Seeding builds it from a content
// tree; serving reads it. One per process, as the client's store is.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class lsServiceStore {
public:
    // The store's directory under a service root.
    static std::filesystem::path StoreDirectory(const std::filesystem::path& theRoot);
    // The classes that the store holds, registered once per process.
    static void RegisterClasses();

    // Opens the store in theDirectory (made when missing); throws std::runtime_error when it cannot.
    explicit lsServiceStore(const std::filesystem::path& theDirectory);
    // Writes everything back and closes the store.
    ~lsServiceStore();
    lsServiceStore(const lsServiceStore&) = delete;
    lsServiceStore& operator=(const lsServiceStore&) = delete;
};

// ovservice seed: builds ROOT's store from the content tree in DIR. Answers the errors that kept it
// from seeding (every one of the tree, with file and line), empty when seeded.
struct lsSeedOptions {
    std::filesystem::path myContent;
    std::filesystem::path myRoot;
    bool myForce = false;   // an existing store is moved aside, never deleted
    uint32_t mySeedTime = 0;   // 0: now
    std::filesystem::path myDesigns;   // the built-in designs' stored items, NN.bditem; empty: none
    // Called at each step of putting a built seed in place (tests stop the process there).
    std::function<void(std::string_view theStep)> myStepHook;
};
std::vector<std::string> SeedServiceStore(const lsSeedOptions& theOptions);
// What a seed that was cut short left in theRoot: a complete one is put in place, anything else
// goes. Run before a root is seeded or served. Answers an error, empty when the root is whole.
std::string CompleteInterruptedSeed(const std::filesystem::path& theRoot);
