// clang-format off
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
// clang-format on

#include <cstdio>

#include "recorder/RecorderSystem.h"
#include "system/ThisLibrary.h"
#include "system/WideText_win32.h"

namespace recorder {

const char* const kRecorderName = "zolvEYE_CAM.dll (recorder)";
const char* const kMakerLibraryName = "zolvEYE_CAM.maker.dll";

namespace {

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

// The format must take six numbers in this order, year to second; with a four-digit year the
// longer UTC form needs 20 characters and the null.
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
    // For C:\x.dll the folder is C:, which counts as absolute only with its separator, so the test
    // adds one.
    return IsAbsolute(folder + "\\") ? folder : std::string();
}

void ReleaseMakerLibrary(CModule& maker) {
    maker.Release();
}

std::string EnvironmentText(const char* name) {
    const std::wstring wname = WideFromUtf8(name);
    std::wstring value(256, L'\0');
    // Another thread may lengthen the variable between two calls, so the size is asked for again,
    // four times at most.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const DWORD n =
            GetEnvironmentVariableW(wname.c_str(), value.data(), static_cast<DWORD>(value.size()));
        // A variable set to nothing also gives 0 and reads as unset.
        if (n == 0) {
            return {};
        }
        // On success n leaves out the null: 300 characters first return 301, then 300 in a buffer
        // of 301.
        if (n < value.size()) {
            return Utf8FromWide(std::wstring_view(value.data(), n));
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
        base = Utf8FromWide(path);
    }
    // The buffer has to be freed whether or not the call succeeded; CoTaskMemFree ignores null.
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
    // GetCurrentThread gives a pseudo handle, which needs no closing.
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
