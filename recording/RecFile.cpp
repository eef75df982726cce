#include "recording/RecFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "recording/NewFile.h"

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
    // The bytes reach the system when Write returns: they survive the process being killed (not
    // a power cut: nothing is synced to the disk).
    CNewFile file;
    const bool created = bReplace ? file.CreateUnique(path + ".", err) : file.Create(path, err);
    if (!created) {
        return false;
    }
    const bool written = (size == 0 || file.Write(bytes, size, err)) && file.Close(err);
    std::string ignored;
    if (!written) {
        // Only the file made here, by the name it was made under.
        file.Close(&ignored);
        RemoveName(file.Path(), &ignored);
        return false;
    }
    if (bReplace && !ReplaceName(file.Path(), path, err)) {
        RemoveName(file.Path(), &ignored);
        return false;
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
    switch (CreateFolder(path, err)) {
        case EFolderMade::Made:
            return true;
        case EFolderMade::Failed:
            return false;
        case EFolderMade::Taken:
            break;
    }
    switch (KindOfName(path, err)) {
        case ENameKind::Folder:
            return true;
        case ENameKind::Unknown:
            return false;
        default:
            break;
    }
    *err = "cannot create the folder " + path + ": the name is taken by a file or a link";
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

}  // namespace rec
