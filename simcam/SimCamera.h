// The simulated camera behind the library's entry points: its frames (the scene, or a depth PNG
// folder, with the tracker) and its answers; the stream around them is CSimStream's.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "simcam/SimPlayback.h"
#include "simcam/SimScene.h"
#include "simcam/SimStream.h"
#include "simcam/SimTracker.h"
#include "simcam/SimTypes.h"

namespace simcam {

// Mode value of ZOLV_GetImage that fills the source image; other modes are not supported.
inline constexpr int kImageModeSource = 8;
// First of the two ints ZOLV_GetDeviceInfo writes; the second is the product type.
inline constexpr int kFirmwareVersion = 0x0100;

class CSimCamera final : public CSimStream {
public:
    CSimCamera() = default;
    CSimCamera(CSettingsReader::Lookup lookup, CSettingsReader::Warn warn);
    ~CSimCamera() override;

    ZOLV_SIM_ANSWERS(, override)

private:
    struct FrameSlot {
        uint32_t nIndex = 0;
        std::array<uint16_t, kSmallPixels> depth{};
        std::array<uint8_t, kSmallPixels> codes{};
        TrackResult track{};
    };

    bool CanOpen() override;
    bool Prepare(const SimSettings& settings) override;
    FrameTurn NextFrame() override;
    SteadyClock::duration LeadIn() const override;
    bool Render(uint64_t frame, int slot) override;
    // The pace ZOLVCAM_FPS sets. m_mx held.
    SteadyClock::duration Period() const;

    // The fetched frame; m_mx held, HasFetched().
    FrameSlot& Fetched() { return (*m_pFrames)[size_t(FetchedSlot())]; }

    // What the host has set (m_mx held).
    SimParams m_params;
    bool m_bQvga = false;
    int m_nSavingMode = 0;
    uint32_t m_nNextIndex = 0;

    // Made on the first Init; the worker's slot is its own while it renders.
    std::unique_ptr<std::array<FrameSlot, kSlots>> m_pFrames;
    // Used by the worker only while it runs; replaced only while it does not.
    SimParams m_renderParams;  // the host's settings as the frame being rendered began
    std::unique_ptr<CSimScene> m_pScene;
    std::unique_ptr<CTracker> m_pTracker;
    // ZOLVCAM_PLAYBACK's depth images in the scene's place; null: the scene.
    std::shared_ptr<CDepthSource> m_pSource;
};

}  // namespace simcam
