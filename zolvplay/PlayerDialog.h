// The player's window: a recording's frame in the 640 x 480 view as the viewer showed it, a
// timeline slider, Play/Pause, a step back and forward, the first and the last frame, the frame's
// number, the count and its time, and the peak and centre labels as the viewer showed them.
// Toolkit-free: it runs on whichever backend the program hands the platform.
#pragma once

#include <cstddef>
#include <string>

#include "platform/Dialog.h"
#include "platform/WinTypes.h"
#include "zolvplay/FramePlayer.h"
#include "zolvplay/FrameSource.h"

class CPlayerDlg : public CDialog {
public:
    // folder: the recording; nStartFrame: the frame shown first (the last one when beyond it),
    // paused.
    CPlayerDlg(std::string folder, size_t nStartFrame);

    // Whether a folder that cannot be played (or a frame) ended or stopped the showing.
    bool Failed() const { return m_bFailed; }
    size_t Frame() const { return m_nFrame; }
    bool IsPlaying() const { return m_bPlaying; }
    // The timer that shows the next frame while playing (WM_TIMER's id).
    static constexpr UINT_PTR kPlayTimer = 1;
    const RECT& View() const { return m_rcView; }

    // The player's keys, whichever control has the focus: Space plays or pauses, Left and
    // Right step, Home and End go to the first and the last frame, Page Up and Page Down one
    // second back and forward.
    bool PreTranslateMessage(const Message& msg) override;

protected:
    int OnInitDialog() override;
    void OnPlayPause();
    void OnBack();
    void OnForward();
    void OnFirst();
    void OnLast();
    void OnSliderDraw(NMHDR* pNMHDR, LRESULT* pResult);
    void OnTimer(UINT_PTR nIDEvent);
    DECLARE_MESSAGE_MAP()

private:
    // Draws frame n, moves the slider and the position to it; a frame that cannot be shown
    // stops playing with a message box naming the file and the frame.
    void Show(size_t n);
    void SetPlaying(bool bPlaying);
    // The timer to the next frame at the recorded spacing.
    void ArmTimer();
    // The frame a second of recorded time before (direction -1) or after (+1) the one shown,
    // stopping at the first or the last frame.
    size_t FrameOneSecondAway(int direction) const;

    std::string m_strFolder;
    size_t m_nStartFrame;
    CFrameSource m_source;
    CFramePlayer m_player{m_source};
    RECT m_rcView{0, 0, 0, 0};
    size_t m_nFrame = 0;
    bool m_bPlaying = false;
    bool m_bFailed = false;
    bool m_bOpened = false;
};
