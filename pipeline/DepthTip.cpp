#include "pipeline/DepthTip.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

namespace {

constexpr std::string_view kCameraGone = "camera disconnected";
constexpr std::string_view kNoMeasurement = "no measurement";

// Appends to text at *pLen, keeping one byte for the terminating zero.
template <size_t N>
void Append(char (&text)[N], size_t* pLen, std::string_view s) {
    const size_t n = std::min(s.size(), N - 1 - *pLen);
    std::memcpy(text + *pLen, s.data(), n);
    *pLen += n;
}

template <size_t N>
void AppendInt(char (&text)[N], size_t* pLen, int value) {
    const std::to_chars_result r = std::to_chars(text + *pLen, text + N - 1, value);
    if (r.ec == std::errc()) {
        *pLen = static_cast<size_t>(r.ptr - text);
    }
}

// The view's pixels include its left and top edges and exclude its right and bottom ones.
bool InsideView(const RECT& rcView, POINT pt) {
    return int64_t{rcView.left} <= pt.x && pt.x < int64_t{rcView.right} &&
           int64_t{rcView.top} <= pt.y && pt.y < int64_t{rcView.bottom};
}

}  // namespace

bool ViewPointToFramePixel(const RECT& rcView, FrameSize frame, POINT ptClient, int64_t* pCol,
                           int64_t* pRow) {
    const int64_t viewW = int64_t{rcView.right} - rcView.left;
    const int64_t viewH = int64_t{rcView.bottom} - rcView.top;
    const int64_t vx = int64_t{ptClient.x} - rcView.left;
    const int64_t vy = int64_t{ptClient.y} - rcView.top;
    const int64_t W = frame.width;
    const int64_t H = frame.height;
    if (!InsideView(rcView, ptClient)) {
        return false;
    }
    if (W <= 0 || H <= 0 || W > int64_t{CSmallImageCopy::kCapacity} ||
        H > int64_t{CSmallImageCopy::kCapacity} || W * H > int64_t{CSmallImageCopy::kCapacity}) {
        return false;
    }
    // As the display stretches: view column vx shows column W - 1 - vx * W / viewW (the view
    // is mirrored left to right), view row vy shows memory row vy * H / viewH.
    *pCol = W - 1 - vx * W / viewW;
    *pRow = vy * H / viewH;
    return true;
}

DepthTip DepthTipAt(const CSmallImageCopy& copy, FrameSize shown, const RECT& rcView,
                    POINT ptClient, bool bCameraGone) {
    DepthTip tip;
    int64_t col = 0;
    int64_t row = 0;
    // Outside the view there is nothing to say, whatever the camera does.
    if (!InsideView(rcView, ptClient)) {
        return tip;
    }
    size_t len = 0;
    if (bCameraGone) {
        // The view shows the last picture dimmed: its depths are no longer live.
        tip.bShow = true;
        Append(tip.text, &len, kCameraGone);
        tip.text[len] = '\0';
        return tip;
    }
    // The copy must describe the picture the view shows now: the same frame size.
    if (!copy.HasImage() || shown.width != copy.Frame().width ||
        shown.height != copy.Frame().height ||
        !ViewPointToFramePixel(rcView, shown, ptClient, &col, &row)) {
        return tip;
    }
    // The colouring fills s x s blocks from the small image's top-left corner; a frame column
    // or row past the last block shows no sample.
    const int64_t s = copy.Scale();
    uint16_t depth = 0;
    if (s <= 0 || !copy.At(col / s, row / s, &depth)) {
        return tip;
    }
    tip.bShow = true;
    tip.bDepth = true;
    tip.x = static_cast<int>(col / s);
    tip.y = static_cast<int>(row / s);
    tip.depth = depth;
    Append(tip.text, &len, "x:");
    AppendInt(tip.text, &len, tip.x);
    Append(tip.text, &len, ", y:");
    AppendInt(tip.text, &len, tip.y);
    Append(tip.text, &len, "  ");
    if (depth == 0) {
        Append(tip.text, &len, kNoMeasurement);
    } else {
        AppendInt(tip.text, &len, depth);
        Append(tip.text, &len, " mm");
    }
    tip.text[len] = '\0';
    return tip;
}
