#pragma once
// Windows-1252 <-> UTF-8, used only at the window system's edge and for file names.
// The five bytes that Windows-1252 leaves undefined map to the C1 controls of the same value, so
// every byte string survives a round trip; a character outside the code page becomes '?'.

#include <cstdint>
#include <string>
#include <string_view>

std::string Cp1252ToUtf8(std::string_view theBytes);
std::string Utf8ToCp1252(std::string_view theUtf8);
char32_t Cp1252ToUnicode(uint8_t theByte);
int Cp1252FromUnicode(char32_t theChar);       // -1 when the code page has no such character
uint8_t Cp1252ToUpper(uint8_t theByte);
uint8_t Cp1252ToLower(uint8_t theByte);
bool Cp1252IsAlpha(uint8_t theByte);
