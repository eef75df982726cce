/*
 * Converts between UTF-8 and UTF-16 with the Windows calls. The functions that return a string
 * call twice, first to measure and then to fill; the one that writes to a caller's buffer converts
 * in a single call and allocates nothing. Each of them checks the input length with FitsACall
 * before converting.
 */
#include "system/WideText_win32.h"

#include <windows.h>

namespace {

// The Windows calls count in int.
bool FitsACall(size_t length) {
    // The calls report a length of 0 as an error, and 0x7FFFFFFF is the largest int.
    return length > 0 && length <= 0x7FFFFFFF;
}

}  // namespace

std::wstring WideFromUtf8(std::string_view text) {
    if (!FitsACall(text.size())) {
        return {};
    }
    // The length is passed explicitly, so text needs no terminating null and n does not count one.
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (n <= 0) {
        return {};
    }
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

std::string Utf8FromWide(std::wstring_view text) {
    if (!FitsACall(text.size())) {
        return {};
    }
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                      nullptr, 0, nullptr, nullptr);
    if (n <= 0) {
        return {};
    }
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                        nullptr, nullptr);
    return out;
}

size_t Utf8FromWide(std::wstring_view text, char* out, size_t capacity) {
    if (capacity == 0) {
        return 0;
    }
    // Leaves the caller an empty string if the length check below returns early.
    out[0] = '\0';
    if (!FitsACall(text.size()) || capacity - 1 > 0x7FFFFFFF) {
        return 0;
    }
    // WideCharToMultiByte fails on a buffer too small rather than cut a character in two.
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out,
                                      static_cast<int>(capacity - 1), nullptr, nullptr);
    const size_t written = n > 0 ? static_cast<size_t>(n) : 0;
    out[written] = '\0';
    return written;
}
