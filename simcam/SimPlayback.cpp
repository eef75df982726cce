/*
 * Turns a folder of depth images into a source of frames, keeping one listing per folder for the
 * whole process. OpenDepthSource checks a folder on the first request and hands out small sources
 * that share it, and their Render loads one image per call.
 */
#include "simcam/SimPlayback.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <utility>

#include "recording/DepthFolder.h"
#include "recording/RecReader.h"
#include "simcam/SimSystem.h"
#include "simcam/SimTypes.h"

namespace simcam {

namespace {

void SayCannotPlay(const std::string& why) {
    std::fprintf(stderr, "%s: ZOLVCAM_PLAYBACK: %s; the camera reads as not connected\n",
                 kLibraryName, why.c_str());
    std::fflush(stderr);
}

class CFolderSource : public CDepthSource {
public:
    CFolderSource(std::shared_ptr<const rec::CDepthFolder> folder, double mmPerCount)
        : m_pFolder(std::move(folder)), m_fUnit(mmPerCount) {}

    bool Render(uint32_t index, uint16_t* depth) override {
        std::string err;
        // The remainder makes the folder loop: with 5 images, index 7 loads image 2. The folder
        // must hold at least one.
        if (!m_pFolder->LoadScaled(index % m_pFolder->Count(), m_fUnit, kSmallWidth, kSmallHeight,
                                   depth, &err)) {
            SayCannotPlay(err);
            return false;
        }
        return true;
    }

private:
    std::shared_ptr<const rec::CDepthFolder> m_pFolder;
    double m_fUnit;
};

}  // namespace

std::shared_ptr<CDepthSource> OpenDepthSource(const std::string& folder, double mmPerCount) {
    // The host asks whether the camera is connected every second; the folder is listed once,
    // and only its first image is decoded here: the others are as they play.
    static std::mutex s_mx;
    static std::map<std::string, std::shared_ptr<const rec::CDepthFolder>> s_opened;
    // Held while the folder is opened too, so two threads asking at once do not both list it.
    std::lock_guard<std::mutex> lock(s_mx);
    auto it = s_opened.find(folder);
    if (it == s_opened.end()) {
        auto opened = std::make_shared<rec::CDepthFolder>();
        std::string err;
        if (!opened->Open(folder, false, &err)) {
            SayCannotPlay(err);
            opened.reset();
        }
        // A failure is stored as null, so it is reported once and not tried again in this process.
        it = s_opened.emplace(folder, std::move(opened)).first;
    }
    if (!it->second) {
        return nullptr;
    }
    // The unit belongs to the source, not to the shared folder, so one folder can be played at
    // different scales.
    return std::make_shared<CFolderSource>(it->second, mmPerCount);
}

bool PlaysRecording() {
    static const bool s_bRecording = [] {
        const char* folder = EnvironmentValue("ZOLVCAM_PLAYBACK");
        return folder != nullptr && *folder != '\0' && rec::IsRecordingFolder(folder);
    }();
    return s_bRecording;
}

}  // namespace simcam
