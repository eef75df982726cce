/*
 * Connects the frame handler to the dialog without handing it the dialog's items: the handler asks
 * for the check box through an adapter and returns its label texts as values. Labels whose flag is
 * not set keep their text.
 */
#include "ui/DialogFrame.h"

#include <cstring>
#include <string_view>

#include "res/Resource.h"

namespace {

class CDialogFrameControls : public CFrameControls {
public:
    explicit CDialogFrameControls(const CDialogItems& items) : m_items(items) {}
    int IsDepthInRgb() const override { return m_items.IsDlgButtonChecked(IDC_DEPTH_RGB); }

private:
    const CDialogItems& m_items;
};

// Stops at the array's end, so a text that fills it without a terminator is still read within
// bounds.
template <size_t N>
std::string_view TextOf(const char (&text)[N]) {
    return std::string_view(text, strnlen(text, N));
}

}  // namespace

void ShowFrameLabels(CDialogItems& items, const FrameLabels& labels) {
    if (labels.bRate) {
        items.SetDlgItemInt(IDC_FPS, labels.nRate);
    }
    if (labels.bSegmentDepth) {
        items.SetDlgItemText(IDC_SEGMENT_DEPTH, TextOf(labels.segmentDepth));
    }
    if (labels.bPoints) {
        items.SetDlgItemText(IDC_PEAK_POINT, TextOf(labels.points.peakPoint));
        items.SetDlgItemText(IDC_CENTER_POINT, TextOf(labels.points.centerPoint));
    }
}

void RunFrame(const CameraApi& cam, FrameState& state, const DepthTable& table, CDrawContext& dc,
              CDialogItems& items, const CClock& clock) {
    const CDialogFrameControls controls(items);
    // The returned labels live until this call ends, which keeps the views into their texts valid.
    ShowFrameLabels(items, HandleFrameReady(cam, state, table, dc, clock, controls));
}
