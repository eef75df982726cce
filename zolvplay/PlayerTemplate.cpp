#include "zolvplay/PlayerTemplate.h"

#include "platform/WinTypes.h"

namespace {

using K = ControlKind;

// Below the 640 x 480 view (8 pixels from the top, 496 pixels = 306 units down); creation
// order is tab order.
constexpr DialogItemTemplate kItems[] = {
    // id, kind, text, x, y, cx, cy, tab stop, group
    {IDC_PLAY_PAUSE, K::DefPushButton, "Play", 72, 328, 40, 14, true, false},
    {IDC_PLAY_FIRST, K::PushButton, "|<", 4, 328, 30, 14, true, false},
    {IDC_PLAY_BACK, K::PushButton, "<", 38, 328, 30, 14, true, false},
    {IDC_PLAY_FORWARD, K::PushButton, ">", 116, 328, 30, 14, true, false},
    {IDC_PLAY_LAST, K::PushButton, ">|", 150, 328, 30, 14, true, false},
    {IDC_PLAY_SLIDER, K::Trackbar, "", 4, 308, 430, 16, true, false},
    {IDC_PLAY_POSITION, K::Static, "", 188, 331, 150, 9, false, true},
    {IDCANCEL, K::PushButton, "Close", 384, 328, 50, 14, true, false},
    {kUnaddressedItemId, K::StaticRight, "Peak Point:", 4, 348, 44, 9, false, true},
    {IDC_PLAY_PEAK, K::Static, "", 52, 348, 140, 9, false, true},
    {kUnaddressedItemId, K::StaticRight, "Center Point:", 200, 348, 48, 9, false, true},
    {IDC_PLAY_CENTER, K::Static, "", 252, 348, 140, 9, false, true},
};

}  // namespace

const DialogTemplate& PlayerDialogTemplate() {
    static const DialogTemplate s_template{
        IDD_PLAYER, "zolvEYE player", 438, 362, "MS Shell Dlg", 8, kItems,
    };
    return s_template;
}
