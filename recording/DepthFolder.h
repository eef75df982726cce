// A folder of plain 16-bit depth PNGs, the common form of public depth data sets: one image per
// frame, in the order of the numbers in their names (0.png, 20.png, 100.png), every one of the
// same size, a sample being the depth in some unit (0 = no measurement).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "recording/RecPng.h"

namespace rec {

// Largest image a depth folder may hold.
inline constexpr int kMaxDepthWidth = 4096;
inline constexpr int kMaxDepthHeight = 4096;

class CDepthFolder {
public:
    // Lists the PNGs of the folder and decodes the first (with bDecodeAll every one); false
    // with one line naming the file for an empty folder, a PNG that does not decode, is not
    // 16-bit grey, or differs in size from the first. A player decodes the rest as it plays.
    bool Open(const std::string& folder, bool bDecodeAll, std::string* err);

    size_t Count() const { return m_files.size(); }
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    const std::string& File(size_t i) const { return m_files[i]; }

    // Frame i scaled to outWidth x outHeight samples in millimetres: each output pixel takes
    // the sample under its centre times mmPerCount, rounded; depths beyond 65535 mm read as no
    // measurement.
    bool LoadScaled(size_t i, double mmPerCount, int outWidth, int outHeight, uint16_t* out,
                    std::string* err) const;

private:
    // Decodes frame i into image and checks it against the first; false with one line.
    bool Decode(size_t i, Image* image, std::string* err) const;

    std::vector<std::string> m_files;  // full paths, in frame order
    int m_nWidth = 0;
    int m_nHeight = 0;
};

// Scales a 16-bit depth image as LoadScaled does.
void ScaleDepth(const Image& image, double mmPerCount, int outWidth, int outHeight, uint16_t* out);

}  // namespace rec
