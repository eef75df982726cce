// The stand-in playing a recording (ZOLVCAM_PLAYBACK naming a folder with session.json): every
// entry answers what the recorded library answered, and the frames are posted at their
// recorded times (ZOLVCAM_FPS, when set, paces them instead), in a loop. The camera is there
// once session.json and the first frames read well; the worker reads the rest as it plays,
// so a long recording costs the host's thread no more than a short one. The frame handoff is
// the stand-in's: ZOLV_GetPeakPos fetches the newest posted frame and the other entries answer
// for it. ZOLVCAM_UNPLUG_AFTER ends the stream after that many frames, as it does live.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "recording/RecReader.h"
#include "simcam/SimStream.h"

namespace simcam {

class CPlaybackCamera final : public CSimStream {
public:
    CPlaybackCamera() = default;
    ~CPlaybackCamera() override;

    ZOLV_SIM_ANSWERS(, override)

private:
    struct PlayFrame {
        size_t nIndex = 0;  // into the recording's index
        rec::FrameRecord record;
        rec::FrameImages images;
        bool bNearAsked = false;
        int nNearAnswer = 0;
        bool bPeakGiven = false;
        bool bPeak2Given = false;
    };

    bool CanOpen() override;
    bool Prepare(const SimSettings& settings) override;
    FrameTurn NextFrame() override;
    SteadyClock::duration LeadIn() const override;
    bool Render(uint64_t frame, int slot) override;
    // The wait from recorded frame i to the next one played. Worker, m_mx held.
    SteadyClock::duration GapAfter(size_t i) const;

    // The recording's session and first frames, read and checked once per process; false
    // when it cannot be played.
    bool Recording();
    int AcceptWhileOpen();
    // The fetched frame and its record, fetching one if none was; null when there is none.
    // m_mx held.
    const rec::FrameRecord* Fetched();
    PlayFrame& FetchedFrame() { return (*m_pFrames)[size_t(FetchedSlot())]; }
    // The fetched frame's answer of a frame buffer's entry; null when there is none. m_mx held.
    const rec::BufferAnswer* FetchedBuffer(rec::EImageKind kind);
    // The answer written into the host's buffer: header, pixels blue first. m_mx held.
    int WriteBuffer(rec::EImageKind kind, const rec::BufferAnswer& answer, void* buffer);
    // The fetched frame's small image of kind: its size into width and height and its pixels,
    // null when the recorded library gave none. m_mx held.
    uint8_t* AnswerSmall(rec::EImageKind kind, int* width, int* height);

    // Its session is read once, before any worker runs; its index grows on the worker's thread
    // alone (Render reads ahead, NextFrame and GapAfter read).
    std::unique_ptr<rec::CRecording> m_pRec;
    bool m_bOpened = false;

    size_t m_nNext = 0;  // the next recorded frame to post; m_mx held
    std::unique_ptr<std::array<PlayFrame, kSlots>> m_pFrames;
};

}  // namespace simcam
