// Playback in the stand-in (ZOLVCAM_PLAYBACK): a folder of plain 16-bit depth PNGs takes the
// simulated scene's place, frame by frame, and the stand-in's own tracker follows it; a
// recording folder (one with session.json) is answered entry by entry by CPlaybackCamera.
// A folder that cannot be played is said once on standard error, and the camera then reads
// as not connected.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace simcam {

// Depth frames from a folder of PNGs, in the stand-in's small-image size and millimetres.
class CDepthSource {
public:
    virtual ~CDepthSource() = default;
    // Frame index (the folder plays in a loop): kSmallPixels samples. False when the file
    // cannot be read now (said on standard error).
    virtual bool Render(uint32_t index, uint16_t* depth) = 0;
};

// The folder's depth source, checked once per process and folder (listed, its first image
// decoded; the others are checked as they play); null when it cannot be played.
std::shared_ptr<CDepthSource> OpenDepthSource(const std::string& folder, double mmPerCount);

// True when ZOLVCAM_PLAYBACK names a recording, as read when the library was first used:
// then CPlaybackCamera answers every entry.
bool PlaysRecording();

}  // namespace simcam
