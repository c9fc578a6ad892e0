#pragma once
// The readable content tree that the service store is seeded from: UTF-8 text files with a header
// of "Key: value" lines (keys ignore case; a repeated key makes a list), a blank line, then the
// body. A directory is a folder described by its folder.txt; its children are the entries in it,
// ordered by file name unless "Order:" lists them. What each kind of file builds is a row of the
// content type table (lsContentTypes), found by the file's name.
//
// Reading checks the whole tree before anything is built and collects every error with its file
// and line: unknown keys, characters outside Windows-1252, ids given twice or colliding, links to
// paths that are not in the tree.

#include "items/oid.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct lsContentType;

struct lsContentValue {
    std::string myText;
    int myLine = 0;
};

struct lsContentEntry {
    std::string myPath;                 // relative to the tree, '/' separated; a folder's is its directory
    std::string myFile;                 // the file read, relative to the tree
    const lsContentType* myType = nullptr;
    std::map<std::string, std::vector<lsContentValue>> myKeys;   // by lower-case key
    std::string myBody;
    std::vector<std::string> myChildren;   // a folder's child entries (paths), in order
    zOID myID;

    const lsContentValue* Find(const std::string& theKey) const;
    std::string Get(const std::string& theKey, const std::string& theDefault = {}) const;
};

struct lsContentError {
    std::string myFile;
    int myLine = 0;
    std::string myText;
    std::string Format() const;
};

class lsContentTree {
public:
    // The catalog every seeded item and folder lives in unless its Id names another.
    static constexpr uint16_t kHomeCatalog = 4101;
    // Hashed object numbers lie in this range; numbers made at run time start above it.
    static constexpr uint32_t kFirstHashedNumber = 10'000;
    static constexpr uint32_t kLastHashedNumber = 9'999'999;

    // Reads and checks the tree under theRoot; theErrors gets every error, in file order.
    static lsContentTree Read(const std::filesystem::path& theRoot, std::vector<lsContentError>& theErrors);

    const std::vector<lsContentEntry>& GetEntries() const { return myEntries; }
    // The tree's directory; its files/ holds the files that items carry (library packages).
    const std::filesystem::path& GetRoot() const { return myRoot; }
    const lsContentEntry* Find(const std::string& thePath) const;
    // The number of a path's id when none is given: FNV-1a of the path, reduced into the hashed range.
    static uint32_t HashNumber(const std::string& thePath);
    // An "Id:" value: a well-known name or "catalog:number"; nothing when it is neither.
    static std::optional<zOID> ParseID(const std::string& theText);

private:
    std::filesystem::path myRoot;
    std::vector<lsContentEntry> myEntries;   // parents before their children
    std::map<std::string, size_t> myIndex;
};
