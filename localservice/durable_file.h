#pragma once
// Replacing a small file of the service so that a crash leaves either the old or the new
// contents: a new file beside it is written, synced and renamed over it, then the directory is
// synced. Used for the members, the id counters and the port file. A log that only grows is
// appended to instead, each line synced before it counts, and read back with ReadLog.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

class lsDurableFile {
public:
    // False when any step failed; the old file is then still in place.
    static bool Replace(const std::filesystem::path& theFile, std::string_view theContents, bool theIsPrivate = false);
    // Adds theLine at the file's end (making the file when it is absent) and syncs it; false when
    // it could not be written whole. A crash in the middle leaves at most a last line without its
    // end, which the reader takes as never written.
    static bool Append(const std::filesystem::path& theFile, std::string_view theLine);
    // The whole file, or nothing when it is absent or over theLimit bytes.
    static std::optional<std::string> Read(const std::filesystem::path& theFile, size_t theLimit = 1 << 20);

    struct Log {
        std::string myLines;   // every whole line, each with its end
        bool myIsCut = false;  // a last line without its end was dropped
    };
    // The whole lines of a log that Append writes. A last line without its end was being written
    // when the program stopped, so it was never acknowledged: it is dropped, and cut off the file
    // so that the next line appended starts a line of its own. Nothing when the file is absent,
    // over theLimit bytes, or cannot be cut.
    static std::optional<Log> ReadLog(const std::filesystem::path& theFile, size_t theLimit);
};
