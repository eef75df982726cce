#include <sys/stat.h>

#include <cstdlib>

#include "camera/LibrarySearch.h"

const char* const kCameraLibraryName = "libzolvEYE_CAM.so";

namespace {

bool IsAbsolute(std::string_view dir) {
    return !dir.empty() && dir.front() == '/';
}

bool TryDirectory(CModule& module, std::string_view dir) {
    if (!IsAbsolute(dir)) {
        return false;
    }
    std::string path(dir);
    if (path.back() != '/') {
        path += '/';
    }
    path += kCameraLibraryName;
    return module.Load(path);
}

}  // namespace

bool LoadCameraModule(CModule& module, const std::string& firstDir) {
    if (TryDirectory(module, firstDir)) {
        return true;
    }
    const char* env = std::getenv("LD_LIBRARY_PATH");
    const std::string_view searchPath = env != nullptr ? env : "";
    // Absolute directories of the search path by full path; the loader's own search below
    // would also try relative elements, which name places under the current directory.
    for (const std::string_view dir : SplitSearchPath(searchPath)) {
        if (TryDirectory(module, dir)) {
            return true;
        }
    }
    if (SearchPathReachesWorkingDir(searchPath, kCameraLibraryName)) {
        module.Free();
        return false;
    }
    return module.Load(kCameraLibraryName);
}

std::vector<std::string_view> SplitSearchPath(std::string_view searchPath) {
    std::vector<std::string_view> parts;
    // The loader ignores a search path that is set but empty.
    if (searchPath.empty()) {
        return parts;
    }
    size_t start = 0;
    for (;;) {
        const size_t end = searchPath.find_first_of(":;", start);
        parts.push_back(
            searchPath.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    return parts;
}

bool SearchPathReachesWorkingDir(std::string_view searchPath, const char* fileName) {
    for (const std::string_view dir : SplitSearchPath(searchPath)) {
        if (IsAbsolute(dir)) {
            continue;
        }
        // An empty element means the current directory; any other relative one lies below it.
        std::string path = dir.empty() ? std::string(".") : std::string(dir);
        path += '/';
        path += fileName;
        struct stat st {};
        if (stat(path.c_str(), &st) == 0) {
            return true;
        }
    }
    return false;
}
