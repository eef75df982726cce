#include "platform/ExecutablePath.h"
#include "platform/WinTypes.h"
#include "system/WideText_win32.h"

std::string ExecutablePath() {
    // Long paths need more than MAX_PATH; grow until the name fits.
    std::wstring buf(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 6; ++attempt) {
        const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) {
            return {};
        }
        if (n < buf.size()) {
            buf.resize(n);
            return Utf8FromWide(buf);
        }
        buf.resize(buf.size() * 2);
    }
    return {};
}
