// UTF-8 (our own text) to and from UTF-16 (what the wide Windows calls take): the one
// conversion every part of the product uses. Text that is not valid in its encoding comes out
// with replacement characters; text longer than a Windows call takes comes out empty.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

// The same into a caller's buffer, for code that must not allocate (a library's thread-local
// storage): at most capacity - 1 bytes and a terminating null, only whole characters. Returns
// the bytes written before the null; 0 with an empty string when nothing fits or capacity is 0.
size_t Utf8FromWide(std::wstring_view text, char* out, size_t capacity);
