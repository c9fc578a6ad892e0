#pragma once
// One index file of the index file manager: fixed 10-byte keys, each unique, each with a 32-bit
// value; exact find, add, delete and a first/next walk in unsigned byte order. The file is one
// LMDB environment in a single file at the path given, with no lock file of LMDB's beside it: the
// store that uses it holds its own lock on the whole data directory, so one process writes it.
// Every change is its own transaction, so a killed process leaves the file as of the last call
// that returned. Normal outcomes, and files that cannot be opened or are damaged, come back
// as status codes; nothing here throws.

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

struct MDB_env;
struct MDB_txn;

class cIndexFile {
public:
    enum Status : uint16_t {
        Success = 0,
        KeyExists = 2,     // Add of a key that is there already
        NoSuchKey = 4,     // Delete, Find or Next of an absent key; First/Next past the end
        CannotOpen = 12,   // the file does not exist or cannot be opened or made
        Corrupt = 14,      // the file is not an index file of ours, or is damaged or cut short
        NotOpen = 20,      // no file is open
        Failed = 30,       // the file system refused a change (disk full, i/o error)
    };

    static constexpr uint32_t kKeyLength = 10;
    using Key = std::array<uint8_t, kKeyLength>;

    cIndexFile() = default;
    ~cIndexFile();   // closes
    cIndexFile(const cIndexFile&) = delete;
    cIndexFile& operator=(const cIndexFile&) = delete;

    // Opens an existing file: CannotOpen when there is none, Corrupt when it is damaged (checked
    // through to every key: a file that opens is one that can be walked).
    Status Open(const std::filesystem::path& thePath);
    // The checks of Open on a file that is not kept open: read only, so nothing is written unless
    // the full check ran, after which the file is synced and stamped as a close would.
    static Status Check(const std::filesystem::path& thePath);
    // Makes a new, empty file, replacing one that is there.
    Status Create(const std::filesystem::path& thePath);
    // Writes everything to the disk and closes; Success also when nothing was open. A file opened
    // as its last clean close left it and not changed since is on the disk already.
    Status Close();
    bool IsOpen() const { return myEnv != nullptr; }
    const std::filesystem::path& GetPath() const { return myPath; }

    Status Add(const Key& theKey, uint32_t theValue);
    Status Find(const Key& theKey, uint32_t* theValue) const;
    // Sets the key's value, adding the key when it is absent, in one change; theOld (may be null)
    // gets the value it held, 0 when it was absent.
    Status Replace(const Key& theKey, uint32_t theValue, uint32_t* theOld);
    // Deletes the key; theValue (may be null) gets what it held.
    Status Delete(const Key& theKey, uint32_t* theValue);
    // One key's new value for ReplaceAll; 0 deletes the key (an absent one is no failure).
    struct Change {
        Key myKey{};
        uint32_t myValue = 0;
    };
    // Every change in one transaction: all of them are made or none. theOld (may be null) gets
    // each key's value before, 0 for an absent key, in the changes' order.
    Status ReplaceAll(std::span<const Change> theChanges, std::vector<uint32_t>* theOld);
    // The smallest key: NoSuchKey when the file is empty.
    Status First(Key* theKey, uint32_t* theValue) const;
    // The key after theKey, which must exist (NoSuchKey otherwise, and at the end).
    Status Next(Key* theKey, uint32_t* theValue) const;
    // Number of keys.
    uint64_t GetCount() const;

private:
    enum class Mode { Existing, Create, ReadOnly };
    Status OpenChecked(const std::filesystem::path& thePath, Mode theMode);
    Status OpenEnvironment(const std::filesystem::path& thePath, Mode theMode);
    Status Verify() const;
    Status Walk(Key* theKey, uint32_t* theValue, bool theFromKey) const;
    Status Put(const Key& theKey, uint32_t theValue, uint32_t* theOld, bool theOverwrite);
    // A write transaction; the file then needs its sync at the close.
    int BeginWrite(MDB_txn** theTxn);
    void CloseQuietly();

    MDB_env* myEnv = nullptr;
    mutable MDB_txn* myReadTxn = nullptr;
    unsigned int myDbi = 0;
    std::filesystem::path myPath;
    // The file is on the disk as the close that stamped it synced it, and nothing wrote it since.
    bool myIsOnDisk = false;
};
