#include "camera/LibrarySearch.h"

const char* const kCameraLibraryName = "zolvEYE_CAM.dll";

namespace {

bool IsAbsolute(std::string_view dir) {
    // "C:\..." or "\\server\share\...": never a path relative to the current folder.
    return (dir.size() >= 3 && dir[1] == ':' && (dir[2] == '\\' || dir[2] == '/')) ||
           (dir.size() >= 2 && (dir[0] == '\\' || dir[0] == '/') &&
            (dir[1] == '\\' || dir[1] == '/'));
}

}  // namespace

bool LoadCameraModule(CModule& module, const std::string& firstDir, std::string* pWhy) {
    std::string why;
    if (IsAbsolute(firstDir)) {
        std::string path = firstDir;
        if (path.back() != '\\' && path.back() != '/') {
            path += '\\';
        }
        path += kCameraLibraryName;
        if (module.Load(path)) {
            return true;
        }
        why = module.LastError();
    }
    // A bare name is searched in the application's and the system's folders only (see
    // CModule::Load): never the current folder or PATH.
    if (module.Load(kCameraLibraryName)) {
        return true;
    }
    why += (why.empty() ? "" : "; ") + module.LastError();
    if (pWhy != nullptr) {
        *pWhy = why;
    }
    return false;
}

std::string DescribeSearchAfterOwnFolder() {
    return "then in the system folders; never in the current folder or PATH. The 32-bit viewer\n"
           "needs the maker's 32-bit library.\n";
}
