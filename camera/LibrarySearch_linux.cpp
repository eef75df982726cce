#include <limits.h>
#include <stdlib.h>

#include <cstdlib>

#include "camera/LibrarySearch.h"

const char* const kCameraLibraryName = "libzolvEYE_CAM.so";

namespace {

// The folders the system keeps its own libraries in, most specific first. The dynamic
// loader's search by bare name is never used: it would also try relative search-path elements
// and their hwcaps subfolders, all under the current directory.
#if defined(__x86_64__)
#define ZOLV_MULTIARCH "x86_64-linux-gnu"
#elif defined(__aarch64__)
#define ZOLV_MULTIARCH "aarch64-linux-gnu"
#elif defined(__i386__)
#define ZOLV_MULTIARCH "i386-linux-gnu"
#endif
constexpr const char* kSystemFolders[] = {
#if defined(ZOLV_MULTIARCH)
    "/usr/local/lib/" ZOLV_MULTIARCH,
    "/lib/" ZOLV_MULTIARCH,
    "/usr/lib/" ZOLV_MULTIARCH,
#endif
    "/usr/local/lib",
    "/lib",
    "/usr/lib",
};

bool IsAbsolute(std::string_view dir) {
    return !dir.empty() && dir.front() == '/';
}

std::string RealPath(const std::string& path) {
    char buf[PATH_MAX];
    return realpath(path.c_str(), buf) != nullptr ? std::string(buf) : std::string();
}

std::string InFolder(std::string_view dir) {
    std::string path(dir);
    if (path.back() != '/') {
        path += '/';
    }
    return path + kCameraLibraryName;
}

}  // namespace

std::vector<std::string> CameraLibraryCandidates(std::string_view firstDir,
                                                 std::string_view searchPath) {
    std::vector<std::string> out;
    // The executable's own folder is trusted even when it is the current directory: whoever
    // can write there can replace the viewer itself.
    if (IsAbsolute(firstDir)) {
        out.push_back(InFolder(firstDir));
    }
    const std::string cwd = RealPath(".");
    for (const std::string_view dir : SplitSearchPath(searchPath)) {
        // Only absolute folders, without the loader's $ORIGIN / $LIB / $PLATFORM expansions,
        // and none that is the current directory under another name (/proc/self/cwd, a link).
        if (!IsAbsolute(dir) || dir.find('$') != std::string_view::npos) {
            continue;
        }
        const std::string real = RealPath(std::string(dir));
        if (real.empty() || (!cwd.empty() && real == cwd)) {
            continue;
        }
        out.push_back(InFolder(dir));
    }
    for (const char* dir : kSystemFolders) {
        out.push_back(InFolder(dir));
    }
    return out;
}

bool LoadCameraModule(CModule& module, const std::string& firstDir, std::string* pWhy) {
    const char* env = std::getenv("LD_LIBRARY_PATH");
    std::string why;
    for (const std::string& path : CameraLibraryCandidates(firstDir, env != nullptr ? env : "")) {
        if (module.Load(path)) {
            return true;
        }
        // The loader's text names the file and says why (missing, wrong class, a dependency).
        why += (why.empty() ? "" : "; ") + module.LastError();
    }
    module.Free();
    if (pWhy != nullptr) {
        *pWhy = why;
    }
    return false;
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

std::string DescribeSearchAfterOwnFolder() {
    std::string text =
        "then in the absolute folders of LD_LIBRARY_PATH, then in the system's library folders";
    for (const char* folder : kSystemFolders) {
        text += "\n  ";
        text += folder;
    }
    text += "\nand never in the current folder.\n";
    return text;
}
