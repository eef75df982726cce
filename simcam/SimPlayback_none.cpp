// A stand-in built without PNG and JSON libraries plays nothing.
#include <cstdio>

#include "simcam/SimPlayback.h"
#include "simcam/SimSystem.h"

namespace simcam {

std::shared_ptr<CDepthSource> OpenDepthSource(const std::string&, double) {
    static const bool s_bSaid = [] {
        std::fprintf(stderr,
                     "%s: ZOLVCAM_PLAYBACK: this build plays no recordings; the camera reads as "
                     "not connected\n",
                     kLibraryName);
        std::fflush(stderr);
        return true;
    }();
    (void)s_bSaid;
    return nullptr;
}

bool PlaysRecording() {
    return false;
}

}  // namespace simcam
