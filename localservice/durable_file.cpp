/*
 * Writes small files and line logs so that they survive a crash, and reads them back. Replace and
 * Append both send their bytes through WriteAll and sync the file before reporting success, then
 * sync the directory where a name has appeared or changed. ReadLog builds on Read and may shorten
 * the file it reads, so reading a log needs write access when its tail is torn.
 */
#include "localservice/durable_file.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool WriteAll(int theFd, std::string_view theBytes)
{
    // One write may take only part of the bytes, so the loop drops what was taken and goes on with
    // the rest; a signal before anything was written just repeats the call.
    while (!theBytes.empty()) {
        const ssize_t written = ::write(theFd, theBytes.data(), theBytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        theBytes.remove_prefix(size_t(written));
    }
    return true;
}

// A file's new name (or its making) lasts once its directory is synced.
void SyncDirectory(const std::filesystem::path& theFile)
{
    const std::filesystem::path parent = theFile.has_parent_path() ? theFile.parent_path() : std::filesystem::path(".");
    const int dir = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

} // namespace

bool lsDurableFile::Replace(const std::filesystem::path& theFile, std::string_view theContents, bool theIsPrivate)
{
    // The new file stands in the same directory because rename replaces a file in one step only
    // within one file system.
    const std::filesystem::path next = theFile.string() + ".new";
    const int fd = ::open(next.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, theIsPrivate ? 0600 : 0644);
    if (fd < 0)
        return false;
    // The sync comes before the rename: otherwise the name could point at contents that never
    // reached the disk.
    const bool isWritten = WriteAll(fd, theContents) && ::fsync(fd) == 0;
    ::close(fd);
    if (!isWritten || ::rename(next.c_str(), theFile.c_str()) != 0) {
        ::unlink(next.c_str());
        return false;
    }
    SyncDirectory(theFile);
    return true;
}

bool lsDurableFile::Append(const std::filesystem::path& theFile, std::string_view theLine)
{
    std::error_code error;
    // Asked before the open, since O_CREAT makes the file and the answer would then always be no.
    const bool isNew = !std::filesystem::exists(theFile, error);
    const int fd = ::open(theFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    struct stat before {};
    bool isWritten = ::fstat(fd, &before) == 0;
    isWritten = isWritten && WriteAll(fd, theLine) && ::fdatasync(fd) == 0;
    // A line written in part would run into the next one appended: it goes again.
    if (!isWritten && before.st_size >= 0 && ::ftruncate(fd, before.st_size) == 0)
        ::fdatasync(fd);
    ::close(fd);
    if (isWritten && isNew)
        SyncDirectory(theFile);
    return isWritten;
}

std::optional<std::string> lsDurableFile::Read(const std::filesystem::path& theFile, size_t theLimit)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(theFile, error);
    if (error || size > theLimit)
        return std::nullopt;
    std::ifstream in(theFile, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

std::optional<lsDurableFile::Log> lsDurableFile::ReadLog(const std::filesystem::path& theFile, size_t theLimit)
{
    std::optional<std::string> text = Read(theFile, theLimit);
    if (!text)
        return std::nullopt;
    Log log;
    const size_t end = text->rfind('\n');
    // For "a\nb\nc" the last line end is at 3, so 4 bytes are whole and the "c" is cut; with no
    // line end at all, nothing is kept.
    const size_t whole = end == std::string::npos ? 0 : end + 1;
    if (whole < text->size()) {
        std::error_code error;
        std::filesystem::resize_file(theFile, whole, error);
        if (error)
            return std::nullopt;
        text->resize(whole);
        log.myIsCut = true;
    }
    log.myLines = std::move(*text);
    return log;
}
