/*
 * Describes the main window as a constant table of controls, which the dialog's constructor passes
 * to its base class. The order of rows carries meaning beyond tabbing: the group flag on the VGA
 * button starts the group that QVGA joins, so the two must stay adjacent to exclude each other.
 * Fixed captions share IDC_STATIC and cannot be told apart by id, so a label that has to change
 * needs an id of its own. For the image frame only the top left corner lasts, since OnInitDialog
 * replaces its size with one in pixels.
 */
#include "ui/MainTemplate.h"

#include "platform/WinTypes.h"
#include "res/Resource.h"

namespace {

using K = ControlKind;

// Creation order is tab order; the default button comes first so it takes the initial focus.
constexpr DialogItemTemplate kItems[] = {
    // id, kind, text, x, y, cx, cy, tab stop, group
    {IDOK, K::DefPushButton, "Start", 363, 384, 50, 38, true, false},
    {IDCANCEL, K::PushButton, "Exit", 424, 384, 50, 38, true, false},
    {IDC_IMAGE_FRAME, K::GroupBox, "Image", 7, 10, 407, 345, false, false},
    {IDC_DEPTH_SLIDER, K::Trackbar, "", 323, 362, 152, 18, true, false},
    {IDC_STATIC, K::Static, "Depth Range", 272, 366, 43, 8, false, true},
    {IDC_DEPTH_VALUE, K::Static, "", 281, 383, 30, 8, false, true},
    {IDC_STATIC_1009, K::Static, "", 389, 188, 48, 12, false, true},
    {IDC_SHOW_RAW, K::AutoCheckBox, "Show RAW Data", 21, 373, 100, 8, true, false},
    {IDC_SHOW_OBJECT, K::AutoCheckBox, "Show Object Area", 21, 405, 108, 8, true, false},
    {IDC_SHOW_SEGMENT, K::AutoCheckBox, "Show Segmentation", 21, 421, 109, 8, true, false},
    {IDC_SEGMENT_DEPTH, K::Static, "", 26, 428, 49, 9, false, true},
    {IDC_STATIC, K::StaticRight, "FPS:", 299, 402, 17, 9, false, true},
    {IDC_FPS, K::Static, "", 321, 403, 35, 8, false, true},
    {IDC_SHOW_TRACE, K::AutoCheckBox, "Show Peak Trace", 131, 373, 102, 8, true, false},
    {IDC_STATIC, K::StaticRight, "Peak Point:", 131, 404, 40, 9, false, true},
    {IDC_PEAK_POINT, K::Static, "", 181, 405, 108, 8, false, true},
    {IDC_STATIC, K::StaticRight, "Center Point:", 131, 421, 44, 9, false, true},
    {IDC_CENTER_POINT, K::Static, "", 181, 421, 108, 8, false, true},
    {IDC_STATIC, K::Static, "mm", 320, 383, 21, 9, false, true},
    {IDC_VGA, K::AutoRadioButton, "VGA", 22, 358, 63, 8, false, true},
    {IDC_QVGA, K::AutoRadioButton, "QVGA", 94, 358, 63, 8, false, false},
    {IDC_DEPTH_RGB, K::AutoCheckBox, "Show Depth in RGB", 21, 389, 100, 8, true, false},
};

}  // namespace

const DialogTemplate& MainDialogTemplate() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for each dialog made from it.
    static const DialogTemplate s_template{
        IDD_MAIN, "zolvEYE3DUSB Sample Object", 517, 447, "MS Shell Dlg", 8, kItems,
    };
    return s_template;
}
