// Resource and control identifiers of the main dialog.
#pragma once

inline constexpr int IDR_MAINFRAME = 128;
inline constexpr int IDD_MAIN = 102;

inline constexpr int IDOK = 1;      // "Start" / "Stop"
inline constexpr int IDCANCEL = 2;  // "Exit"

inline constexpr int IDC_IMAGE_FRAME = 1000;
inline constexpr int IDC_DEPTH_SLIDER = 1004;
inline constexpr int IDC_DEPTH_VALUE = 1005;
inline constexpr int IDC_STATIC_1009 = 1009;
inline constexpr int IDC_SHOW_RAW = 1013;
inline constexpr int IDC_SHOW_OBJECT = 1014;
inline constexpr int IDC_SHOW_SEGMENT = 1015;
inline constexpr int IDC_SEGMENT_DEPTH = 1016;
inline constexpr int IDC_FPS = 1017;
inline constexpr int IDC_SHOW_TRACE = 1018;
inline constexpr int IDC_PEAK_POINT = 1019;
inline constexpr int IDC_CENTER_POINT = 1020;
inline constexpr int IDC_VGA = 1021;
inline constexpr int IDC_QVGA = 1022;
inline constexpr int IDC_DEPTH_RGB = 1023;

inline constexpr int IDC_STATIC = -1;
