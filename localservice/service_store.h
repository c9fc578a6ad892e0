#pragma once
// The service store: a client object store, opened without windows on the service root's store/
// directory, holding the content as the client's own objects. Seeding builds it from a content
// tree; serving reads it. One per process, as the client's store is.

#include <filesystem>
#include <string>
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
};
std::vector<std::string> SeedServiceStore(const lsSeedOptions& theOptions);
