// How the source image encodes depth, and the table that decodes it.
//  VGA:  640 x 480 16-bit samples in mm; table entry k is the depth of samples k * 64 to
//        k * 64 + 63 (the host indexes it with sample >> 6), entries 0..1023.
//  QVGA: 320 x 240 8-bit codes; table entry c is the depth of code c, 256 entries, steps of
//        4 mm near the camera growing to 58 mm at 8 m; codes 0 and 1 mean no measurement.
#pragma once

#include <cstdint>

namespace simcam {

inline constexpr int kVgaTableEntries = 1024;
inline constexpr int kQvgaTableEntries = 256;
inline constexpr int kCodeNearMm = 200;  // depth of code 2
inline constexpr int kCodeFarMm = 8000;  // depth of code 255

// Depth in mm of an 8-bit code; 0 for codes 0 and 1.
int QvgaCodeDepth(int code);

// Nearest code for a depth in mm; 0 for no measurement (0) and for depths beyond code 255.
uint8_t QvgaCodeOf(int depthMm);

// Fills the table for the given resolution and returns the table type the host keeps:
// 0 for VGA (16-bit samples), 256 for QVGA. Writes 1024 resp. 256 entries, never more.
int FillDepthTable(int32_t* table, bool bQvga);

// Writes a 40-byte bitmap header and the samples of a small depth image (kSmallPixels mm
// samples) into a frame buffer: 16-bit mm samples upscaled to 640 x 480, or 8-bit codes at
// 320 x 240. Returns the number of bytes written after the header.
int WriteSourceImage(const uint16_t* small, bool bQvga, uint8_t* buffer);

}  // namespace simcam
