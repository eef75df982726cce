// Resource and control identifiers of the main dialog. Plain defines, so that the resource
// compiler reads this file as well as the C++ compiler. IDOK and IDCANCEL are the system's.
#pragma once

#define IDR_MAINFRAME 128
#define IDD_MAIN 102

#define IDC_IMAGE_FRAME 1000
#define IDC_DEPTH_SLIDER 1004
#define IDC_DEPTH_VALUE 1005
#define IDC_STATIC_1009 1009
#define IDC_SHOW_RAW 1013
#define IDC_SHOW_OBJECT 1014
#define IDC_SHOW_SEGMENT 1015
#define IDC_SEGMENT_DEPTH 1016
#define IDC_FPS 1017
#define IDC_SHOW_TRACE 1018
#define IDC_PEAK_POINT 1019
#define IDC_CENTER_POINT 1020
#define IDC_VGA 1021
#define IDC_QVGA 1022
#define IDC_DEPTH_RGB 1023

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
