#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "system/RegularFile.h"

namespace {

std::string SystemText(int code) {
    return std::strerror(code);
}

// Why the file at path could not be opened (errno of open): a link whose target is missing
// says so, since "No such file or directory" alone points at a name that is there.
std::string OpenFailure(const std::string& path, int code) {
    struct stat st {};
    if (code == ENOENT && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        return SystemText(code) + " (a link to a missing file)";
    }
    return SystemText(code);
}

}  // namespace

std::FILE* OpenRegularFile(const std::string& path, std::string* why) {
    // Without O_NONBLOCK, opening a FIFO waits for a writer, however long that takes.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *why = OpenFailure(path, errno);
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        *why = SystemText(errno);
        ::close(fd);
        return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
        *why = S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a regular file";
        ::close(fd);
        return nullptr;
    }
    // A regular file: reads go back to the ordinary, waiting kind.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        *why = SystemText(errno);
        ::close(fd);
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, "rb");
    if (file == nullptr) {
        *why = SystemText(errno);
        ::close(fd);
    }
    return file;
}
