#pragma once
// UTF-8 and UTF-16 conversion for the string classes.
#include <optional>
#include <string>
#include <string_view>

// Null when the bytes are not valid UTF-8.
std::optional<std::u16string> utf16FromUTF8(std::string_view utf8);
// A lone surrogate becomes U+FFFD.
std::string utf8FromUTF16(std::u16string_view utf16);
// The same into a string whose storage is reused.
void assignUTF8FromUTF16(std::string& utf8, std::u16string_view utf16);
