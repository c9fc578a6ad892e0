#pragma once
// Helpers for tests that kill a store and look at what is left: a child process that runs a piece
// of work, a check of every record file's chain and every index key, and a copy of the data
// directory whose index files are rebuilt.

#include "items/storable.h"
#include "platform/core/file_faults.h"
#include "store/ctree_index.h"
#include "store/file_iterator.h"
#include "store/storable_file.h"
#include "store/store_file_spec.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Runs theWork in a child process. Answers how the child ended: "killed" (SIGKILL, by a fault or
// by the parent), "done" (theWork returned), or "failed: ..." with the error it raised.
inline std::string RunInChild(const std::function<void()>& theWork)
{
    int ends[2];
    if (pipe(ends) != 0)
        return "failed: no pipe";
    const pid_t child = fork();
    if (child < 0)
        return "failed: no fork";
    if (child == 0) {
        close(ends[0]);
        std::string outcome = "done";
        try {
            theWork();
        } catch (const std::exception& error) {
            outcome = std::string("failed: ") + error.what();
        }
        cFileFaults::Disarm();
        if (write(ends[1], outcome.data(), outcome.size()) < 0)
            _exit(3);
        _exit(0);
    }
    close(ends[1]);
    std::string outcome;
    char buffer[512];
    for (ssize_t got; (got = read(ends[0], buffer, sizeof buffer)) > 0;)
        outcome.append(buffer, size_t(got));
    close(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        return "killed";
    return outcome.empty() ? "failed: the child ended without a word" : outcome;
}

// Walks every record file's chain from its first record to its end and checks every key of both
// index files: it names the start of a live record whose check holds, of its own id and part, and
// every such record has its key. Answers the first fault found, empty when there is none. The
// store must be open.
inline std::string CheckRecordsAndKeys()
{
    std::set<uint32_t> live;
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> numbers;
    zFileIterator files(zFileSpec::RecordFile);
    while (files.Next())
        numbers.push_back(files.GetFileNumber());
    for (uint8_t number : numbers) {
        zStorableFile& file = zStorableFile::Get(number);
        const uint32_t length = file.GetLength();
        uint32_t offset = zStorableFile::kHeaderSize;
        while (offset < length) {
            if (offset + zRecordHeader::kSize > length)
                return "file " + std::to_string(number) + ": a header passes the end at " + std::to_string(offset);
            const zRecordHeader header = file.ReadRecordHeader(offset);
            if (uint64_t(offset) + header.GetSpan() > length)
                return "file " + std::to_string(number) + ": a block passes the end at " + std::to_string(offset);
            if (header.IsLive() && file.ReadRecord(offset, bytes))
                live.insert(zRecordAddress(number, offset).GetValue());
            offset += header.GetSpan();
        }
    }
    size_t keys = 0;
    for (uint8_t index : {uint8_t(1), uint8_t(2)}) {
        zKeyIterator walk(index);
        while (walk.Next()) {
            ++keys;
            const zRecordAddress address = walk.GetAddress();
            const std::string name = std::string(walk.GetzOID().FormatHex().View()) + " part " + std::to_string(walk.GetPart());
            if (!live.count(address.GetValue()))
                return "the key of " + name + " names no sound live record";
            zStorableFile::Get(address.GetFileNumber()).ReadRecord(address.GetOffset(), bytes);
            const zRecordHeader header = zRecordHeader::Decode(bytes.data());
            if (header.myPart != walk.GetPart() ||
                zStorable::PeekzOID(bytes.data() + zRecordHeader::kSize, header.myUsed) != walk.GetzOID())
                return "the key of " + name + " names another part's record";
        }
    }
    if (keys != live.size())
        return std::to_string(live.size()) + " sound live records but " + std::to_string(keys) + " keys";
    return {};
}

// Copies theHome's data directory to theCopy's, without its index files.
inline void CopyWithoutIndexes(const std::filesystem::path& theData, const std::filesystem::path& theCopy)
{
    std::filesystem::remove_all(theCopy);
    std::filesystem::create_directories(theCopy);
    for (const auto& entry : std::filesystem::directory_iterator(theData))
        if (entry.is_regular_file() && entry.path().extension() != ".xxy" && entry.path().filename() != "store.lck")
            std::filesystem::copy_file(entry.path(), theCopy / entry.path().filename());
}
