// A recorded frame drawn as the viewer drew it live: the viewer's own frame handler runs on
// the recorded entries (zolvplay/RecordedCamera.h), with the trail the viewer had then. The
// trail is rebuilt from the frames before the one shown whenever that frame does not follow
// the last one shown, so a frame looks the same however it was reached.
#pragma once

#include <cstddef>
#include <string>

#include "camera/CameraSession.h"
#include "pipeline/FrameHandler.h"
#include "pipeline/FrameState.h"
#include "pipeline/Overlay.h"
#include "platform/DrawContext.h"
#include "recording/RecRecords.h"
#include "zolvplay/FrameSource.h"

class CFramePlayer {
public:
    // source must outlive the player.
    explicit CFramePlayer(const CFrameSource& source) : m_source(source) {}

    // Makes the frame buffers; false with one line when the memory cannot be had.
    bool Init(std::string* err);

    // The view options; the player keeps the depth range the recording had at each frame.
    ViewOptions& View() { return m_state.view; }
    // "Show Depth in RGB", read by each frame's fetch as the viewer reads its check box.
    void SetDepthInRgb(bool bOn) { m_bDepthRgb = bOn ? 1 : 0; }

    // Draws frame n (n < the source's count) into dc at View().m_rcView and gives its label
    // texts; false with one line naming the file and the frame when its images cannot be read
    // (the view is then left as it was).
    bool ShowFrame(size_t n, CDrawContext& dc, FrameLabels* labels, std::string* err);

    // The texts the viewer's "Peak Point:" and "Center Point:" labels showed with the frame
    // last shown: those of the newest frame up to it that tracked an object (a frame that
    // tracks nothing leaves the labels as they were); null before any did.
    const OverlayLabels* Points() const { return m_bPoints ? &m_points : nullptr; }

    // The frame last shown; Count() of the source before any.
    size_t Shown() const { return m_nShown; }
    const FrameState& State() const { return m_state; }

private:
    // The tracking part of the frame handler for frame i: the fetch of the tracking record and
    // the overlay, which pushes the frame's peaks onto trail. Draws nowhere that is seen.
    // Returns how many peaks it pushed; the frame's point labels go to pPoints when it tracked.
    int RunTracking(size_t i, TraceRing& trail, PickState& pick, OverlayLabels* pPoints);
    // The trail as it was when the viewer fetched frame n.
    void RebuildTrail(size_t n);

    const CFrameSource& m_source;
    FrameState m_state;
    DepthTable m_table;
    int m_bDepthRgb = 0;
    size_t m_nShown = static_cast<size_t>(-1);
    rec::FrameImages m_images;
    OverlayLabels m_points;
    bool m_bPoints = false;
    CClientImage m_scratch{1, 1, COLORREF3{0, 0, 0}};
};
