// UTF-8 (the product's own text) to and from UTF-16 (what the wide Windows calls take).
#pragma once

#include <string>
#include <string_view>

std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);
