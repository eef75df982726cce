// clang-format off
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
// clang-format on

#include <cstdio>

#include "platform/ThisLibrary.h"
#include "recorder/RecorderSystem.h"

namespace recorder {

const char* const kRecorderName = "zolvEYE_CAM.dll (recorder)";
const char* const kMakerLibraryName = "zolvEYE_CAM.maker.dll";

namespace {

std::wstring Wide(const std::string& utf8) {
    if (utf8.empty()) {
        return {};
    }
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                      static_cast<int>(utf8.size()), nullptr, 0);
    if (n <= 0) {
        return {};
    }
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                        out.data(), n);
    return out;
}

std::string Utf8(const wchar_t* text, size_t length) {
    if (length == 0) {
        return {};
    }
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0,
                                      nullptr, nullptr);
    if (n <= 0) {
        return {};
    }
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), out.data(), n, nullptr,
                        nullptr);
    return out;
}

// The system's words for an error code, without the trailing line break.
std::string SystemReason(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string out = n > 0 && text != nullptr ? Utf8(text, n) : std::string();
    if (text != nullptr) {
        LocalFree(text);
    }
    while (!out.empty() &&
           (out.back() == '\n' || out.back() == '\r' || out.back() == ' ' || out.back() == '.')) {
        out.pop_back();
    }
    return out + (out.empty() ? "" : " ") + "(error " + std::to_string(code) + ")";
}

// A drive-absolute (C:\...) or UNC (\\server\...) path: nothing the loader would look up.
bool IsAbsolute(const std::string& path) {
    const auto sep = [](char c) { return c == '\\' || c == '/'; };
    if (path.size() >= 3 &&
        ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
        path[1] == ':' && sep(path[2])) {
        return true;
    }
    return path.size() >= 3 && sep(path[0]) && sep(path[1]);
}

std::string Stamp(const SYSTEMTIME& t, const char* format) {
    char buf[32];
    std::snprintf(buf, sizeof buf, format, t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                  t.wSecond);
    return buf;
}

}  // namespace

std::string OwnFolder() {
    const std::string file = ThisLibraryFile();
    const size_t slash = file.find_last_of("\\/");
    if (slash == std::string::npos) {
        return {};
    }
    const std::string folder = file.substr(0, slash);
    return IsAbsolute(folder + "\\") ? folder : std::string();
}

void* LoadLibraryAt(const std::string& path, std::string* why) {
    if (!IsAbsolute(path)) {
        *why = "not an absolute path";
        return nullptr;
    }
    const std::wstring wide = Wide(path);
    if (wide.empty()) {
        *why = "the path is not valid UTF-8";
        return nullptr;
    }
    // By this path only; the DLLs it imports are looked for in its own folder first.
    HMODULE hModule = LoadLibraryExW(wide.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (hModule == nullptr) {
        *why = SystemReason(GetLastError());
    }
    return hModule;
}

void* LibraryEntry(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void ReleaseMakerLibrary(void*) {}

std::string EnvironmentText(const char* name) {
    const std::wstring wname = Wide(name);
    std::wstring value(256, L'\0');
    for (int attempt = 0; attempt < 4; ++attempt) {
        const DWORD n =
            GetEnvironmentVariableW(wname.c_str(), value.data(), static_cast<DWORD>(value.size()));
        if (n == 0) {
            return {};
        }
        if (n < value.size()) {
            return Utf8(value.data(), n);
        }
        value.resize(n);  // n counts the terminating null when the buffer is too small
    }
    return {};
}

std::string DefaultRecordingsFolder() {
    std::string base;
    wchar_t* path = nullptr;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, &path)) &&
        path != nullptr) {
        base = Utf8(path, wcslen(path));
    }
    CoTaskMemFree(path);
    if (base.empty()) {
        base = EnvironmentText("LOCALAPPDATA");
    }
    if (base.empty() || !IsAbsolute(base + "\\")) {
        return {};
    }
    return base + "\\zolveye\\recordings";
}

void LowerThisThreadPriority() {
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
}

std::string LocalStamp() {
    SYSTEMTIME t{};
    GetLocalTime(&t);
    return Stamp(t, "%04u-%02u-%02u_%02u-%02u-%02u");
}

std::string UtcIsoTime() {
    SYSTEMTIME t{};
    GetSystemTime(&t);
    return Stamp(t, "%04u-%02u-%02uT%02u:%02u:%02uZ");
}

}  // namespace recorder
