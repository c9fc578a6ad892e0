#include "platform/index/index_file.h"

#include "platform/index/index_pages_p.h"

#include <fcntl.h>
#include <lmdb.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>
#include <vector>

namespace {

// The map is address space only; the file grows as keys are added.
constexpr size_t kMapSize = size_t(1) << 32;
// Every file LMDB makes holds its two meta pages; nothing shorter can be one of ours.
constexpr uintmax_t kSmallestFile = 2 * 4096;

MDB_val ValueOf(const void* theData, size_t theSize)
{
    MDB_val value;
    value.mv_size = theSize;
    value.mv_data = const_cast<void*>(theData);
    return value;
}

bool IsDamage(int theCode)
{
    return theCode == MDB_INVALID || theCode == MDB_CORRUPTED || theCode == MDB_PAGE_NOTFOUND ||
           theCode == MDB_VERSION_MISMATCH || theCode == MDB_INCOMPATIBLE || theCode == MDB_BAD_TXN;
}

// A key/value pair of a file of ours: 10 bytes and 4.
bool IsOurs(const MDB_val& theKey, const MDB_val& theValue)
{
    return theKey.mv_size == cIndexFile::kKeyLength && theValue.mv_size == sizeof(uint32_t);
}

// Keys are compared as LMDB's default order does: byte by byte.
bool IsAfter(const MDB_val& theKey, const cIndexFile::Key& theOther)
{
    return std::memcmp(theKey.mv_data, theOther.data(), cIndexFile::kKeyLength) > 0;
}

uint32_t ReadValue(const MDB_val& theValue)
{
    const auto* bytes = static_cast<const uint8_t*>(theValue.mv_data);
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// A read-only transaction for one call. The file keeps one, reset between calls and renewed for
// the next, so a lookup allocates nothing.
class cReadTxn {
public:
    cReadTxn(MDB_env* theEnv, MDB_txn*& theKept) : myTxn(theKept)
    {
        myCode = myTxn ? mdb_txn_renew(myTxn) : mdb_txn_begin(theEnv, nullptr, MDB_RDONLY, &myTxn);
        if (myCode != MDB_SUCCESS && myTxn) {
            mdb_txn_abort(myTxn);
            myTxn = nullptr;
        }
    }
    ~cReadTxn()
    {
        if (myTxn)
            mdb_txn_reset(myTxn);
    }
    cReadTxn(const cReadTxn&) = delete;
    cReadTxn& operator=(const cReadTxn&) = delete;
    bool IsOk() const { return myCode == MDB_SUCCESS; }
    MDB_txn* Get() const { return myTxn; }

private:
    MDB_txn*& myTxn;
    int myCode;
};

bool ArePagesSound(const std::filesystem::path& thePath, uintmax_t theSize)
{
    if (theSize > kMapSize)
        return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(theSize));
    std::ifstream in(thePath, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size())))
        return false;
    return AreIndexPagesSound(bytes);
}

// A clean close leaves a stamp beside the file: what the file system says of the file (device,
// inode, size, times of change) and a copy of its two meta pages' headers. An open that finds the
// stamp true of the file trusts the pages the full check passed before the close; an open takes
// the stamp away, so a process that dies with the file open leaves none. Anything that writes the
// file afterwards moves its times of change; a write in the same tick of the file system's clock
// as the stamp leaves them as they were, so a file changed no earlier than its stamp was written
// is never trusted.
std::filesystem::path StampPath(const std::filesystem::path& thePath)
{
    std::filesystem::path stamp = thePath;
    stamp += ".clean";
    return stamp;
}

bool IsBefore(const struct timespec& theTime, const struct timespec& theOther)
{
    return theTime.tv_sec < theOther.tv_sec || (theTime.tv_sec == theOther.tv_sec && theTime.tv_nsec < theOther.tv_nsec);
}

void AppendNumber(std::vector<uint8_t>& theStamp, uint64_t theNumber)
{
    for (int shift = 0; shift < 64; shift += 8)
        theStamp.push_back(uint8_t(theNumber >> shift));
}

// The stamp the file at thePath would have now; empty when it cannot be read.
std::vector<uint8_t> StampOf(const std::filesystem::path& thePath, struct stat* theStat)
{
    const int fd = ::open(thePath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return {};
    std::vector<uint8_t> stamp;
    uint8_t meta[2][kIndexMetaBytes];
    if (::fstat(fd, theStat) == 0 && S_ISREG(theStat->st_mode) &&
        ::pread(fd, meta[0], kIndexMetaBytes, 0) == ssize_t(kIndexMetaBytes)) {
        const uint32_t pageSize = IndexPageSizeOf(meta[0]);
        if (pageSize != 0 && ::pread(fd, meta[1], kIndexMetaBytes, pageSize) == ssize_t(kIndexMetaBytes)) {
            for (uint64_t number : {uint64_t(theStat->st_dev), uint64_t(theStat->st_ino), uint64_t(theStat->st_size),
                                    uint64_t(theStat->st_mtim.tv_sec), uint64_t(theStat->st_mtim.tv_nsec),
                                    uint64_t(theStat->st_ctim.tv_sec), uint64_t(theStat->st_ctim.tv_nsec)})
                AppendNumber(stamp, number);
            stamp.insert(stamp.end(), meta[0], meta[0] + kIndexMetaBytes);
            stamp.insert(stamp.end(), meta[1], meta[1] + kIndexMetaBytes);
        }
    }
    ::close(fd);
    return stamp;
}

// Whether the file's stamp is there and true of it.
bool IsStampTrue(const std::filesystem::path& thePath)
{
    struct stat file {};
    const std::vector<uint8_t> expected = StampOf(thePath, &file);
    if (expected.empty())
        return false;
    const int fd = ::open(StampPath(thePath).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat stamp {};
    std::vector<uint8_t> read(expected.size() + 1);
    const bool isTrue = ::fstat(fd, &stamp) == 0 && S_ISREG(stamp.st_mode) &&
                        ::read(fd, read.data(), read.size()) == ssize_t(expected.size()) &&
                        std::equal(expected.begin(), expected.end(), read.begin()) && IsBefore(file.st_ctim, stamp.st_mtim);
    ::close(fd);
    return isTrue;
}

// After a clean close; a stamp that cannot be written only costs the next open the full check.
void WriteStamp(const std::filesystem::path& thePath)
{
    struct stat file {};
    const std::vector<uint8_t> stamp = StampOf(thePath, &file);
    const std::filesystem::path stampPath = StampPath(thePath);
    if (stamp.empty())
        return;
    const int fd = ::open(stampPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return;
    const bool written = ::write(fd, stamp.data(), stamp.size()) == ssize_t(stamp.size());
    ::close(fd);
    if (!written)
        ::unlink(stampPath.c_str());
}

void RemoveStamp(const std::filesystem::path& thePath) { ::unlink(StampPath(thePath).c_str()); }

} // namespace

cIndexFile::~cIndexFile() { CloseQuietly(); }

cIndexFile::Status cIndexFile::Open(const std::filesystem::path& thePath)
{
    Close();
    return OpenChecked(thePath, Mode::Existing);
}

cIndexFile::Status cIndexFile::Check(const std::filesystem::path& thePath)
{
    cIndexFile file;
    const Status checked = file.OpenChecked(thePath, Mode::ReadOnly);
    if (checked != Success || file.myIsOnDisk)
        return checked;
    // What the full check passed is made to last, as the close after a read-write open does.
    const int fd = ::open(thePath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    const bool synced = fd >= 0 && ::fdatasync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    file.CloseQuietly();
    if (synced)
        WriteStamp(thePath);
    return Success;
}

cIndexFile::Status cIndexFile::OpenChecked(const std::filesystem::path& thePath, Mode theMode)
{
    std::error_code error;
    const auto status = std::filesystem::status(thePath, error);
    if (error || !std::filesystem::is_regular_file(status))
        return CannotOpen;
    const uintmax_t size = std::filesystem::file_size(thePath, error);
    if (error)
        return CannotOpen;
    // LMDB would take an empty file for a new one and a short one would fault when mapped.
    if (size < kSmallestFile)
        return Corrupt;
    // LMDB trusts its pages: they are checked before it maps them, unless the file is as a
    // clean close left it.
    const bool isChecked = IsStampTrue(thePath);
    // Only a file that may be written loses its stamp while it is open.
    if (theMode != Mode::ReadOnly)
        RemoveStamp(thePath);
    if (!isChecked && !ArePagesSound(thePath, size))
        return Corrupt;
    if (Status opened = OpenEnvironment(thePath, theMode); opened != Success)
        return opened;

    MDB_envinfo info;
    MDB_stat stat;
    if (mdb_env_info(myEnv, &info) != MDB_SUCCESS || mdb_env_stat(myEnv, &stat) != MDB_SUCCESS ||
        size < uintmax_t(info.me_last_pgno + 1) * stat.ms_psize) {
        CloseQuietly();
        return Corrupt;
    }
    if (Status verified = isChecked ? Success : Verify(); verified != Success) {
        CloseQuietly();
        return verified;
    }
    // A checked file may hold what a killed process handed the kernel: only a trusted stamp says
    // that the close before synced it. The sync costs a flush of the disk's cache even when there
    // is nothing to write.
    myIsOnDisk = isChecked;
    return Success;
}

cIndexFile::Status cIndexFile::Create(const std::filesystem::path& thePath)
{
    Close();
    std::error_code error;
    std::filesystem::remove(thePath, error);
    if (error)
        return CannotOpen;
    RemoveStamp(thePath);
    return OpenEnvironment(thePath, Mode::Create);
}

cIndexFile::Status cIndexFile::OpenEnvironment(const std::filesystem::path& thePath, Mode theMode)
{
    const bool theCreate = theMode == Mode::Create;
    if (mdb_env_create(&myEnv) != MDB_SUCCESS) {
        myEnv = nullptr;
        return CannotOpen;
    }
    mdb_env_set_mapsize(myEnv, kMapSize);
    // No sync per change: a killed process keeps what the kernel was handed; Close syncs.
    // Read only, LMDB also leaves out its buffers for writing (megabytes, cleared at every open).
    const unsigned flags = MDB_NOSUBDIR | MDB_NOLOCK | MDB_NOSYNC | MDB_NOMETASYNC | MDB_NORDAHEAD |
                           (theMode == Mode::ReadOnly ? MDB_RDONLY : 0u);
    const int opened = mdb_env_open(myEnv, thePath.c_str(), flags, 0644);
    if (opened != MDB_SUCCESS) {
        CloseQuietly();
        return IsDamage(opened) ? Corrupt : CannotOpen;
    }
    MDB_txn* txn = nullptr;
    int code = theCreate ? BeginWrite(&txn) : mdb_txn_begin(myEnv, nullptr, MDB_RDONLY, &txn);
    if (code == MDB_SUCCESS) {
        code = mdb_dbi_open(txn, nullptr, 0, &myDbi);
        code = code == MDB_SUCCESS ? mdb_txn_commit(txn) : (mdb_txn_abort(txn), code);
    }
    if (code != MDB_SUCCESS) {
        CloseQuietly();
        return theCreate && !IsDamage(code) ? CannotOpen : Corrupt;
    }
    myPath = thePath;
    return Success;
}

cIndexFile::Status cIndexFile::Verify() const
{
    cReadTxn txn(myEnv, myReadTxn);
    if (!txn.IsOk())
        return Corrupt;
    MDB_cursor* cursor = nullptr;
    if (mdb_cursor_open(txn.Get(), myDbi, &cursor) != MDB_SUCCESS)
        return Corrupt;
    MDB_val key, value;
    Key previous{};
    bool isFirst = true;
    int code = mdb_cursor_get(cursor, &key, &value, MDB_FIRST);
    while (code == MDB_SUCCESS && IsOurs(key, value)) {
        // LMDB does not check the order of what it reads: a damaged page can hold keys out of order
        // or twice, and a walk from key to key would then go round in circles.
        if (!isFirst && !IsAfter(key, previous))
            break;
        std::copy_n(static_cast<const uint8_t*>(key.mv_data), kKeyLength, previous.begin());
        isFirst = false;
        code = mdb_cursor_get(cursor, &key, &value, MDB_NEXT);
    }
    mdb_cursor_close(cursor);
    return code == MDB_NOTFOUND ? Success : Corrupt;
}

cIndexFile::Status cIndexFile::Close()
{
    if (!myEnv)
        return Success;
    const int synced = myIsOnDisk ? MDB_SUCCESS : mdb_env_sync(myEnv, 1);
    CloseQuietly();
    if (synced != MDB_SUCCESS)
        return Failed;
    WriteStamp(myPath);
    return Success;
}

void cIndexFile::CloseQuietly()
{
    if (myReadTxn)
        mdb_txn_abort(myReadTxn);
    myReadTxn = nullptr;
    if (myEnv)
        mdb_env_close(myEnv);
    myEnv = nullptr;
    myDbi = 0;
    myIsOnDisk = false;
}

int cIndexFile::BeginWrite(MDB_txn** theTxn)
{
    myIsOnDisk = false;
    return mdb_txn_begin(myEnv, nullptr, 0, theTxn);
}

cIndexFile::Status cIndexFile::Add(const Key& theKey, uint32_t theValue) { return Put(theKey, theValue, nullptr, false); }

cIndexFile::Status cIndexFile::Replace(const Key& theKey, uint32_t theValue, uint32_t* theOld)
{
    return Put(theKey, theValue, theOld, true);
}

cIndexFile::Status cIndexFile::Put(const Key& theKey, uint32_t theValue, uint32_t* theOld, bool theOverwrite)
{
    if (!myEnv)
        return NotOpen;
    const uint8_t bytes[4] = {uint8_t(theValue), uint8_t(theValue >> 8), uint8_t(theValue >> 16),
                              uint8_t(theValue >> 24)};
    MDB_txn* txn = nullptr;
    if (BeginWrite(&txn) != MDB_SUCCESS)
        return Failed;
    MDB_val key = ValueOf(theKey.data(), theKey.size());
    MDB_val value;
    int code = MDB_SUCCESS;
    if (theOld) {
        code = mdb_get(txn, myDbi, &key, &value);
        *theOld = code == MDB_SUCCESS && value.mv_size == sizeof(uint32_t) ? ReadValue(value) : 0;
        code = code == MDB_NOTFOUND ? MDB_SUCCESS : code;
    }
    if (code == MDB_SUCCESS) {
        value = ValueOf(bytes, sizeof bytes);
        code = mdb_put(txn, myDbi, &key, &value, theOverwrite ? 0 : MDB_NOOVERWRITE);
    }
    if (code != MDB_SUCCESS) {
        mdb_txn_abort(txn);
        return code == MDB_KEYEXIST ? KeyExists : IsDamage(code) ? Corrupt : Failed;
    }
    return mdb_txn_commit(txn) == MDB_SUCCESS ? Success : Failed;
}

cIndexFile::Status cIndexFile::Find(const Key& theKey, uint32_t* theValue) const
{
    if (!myEnv)
        return NotOpen;
    cReadTxn txn(myEnv, myReadTxn);
    if (!txn.IsOk())
        return Failed;
    MDB_val key = ValueOf(theKey.data(), theKey.size());
    MDB_val value;
    const int got = mdb_get(txn.Get(), myDbi, &key, &value);
    if (got == MDB_NOTFOUND)
        return NoSuchKey;
    if (got != MDB_SUCCESS || value.mv_size != sizeof(uint32_t))
        return Corrupt;
    if (theValue)
        *theValue = ReadValue(value);
    return Success;
}

cIndexFile::Status cIndexFile::Delete(const Key& theKey, uint32_t* theValue)
{
    if (!myEnv)
        return NotOpen;
    MDB_txn* txn = nullptr;
    if (BeginWrite(&txn) != MDB_SUCCESS)
        return Failed;
    MDB_val key = ValueOf(theKey.data(), theKey.size());
    MDB_val value;
    int code = mdb_get(txn, myDbi, &key, &value);
    if (code == MDB_SUCCESS && theValue)
        *theValue = value.mv_size == sizeof(uint32_t) ? ReadValue(value) : 0;
    if (code == MDB_SUCCESS)
        code = mdb_del(txn, myDbi, &key, nullptr);
    if (code != MDB_SUCCESS) {
        mdb_txn_abort(txn);
        return code == MDB_NOTFOUND ? NoSuchKey : IsDamage(code) ? Corrupt : Failed;
    }
    return mdb_txn_commit(txn) == MDB_SUCCESS ? Success : Failed;
}

cIndexFile::Status cIndexFile::ReplaceAll(std::span<const Change> theChanges, std::vector<uint32_t>* theOld)
{
    if (!myEnv)
        return NotOpen;
    MDB_txn* txn = nullptr;
    if (BeginWrite(&txn) != MDB_SUCCESS)
        return Failed;
    std::vector<uint32_t> old;
    int code = MDB_SUCCESS;
    for (const Change& change : theChanges) {
        MDB_val key = ValueOf(change.myKey.data(), change.myKey.size());
        MDB_val value;
        code = mdb_get(txn, myDbi, &key, &value);
        old.push_back(code == MDB_SUCCESS && value.mv_size == sizeof(uint32_t) ? ReadValue(value) : 0);
        const bool present = code == MDB_SUCCESS;
        code = code == MDB_NOTFOUND ? MDB_SUCCESS : code;
        if (code == MDB_SUCCESS && change.myValue != 0) {
            const uint8_t bytes[4] = {uint8_t(change.myValue), uint8_t(change.myValue >> 8),
                                      uint8_t(change.myValue >> 16), uint8_t(change.myValue >> 24)};
            value = ValueOf(bytes, sizeof bytes);
            code = mdb_put(txn, myDbi, &key, &value, 0);
        } else if (code == MDB_SUCCESS && present) {
            code = mdb_del(txn, myDbi, &key, nullptr);
        }
        if (code != MDB_SUCCESS)
            break;
    }
    if (code != MDB_SUCCESS) {
        mdb_txn_abort(txn);
        return IsDamage(code) ? Corrupt : Failed;
    }
    if (mdb_txn_commit(txn) != MDB_SUCCESS)
        return Failed;
    if (theOld)
        *theOld = std::move(old);
    return Success;
}

cIndexFile::Status cIndexFile::First(Key* theKey, uint32_t* theValue) const { return Walk(theKey, theValue, false); }

cIndexFile::Status cIndexFile::Next(Key* theKey, uint32_t* theValue) const { return Walk(theKey, theValue, true); }

cIndexFile::Status cIndexFile::Walk(Key* theKey, uint32_t* theValue, bool theFromKey) const
{
    if (!myEnv)
        return NotOpen;
    cReadTxn txn(myEnv, myReadTxn);
    MDB_cursor* cursor = nullptr;
    if (!txn.IsOk() || mdb_cursor_open(txn.Get(), myDbi, &cursor) != MDB_SUCCESS)
        return Failed;
    MDB_val key = ValueOf(theKey->data(), theKey->size());
    MDB_val value;
    int got = mdb_cursor_get(cursor, &key, &value, theFromKey ? MDB_SET : MDB_FIRST);
    if (got == MDB_SUCCESS && theFromKey)
        got = mdb_cursor_get(cursor, &key, &value, MDB_NEXT);
    mdb_cursor_close(cursor);
    if (got == MDB_NOTFOUND)
        return NoSuchKey;
    if (got != MDB_SUCCESS || !IsOurs(key, value) || (theFromKey && !IsAfter(key, *theKey)))
        return Corrupt;
    std::copy_n(static_cast<const uint8_t*>(key.mv_data), kKeyLength, theKey->begin());
    if (theValue)
        *theValue = ReadValue(value);
    return Success;
}

uint64_t cIndexFile::GetCount() const
{
    if (!myEnv)
        return 0;
    cReadTxn txn(myEnv, myReadTxn);
    MDB_stat stat;
    if (!txn.IsOk() || mdb_stat(txn.Get(), myDbi, &stat) != MDB_SUCCESS)
        return 0;
    return stat.ms_entries;
}
