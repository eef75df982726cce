/*
 * Builds image file names and screens names by their text alone, without looking at the disk.
 */
#include "recording/RecNaming.h"

#include <cstdio>

namespace rec {

std::string FrameFileName(const char* folder, int64_t frame) {
    char name[64];
    // Six digits are the minimum: frame 1234567 keeps all seven.
    std::snprintf(name, sizeof name, "%s/%06lld.png", folder, static_cast<long long>(frame));
    return name;
}

bool IsSafeRelativeName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.front() == '.') {
        return false;
    }
    for (const char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.' || c == '/';
        if (!plain) {
            return false;
        }
    }
    // The loop passes dots and slashes singly, so pairs are refused here, even in a..b.
    return name.find("..") == std::string_view::npos && name.find("//") == std::string_view::npos;
}

}  // namespace rec
