#pragma once
// The store layer's two failures, each raised as the program's error with the close request:
// 13164 when a data file or directory cannot be made, opened, read, written or deleted (a short
// read or write among them), 13165 when an index file fails. The detail names the file.

#include <cstdint>
#include <string>

inline constexpr uint16_t kStoreFileError = 13164;
inline constexpr uint16_t kIndexFileError = 13165;

[[noreturn]] void RaiseStoreFileError(const std::string& theDetail);
[[noreturn]] void RaiseIndexFileError(const std::string& theDetail);
