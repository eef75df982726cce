#include "recording/RecFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace rec {

namespace {

std::filesystem::path PathOf(const std::string& utf8) {
    return std::filesystem::path(
        std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::FILE* OpenFile(const std::string& path, const char* mode) {
#if defined(_WIN32)
    const std::filesystem::path p = PathOf(path);
    std::wstring wmode(mode, mode + std::strlen(mode));
    return _wfopen(p.c_str(), wmode.c_str());
#else
    return std::fopen(path.c_str(), mode);
#endif
}

std::string Reason(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

// Flushes the C library's buffer to the system; the data then survives the process being
// killed (not a power cut: nothing is synced to the disk).
bool FlushFile(std::FILE* file) {
    return std::fflush(file) == 0 && std::ferror(file) == 0;
}

}  // namespace

bool ReadWholeFile(const std::string& path, size_t maxBytes, std::vector<uint8_t>* out,
                   std::string* err) {
    out->clear();
    std::FILE* file = OpenFile(path, "rb");
    if (file == nullptr) {
        *err = Reason("cannot open", path);
        return false;
    }
    uint8_t chunk[65536];
    bool ok = true;
    for (;;) {
        const size_t n = std::fread(chunk, 1, sizeof chunk, file);
        if (n > 0) {
            if (out->size() + n > maxBytes) {
                *err = path + " is larger than " + std::to_string(maxBytes) + " bytes";
                ok = false;
                break;
            }
            out->insert(out->end(), chunk, chunk + n);
        }
        if (n < sizeof chunk) {
            if (std::ferror(file) != 0) {
                *err = Reason("cannot read", path);
                ok = false;
            }
            break;
        }
    }
    std::fclose(file);
    if (!ok) {
        out->clear();
    }
    return ok;
}

bool WriteWholeFile(const std::string& path, const void* bytes, size_t size, bool bReplace,
                    std::string* err) {
    const std::string target = bReplace ? path + ".tmp" : path;
    std::FILE* file = OpenFile(target, "wb");
    if (file == nullptr) {
        *err = Reason("cannot create", target);
        return false;
    }
    const bool written =
        (size == 0 || std::fwrite(bytes, 1, size, file) == size) && FlushFile(file);
    const int savedErrno = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        errno = written ? errno : savedErrno;
        *err = Reason("cannot write", target);
        std::error_code ec;
        std::filesystem::remove(PathOf(target), ec);
        return false;
    }
    if (bReplace) {
        std::error_code ec;
        std::filesystem::rename(PathOf(target), PathOf(path), ec);
        if (ec) {
            *err = "cannot rename " + target + " to " + path + ": " + ec.message();
            return false;
        }
    }
    return true;
}

bool MakeFolders(const std::string& path, std::string* err) {
    std::error_code ec;
    std::filesystem::create_directories(PathOf(path), ec);
    if (std::filesystem::is_directory(PathOf(path), ec)) {
        return true;
    }
    *err = "cannot create the folder " + path + ": " +
           (ec ? ec.message() : std::string("not a folder"));
    return false;
}

bool MakeFolder(const std::string& path, std::string* err) {
    std::error_code ec;
    std::filesystem::create_directory(PathOf(path), ec);
    if (std::filesystem::is_directory(PathOf(path), ec)) {
        return true;
    }
    *err = "cannot create the folder " + path + ": " +
           (ec ? ec.message() : std::string("not a folder"));
    return false;
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(PathOf(path), ec);
}

std::string JoinPath(const std::string& folder, std::string_view name) {
    std::string out = folder;
#if defined(_WIN32)
    constexpr char kSep = '\\';
    if (!out.empty() && out.back() != '\\' && out.back() != '/') {
        out += kSep;
    }
    for (const char c : name) {
        out += c == '/' ? kSep : c;
    }
#else
    if (!out.empty() && out.back() != '/') {
        out += '/';
    }
    out += name;
#endif
    return out;
}

CAppendFile::~CAppendFile() {
    Close();
}

bool CAppendFile::Open(const std::string& path, std::string* err) {
    Close();
    m_pFile = OpenFile(path, "ab");
    if (m_pFile == nullptr) {
        *err = Reason("cannot open", path);
        return false;
    }
    // Unbuffered: each line goes to the system in one write, whole.
    std::setvbuf(m_pFile, nullptr, _IONBF, 0);
    return true;
}

bool CAppendFile::Append(std::string_view text, std::string* err) {
    if (m_pFile == nullptr) {
        *err = "the frame list is not open";
        return false;
    }
    if (std::fwrite(text.data(), 1, text.size(), m_pFile) != text.size() || !FlushFile(m_pFile)) {
        *err = std::string("cannot write the frame list: ") + std::strerror(errno);
        return false;
    }
    return true;
}

void CAppendFile::Close() {
    if (m_pFile != nullptr) {
        std::fclose(m_pFile);
        m_pFile = nullptr;
    }
}

}  // namespace rec
