#pragma once
// How a viewer says why something it tried failed, from inside a catch block: a book-design
// exception once (its spare word marks it told), the program's own exceptions by their notice (a
// declined connection says nothing), the class library's by their message code, and anything else
// with theLastResort in an "Error!" box.

#include <cstdint>
#include <string_view>

// The code of the exception of a user who declined to connect or to pay: nothing to say.
inline constexpr uint16_t kUserDidntConnect = 13395;

void ReportViewerFailure(std::string_view theLastResort);
