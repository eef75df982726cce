/*
 * Splits paths purely as text, without touching the file system; both functions cut at the last
 * separator.
 */
#include "platform/ExecutablePath.h"

namespace {

#if defined(_WIN32)
constexpr std::string_view kSeparators = "\\/";
#else
constexpr std::string_view kSeparators = "/";
#endif

}  // namespace

std::string DirectoryOf(std::string_view path) {
    const size_t slash = path.find_last_of(kSeparators);
    if (slash == std::string_view::npos) {
        return {};
    }
    // At index 0 the slash itself is kept: "/app" gives "/", "/usr/app" gives "/usr".
    return std::string(path.substr(0, slash == 0 ? 1 : slash));
}

std::string FileStem(std::string_view path) {
    const size_t slash = path.find_last_of(kSeparators);
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    // Only the last extension goes: "a.tar.gz" gives "a.tar".
    if (dot != std::string_view::npos && dot > 0) {
        name = name.substr(0, dot);
    }
    return std::string(name);
}
