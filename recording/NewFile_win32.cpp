/*
 * Does the file and folder work through the wide Windows calls, turning UTF-8 paths into UTF-16 at
 * each call. CNewFile keeps its HANDLE as an integer, and IsOpen is the one test that Write, Close
 * and the destructor rely on. Creation leaves it to the system to refuse a taken name, so there is
 * no gap between looking and making. Error codes are fetched right after the failing call and
 * worded by Reason.
 */
#include <windows.h>

#include "recording/NewFile.h"
#include "system/SystemText_win32.h"
#include "system/WideText_win32.h"

namespace rec {

namespace {

std::string Reason(const char* what, const std::string& path, DWORD code) {
    return std::string(what) + " " + path + ": " + SystemErrorText(code);
}

HANDLE HandleOf(intptr_t h) {
    return reinterpret_cast<HANDLE>(h);
}

}  // namespace

CNewFile::~CNewFile() {
    // A failed close goes unnoticed here; only Close reports it.
    if (IsOpen()) {
        CloseHandle(HandleOf(m_hFile));
    }
}

bool CNewFile::Open(const std::string& path, std::string* err, bool* pbExists) {
    std::string ignored;
    // An object holds one file at a time, so an earlier one is closed first and its error dropped.
    Close(&ignored);
    // CREATE_NEW fails on any existing name, a link included. Others may read, rename or
    // delete it meanwhile, as with a file opened by the C library.
    const HANDLE h = CreateFileW(WideFromUtf8(path).c_str(), GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        // The code is saved before other calls can replace it; it decides pbExists, by which
        // CreateUnique chooses between another name and giving up.
        const DWORD code = GetLastError();
        *pbExists = code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS;
        *err = Reason("cannot create", path, code);
        return false;
    }
    m_hFile = reinterpret_cast<intptr_t>(h);
    m_strPath = path;
    return true;
}

bool CNewFile::IsOpen() const {
    // INVALID_HANDLE_VALUE is -1, the value of a fresh or closed object; 0 is no file either.
    return HandleOf(m_hFile) != INVALID_HANDLE_VALUE && m_hFile != 0;
}

bool CNewFile::Write(const void* bytes, size_t size, std::string* err) {
    if (!IsOpen()) {
        *err = "cannot write " + m_strPath + ": it is not open";
        return false;
    }
    const auto* p = static_cast<const char*>(bytes);
    while (size > 0) {
        // WriteFile counts in 32 bits, so larger blocks go in pieces of 1 GiB: 2.5 GiB takes at
        // least three calls.
        const DWORD chunk = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(HandleOf(m_hFile), p, chunk, &written, nullptr)) {
            *err = Reason("cannot write", m_strPath, GetLastError());
            return false;
        }
        // A call that succeeds without taking a byte would repeat forever. It has set no error
        // code of its own, so a fixed one is reported.
        if (written == 0) {
            *err = Reason("cannot write", m_strPath, ERROR_WRITE_FAULT);
            return false;
        }
        p += written;
        size -= written;
    }
    return true;
}

bool CNewFile::Close(std::string* err) {
    if (!IsOpen()) {
        return true;
    }
    const HANDLE h = HandleOf(m_hFile);
    // The handle is forgotten before the result is known, so a failed close is never repeated on a
    // value the system may have reused.
    m_hFile = -1;
    if (!CloseHandle(h)) {
        *err = Reason("cannot write", m_strPath, GetLastError());
        return false;
    }
    return true;
}

bool ReplaceName(const std::string& from, const std::string& path, std::string* err) {
    const std::wstring wFrom = WideFromUtf8(from);
    const std::wstring wPath = WideFromUtf8(path);
    // A file open elsewhere (a reader of session.json, another replacement under way) refuses
    // to be replaced until it is closed, moments later: tried again for up to a second.
    constexpr int kTries = 100;
    // 100 tries with 10 ms between them make up the second.
    constexpr DWORD kPauseMs = 10;
    DWORD code = ERROR_SUCCESS;
    for (int i = 0; i < kTries; ++i) {
        if (MoveFileExW(wFrom.c_str(), wPath.c_str(), MOVEFILE_REPLACE_EXISTING)) {
            return true;
        }
        code = GetLastError();
        // Only these two codes can mean that the file is in use; others, such as a missing source,
        // end the loop at once. A lasting denial is retried for the whole second before it is
        // reported.
        if (code != ERROR_ACCESS_DENIED && code != ERROR_SHARING_VIOLATION) {
            break;
        }
        Sleep(kPauseMs);
    }
    *err = "cannot rename " + from + " to " + path + ": " + SystemErrorText(code);
    return false;
}

bool RemoveName(const std::string& path, std::string* err) {
    if (!DeleteFileW(WideFromUtf8(path).c_str())) {
        *err = Reason("cannot remove", path, GetLastError());
        return false;
    }
    return true;
}

ENameKind KindOfName(const std::string& path, std::string* err) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(WideFromUtf8(path).c_str(), GetFileExInfoStandard, &data)) {
        const DWORD code = GetLastError();
        // A missing parent folder counts as absent too, since the name cannot exist without it.
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) {
            return ENameKind::Absent;
        }
        *err = Reason("cannot look at", path, code);
        return ENameKind::Unknown;
    }
    // A reparse point (a symbolic link, a junction) is looked at, never looked through.
    const DWORD a = data.dwFileAttributes;
    // Tested before the folder bit, because a junction or a link to a folder carries that bit as
    // well.
    if ((a & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || (a & FILE_ATTRIBUTE_DEVICE) != 0) {
        return ENameKind::Other;
    }
    return (a & FILE_ATTRIBUTE_DIRECTORY) != 0 ? ENameKind::Folder : ENameKind::File;
}

EFolderMade CreateFolder(const std::string& path, std::string* err) {
    if (CreateDirectoryW(WideFromUtf8(path).c_str(), nullptr)) {
        return EFolderMade::Made;
    }
    const DWORD code = GetLastError();
    // The name may belong to a file or a folder; KindOfName tells which.
    if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS) {
        return EFolderMade::Taken;
    }
    *err = Reason("cannot create the folder", path, code);
    return EFolderMade::Failed;
}

}  // namespace rec
