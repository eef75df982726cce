/*
 * Asks a POSIX system for the library's folder, the environment, the default recordings folder, a
 * lower thread priority and the time. The functions keep no state between calls, and only the
 * recordings folder is built from another of them, the environment lookup. A folder that cannot be
 * found comes back as an empty string.
 */
#include <limits.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

#include "recorder/RecorderSystem.h"
#include "system/ThisLibrary.h"

namespace recorder {

const char* const kRecorderName = "libzolvEYE_CAM (recorder)";
const char* const kMakerLibraryName = "libzolvEYE_CAM.maker.so";

std::string OwnFolder() {
    const std::string file = ThisLibraryFile();
    if (file.empty()) {
        return {};
    }
    char real[PATH_MAX];
    // realpath follows links, so a library loaded through a link reports the folder of the real
    // file.
    if (realpath(file.c_str(), real) == nullptr) {
        return {};
    }
    std::string path = real;
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || path.front() != '/') {
        return {};
    }
    // A library directly in the root has its slash at 0, where substr would give the empty string
    // that means unknown.
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

void ReleaseMakerLibrary(CModule& maker) {
    maker.Free();
}

std::string EnvironmentText(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr ? std::string(v) : std::string();
}

std::string DefaultRecordingsFolder() {
    std::string base = EnvironmentText("XDG_DATA_HOME");
    // A relative value would depend on the host's working directory, so it counts as unset;
    // HOME=/home/u then gives /home/u/.local/share/zolveye/recordings.
    if (base.empty() || base.front() != '/') {
        const std::string home = EnvironmentText("HOME");
        if (home.empty() || home.front() != '/') {
            return {};
        }
        base = home + "/.local/share";
    }
    return base + "/zolveye/recordings";
}

void LowerThisThreadPriority() {
    // On Linux a nice value belongs to the thread.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
}

std::string LocalStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d_%H-%M-%S", &tm);
    return buf;
}

std::string UtcIsoTime() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

}  // namespace recorder
