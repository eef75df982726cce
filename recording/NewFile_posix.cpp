/*
 * Makes, writes, renames and removes files through POSIX calls, leaving it to the kernel to decide
 * whether a name is free. A CNewFile owns one descriptor, with -1 for none, and Open closes the
 * previous one before taking another. The path outlives Close, so a caller can still rename or
 * remove the file by it. Failures are turned into text from errno straight after the call that set
 * it.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "recording/NewFile.h"

namespace rec {

namespace {

std::string Reason(const char* what, const std::string& path, int code) {
    return std::string(what) + " " + path + ": " + std::strerror(code);
}

}  // namespace

// A failed close goes unreported here; a caller that needs to know must call Close first.
CNewFile::~CNewFile() {
    if (m_hFile >= 0) {
        ::close(static_cast<int>(m_hFile));
    }
}

bool CNewFile::Open(const std::string& path, std::string* err, bool* pbExists) {
    std::string ignored;
    Close(&ignored);
    // O_EXCL fails on any existing name, a link (dangling or not) included; O_NOFOLLOW says
    // the same for systems that would look through a link first.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        // errno is copied at once, since building the message may change it, and both results
        // below need the same value.
        const int code = errno;
        *pbExists = code == EEXIST;
        *err = Reason("cannot create", path, code);
        return false;
    }
    m_hFile = fd;
    m_strPath = path;
    return true;
}

bool CNewFile::IsOpen() const {
    return m_hFile >= 0;
}

bool CNewFile::Write(const void* bytes, size_t size, std::string* err) {
    if (m_hFile < 0) {
        *err = "cannot write " + m_strPath + ": it is not open";
        return false;
    }
    const auto* p = static_cast<const char*>(bytes);
    while (size > 0) {
        // write may take only part of the bytes, so the loop goes on from where it stopped; a
        // failure can leave the earlier part in the file.
        const ssize_t n = ::write(static_cast<int>(m_hFile), p, size);
        if (n < 0) {
            // A signal came before anything was written, so the same bytes are tried again.
            if (errno == EINTR) {
                continue;
            }
            *err = Reason("cannot write", m_strPath, errno);
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool CNewFile::Close(std::string* err) {
    if (m_hFile < 0) {
        return true;
    }
    const int fd = static_cast<int>(m_hFile);
    // Cleared before closing, so that neither a second Close nor the destructor closes a number
    // the system may have given to another file.
    m_hFile = -1;
    // On Linux the descriptor is gone even after EINTR, so that is not counted as a failure.
    if (::close(fd) != 0 && errno != EINTR) {
        *err = Reason("cannot write", m_strPath, errno);
        return false;
    }
    return true;
}

bool ReplaceName(const std::string& from, const std::string& path, std::string* err) {
    if (std::rename(from.c_str(), path.c_str()) != 0) {
        *err = "cannot rename " + from + " to " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool RemoveName(const std::string& path, std::string* err) {
    if (::unlink(path.c_str()) != 0) {
        *err = Reason("cannot remove", path, errno);
        return false;
    }
    return true;
}

ENameKind KindOfName(const std::string& path, std::string* err) {
    struct stat st {};
    // lstat describes a link itself, which therefore ends up as Other even when it leads to a
    // folder.
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) {
            return ENameKind::Absent;
        }
        *err = Reason("cannot look at", path, errno);
        return ENameKind::Unknown;
    }
    if (S_ISREG(st.st_mode)) {
        return ENameKind::File;
    }
    return S_ISDIR(st.st_mode) ? ENameKind::Folder : ENameKind::Other;
}

EFolderMade CreateFolder(const std::string& path, std::string* err) {
    if (::mkdir(path.c_str(), 0777) == 0) {
        return EFolderMade::Made;
    }
    // mkdir reports EEXIST for a file or a link as well, a dangling one included.
    if (errno == EEXIST) {
        return EFolderMade::Taken;
    }
    *err = Reason("cannot create the folder", path, errno);
    return EFolderMade::Failed;
}

}  // namespace rec
