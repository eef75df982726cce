#include <errno.h>
#include <unistd.h>

#include "platform/ExecutablePath.h"

std::string ExecutablePath() {
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf);
    // A path that fills the buffer may have been cut short: treated as unreadable.
    if (n > 0 && static_cast<size_t>(n) < sizeof buf) {
        std::string_view path(buf, static_cast<size_t>(n));
        // An executable replaced on disk while it runs (a rebuild) is reported with this suffix.
        constexpr std::string_view kDeleted = " (deleted)";
        if (path.size() > kDeleted.size() &&
            path.substr(path.size() - kDeleted.size()) == kDeleted) {
            path.remove_suffix(kDeleted.size());
        }
        return std::string(path);
    }
    // No /proc: the name the process was started under is the next best thing.
    return program_invocation_name != nullptr ? program_invocation_name : "";
}
