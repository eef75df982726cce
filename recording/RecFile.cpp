/*
 * Reads files whole, by range or by line, and writes them so that a replaced file changes in one
 * step. The readers open through OpenForReading and return a reason in err when they fail; the
 * whole and range readers also empty their output then. CLineReader keeps a file open between
 * calls, with a buffer and a running byte offset. Writing and single folders go through CNewFile
 * and its companions, while the remaining path work uses std::filesystem.
 */
#include "recording/RecFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

#include "recording/NewFile.h"

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#include "system/RegularFile.h"

namespace rec {

namespace {

// Going through char8_t makes the path UTF-8 on Windows too, where plain char text would be read
// in the local code page.
std::filesystem::path PathOf(const std::string& utf8) {
    return std::filesystem::path(
        std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

// Takes errno as it stands, so it has to come right after the failed call, before fclose can
// change it.
std::string Reason(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

}  // namespace

std::FILE* OpenForReading(const std::string& path, std::string* err) {
    std::string why;
    std::FILE* file = OpenRegularFile(path, &why);
    if (file == nullptr) {
        *err = "cannot open " + path + ": " + why;
    }
    return file;
}

bool ReadWholeFile(const std::string& path, size_t maxBytes, std::vector<uint8_t>* out,
                   std::string* err) {
    out->clear();
    std::FILE* file = OpenForReading(path, err);
    if (file == nullptr) {
        return false;
    }
    uint8_t chunk[65536];
    bool ok = true;
    for (;;) {
        const size_t n = std::fread(chunk, 1, sizeof chunk, file);
        if (n > 0) {
            // Checked before the bytes are added, so out never grows past maxBytes. A file of
            // exactly that size passes: with 100000 allowed, chunks of 65536 and 34464 fit.
            if (out->size() + n > maxBytes) {
                *err = path + " is larger than " + std::to_string(maxBytes) + " bytes";
                ok = false;
                break;
            }
            out->insert(out->end(), chunk, chunk + n);
        }
        // fread comes back short only at the end or on an error, and ferror tells them apart. A
        // file of exactly 65536 bytes needs a second read, which returns 0.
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

namespace {

bool SeekTo(std::FILE* file, uint64_t offset) {
#if defined(_WIN32)
    // An offset beyond the signed range would turn negative in the cast, so it is refused first.
    return offset <= uint64_t(std::numeric_limits<int64_t>::max()) &&
           _fseeki64(file, int64_t(offset), SEEK_SET) == 0;
#else
    return offset <= uint64_t(std::numeric_limits<off_t>::max()) &&
           fseeko(file, off_t(offset), SEEK_SET) == 0;
#endif
}

}  // namespace

bool ReadFileRange(const std::string& path, uint64_t offset, size_t size, std::string* out,
                   std::string* err) {
    out->clear();
    std::FILE* file = OpenForReading(path, err);
    if (file == nullptr) {
        return false;
    }
    out->resize(size);
    // Seeking past the end can succeed; the read then comes back short, and so all size bytes are
    // required.
    const bool ok = SeekTo(file, offset) && std::fread(out->data(), 1, size, file) == size;
    if (!ok) {
        *err = std::ferror(file) != 0 ? Reason("cannot read", path)
                                      : path + ": the file changed since it was read";
        out->clear();
    }
    std::fclose(file);
    return ok;
}

CLineReader::~CLineReader() {
    Close();
}

bool CLineReader::Open(const std::string& path, size_t maxLineBytes, std::string* err) {
    // Allows reuse for another file; the positions below start again from 0.
    Close();
    m_pFile = OpenForReading(path, err);
    if (m_pFile == nullptr) {
        return false;
    }
    m_strPath = path;
    m_nMaxLine = maxLineBytes;
    m_buffer.resize(size_t{1} << 16);
    m_nPos = 0;
    m_nEnd = 0;
    m_nOffset = 0;
    m_bEof = false;
    return true;
}

void CLineReader::Close() {
    if (m_pFile != nullptr) {
        std::fclose(m_pFile);
        m_pFile = nullptr;
    }
}

// Overwrites the buffer, so it may run only when all of it has been consumed.
bool CLineReader::Refill(std::string* err) {
    m_nPos = 0;
    m_nEnd = std::fread(m_buffer.data(), 1, m_buffer.size(), m_pFile);
    // A file that ends exactly with the buffer is not yet seen as ended; the next refill reads 0
    // bytes and sets the flag.
    if (m_nEnd < m_buffer.size()) {
        if (std::ferror(m_pFile) != 0) {
            *err = Reason("cannot read", m_strPath);
            return false;
        }
        m_bEof = true;
    }
    return true;
}

// Gathers one line across as many buffers as it spans. For "ab\ncd\n" the calls return ab at
// offset 0, cd at 3, then End at 6. The newline is counted in the offset but not stored, and a
// carriage return stays in the line.
CLineReader::ELine CLineReader::Next(std::string* line, uint64_t* offset, std::string* err) {
    line->clear();
    *offset = m_nOffset;
    if (m_pFile == nullptr) {
        *err = m_strPath + ": not open";
        return ELine::Failed;
    }
    for (;;) {
        if (m_nPos == m_nEnd) {
            if (m_bEof) {
                // Text without a closing newline is returned as CutShort with its content; the
                // call after that gives End.
                return line->empty() ? ELine::End : ELine::CutShort;
            }
            if (!Refill(err)) {
                return ELine::Failed;
            }
            continue;
        }
        const char* begin = m_buffer.data() + m_nPos;
        const char* end = m_buffer.data() + m_nEnd;
        const char* newline = std::find(begin, end, '\n');
        const size_t take = size_t(newline - begin);
        // The limit leaves out the newline, so a line of exactly m_nMaxLine bytes passes. TooLong
        // does not skip the rest, so the reader is not at the start of the following line.
        if (line->size() + take > m_nMaxLine) {
            return ELine::TooLong;
        }
        line->append(begin, take);
        m_nPos += take;
        m_nOffset += take;
        if (newline != end) {
            ++m_nPos;
            ++m_nOffset;
            return ELine::Line;
        }
    }
}

bool WriteWholeFile(const std::string& path, const void* bytes, size_t size, bool bReplace,
                    std::string* err) {
    // The bytes reach the system when Write returns: they survive the process being killed (not
    // a power cut: nothing is synced to the disk).
    CNewFile file;
    // The temporary name extends path itself, so it lies in the same folder and the rename stays
    // within one file system. Without bReplace the file is made under its final name and an
    // existing one makes the call fail.
    const bool created = bReplace ? file.CreateUnique(path + ".", err) : file.Create(path, err);
    if (!created) {
        return false;
    }
    // An empty file skips Write, so bytes may be null then. Close belongs to the test because it
    // can report a failed write, and the old file must not be replaced after one.
    const bool written = (size == 0 || file.Write(bytes, size, err)) && file.Close(err);
    std::string ignored;
    if (!written) {
        // Only the file made here, by the name it was made under.
        file.Close(&ignored);
        RemoveName(file.Path(), &ignored);
        return false;
    }
    if (bReplace && !ReplaceName(file.Path(), path, err)) {
        // The old file is still in place; only the temporary one is removed.
        RemoveName(file.Path(), &ignored);
        return false;
    }
    return true;
}

bool MakeFolders(const std::string& path, std::string* err) {
    // The reason is the making's own: asking afterwards whether the folder is there would say
    // only that it is not.
    std::error_code made;
    std::filesystem::create_directories(PathOf(path), made);
    std::error_code asked;
    // The outcome is judged by whether a folder is there now, so an existing one, or a link to
    // one, counts as success.
    if (std::filesystem::is_directory(PathOf(path), asked)) {
        return true;
    }
    const std::error_code& why = made ? made : asked;
    *err = "cannot create the folder " + path + ": " +
           (why ? why.message() : std::string("not a folder"));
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
    // The name was taken, which is fine only for a real folder. Unlike MakeFolders, this refuses a
    // link to a folder and creates no parents.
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
    // Links are followed, so a dangling one counts as missing, as does a path that cannot be
    // examined; a folder counts as existing.
    return std::filesystem::exists(PathOf(path), ec);
}

std::string JoinPath(const std::string& folder, std::string_view name) {
    std::string out = folder;
#if defined(_WIN32)
    constexpr char kSep = '\\';
    // An empty folder gets no separator, which would turn a relative name into one from the root.
    if (!out.empty() && out.back() != '\\' && out.back() != '/') {
        out += kSep;
    }
    // Only name has its slashes turned: C:\data and a/b.png give C:\data\a\b.png, while slashes
    // inside folder stay.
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
