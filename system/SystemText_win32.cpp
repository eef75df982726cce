/*
 * Turns a Windows error code into a short UTF-8 phrase that fits inside a longer message.
 */
#include <windows.h>

#include "system/SystemText_win32.h"
#include "system/WideText_win32.h"

std::string SystemErrorText(unsigned long code) {
    wchar_t* pText = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the call stores the address of its own buffer in pText,
    // hence the cast; LocalFree must release it.
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&pText), 0, nullptr);
    std::string text =
        n != 0 && pText != nullptr ? Utf8FromWide(std::wstring_view(pText, n)) : std::string();
    if (pText != nullptr) {
        LocalFree(pText);
    }
    // The message ends a sentence and a line; ours go inside lines of their own.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' ||
                             text.back() == '.')) {
        text.pop_back();
    }
    // When the system has no text for a code such as 12345, the result is "error (error 12345)".
    return (text.empty() ? std::string("error") : text) + " (error " + std::to_string(code) + ")";
}
