#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdint>

#include "system/RegularFile.h"
#include "system/SystemText_win32.h"
#include "system/WideText_win32.h"

std::FILE* OpenRegularFile(const std::string& path, std::string* why) {
    const std::wstring wide = WideFromUtf8(path);
    if (wide.empty()) {
        *why = SystemErrorText(ERROR_INVALID_NAME);
        return nullptr;
    }
    // Shared as the C library's fopen shares: a recorder may still be appending or replacing.
    HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        // A folder cannot be opened as a file; the system says only "Access is denied".
        const DWORD attributes = GetFileAttributesW(wide.c_str());
        *why = code == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
                       (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                   ? std::string("a folder, not a file")
                   : SystemErrorText(code);
        return nullptr;
    }
    // A pipe or a device (NUL, CON, COM1) would answer reads as it pleases, or never.
    if (GetFileType(h) != FILE_TYPE_DISK) {
        CloseHandle(h);
        *why = "not a regular file";
        return nullptr;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileInformationByHandle(h, &info) &&
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        CloseHandle(h);
        *why = "a folder, not a file";
        return nullptr;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        *why = "no C library descriptor for the file";
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, "rb");
    if (file == nullptr) {
        _close(fd);  // closes the handle too
        *why = "no C library stream for the file";
    }
    return file;
}
