/*
 * Plays a folder of depth PNGs as a numbered sequence of frames. Open lists and sorts the names,
 * then decodes the first image, whose size becomes the rule for the others. LoadScaled decodes a
 * frame from disk at each call, checks it against that size and hands it to ScaleDepth, so no
 * pixels are kept between calls. Open must succeed before frames can be loaded.
 */
#include "recording/DepthFolder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <tuple>

#include "recording/RecFile.h"

namespace rec {

namespace {

// A file name with its sort key; a name without digits keeps nNumber 0.
struct Entry {
    bool bNumbered = false;
    uint64_t nNumber = 0;
    std::string name;
};

Entry EntryOf(const std::string& name) {
    Entry e;
    e.name = name;
    // The name must hold at least four characters, which HasPngSuffix has checked before this is
    // called.
    const std::string stem = name.substr(0, name.size() - 4);
    const size_t first = stem.find_first_of("0123456789");
    if (first != std::string::npos) {
        size_t last = first;
        // Only the first run of digits counts, so depth12_v3.png is frame 12. Stopping after 18
        // digits keeps the number within 64 bits; longer runs that share those digits are ordered
        // by name.
        while (last < stem.size() && stem[last] >= '0' && stem[last] <= '9' && last - first < 18) {
            e.nNumber = e.nNumber * 10 + uint64_t(stem[last] - '0');
            ++last;
        }
        e.bNumbered = true;
    }
    return e;
}

bool HasPngSuffix(const std::string& name) {
    // Five characters are the least that leave something before the suffix, so a file named just
    // .png is passed over.
    if (name.size() < 5) {
        return false;
    }
    std::string suffix = name.substr(name.size() - 4);
    // Taking unsigned char matters: tolower is undefined for the negative values a plain char can
    // have in UTF-8 names.
    std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return suffix == ".png";
}

// The PNG files of folder, unsorted; false with the reason when it cannot be listed, has
// none, or has absurdly many.
bool ListPngFiles(const std::string& folder, std::vector<Entry>* entries, std::string* err) {
    std::error_code ec;
    // The char8_t text marks the name as UTF-8; a plain string would be read in the local code
    // page on Windows.
    const std::filesystem::path dir(
        std::u8string(reinterpret_cast<const char8_t*>(folder.data()), folder.size()));
    std::filesystem::directory_iterator it(dir, ec);
    if (ec) {
        *err = folder + ": cannot list the folder: " + ec.message();
        return false;
    }
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (ec) {
            *err = folder + ": cannot list the folder: " + ec.message();
            return false;
        }
        // A separate error code lets an entry that cannot be examined be skipped without ending
        // the listing.
        std::error_code fileEc;
        if (!it->is_regular_file(fileEc)) {
            continue;
        }
        const std::u8string u8 = it->path().filename().u8string();
        const std::string name(reinterpret_cast<const char*>(u8.data()), u8.size());
        if (HasPngSuffix(name)) {
            entries->push_back(EntryOf(name));
        }
        if (entries->size() > 1000000) {
            *err = folder + ": more than a million PNG files";
            return false;
        }
    }
    if (entries->empty()) {
        *err = folder + ": no recording (session.json) and no PNG images";
        return false;
    }
    return true;
}

}  // namespace

bool CDepthFolder::Open(const std::string& folder, bool bDecodeAll, std::string* err) {
    m_files.clear();
    m_nWidth = 0;
    m_nHeight = 0;
    std::vector<Entry> entries;
    if (!ListPngFiles(folder, &entries, err)) {
        return false;
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        // bNumbered is swapped between the sides, so numbered names come first. Numbers then
        // decide, putting 20.png before 100.png, and the name settles ties such as 1.png and
        // 01.png, giving a fixed order.
        return std::tie(b.bNumbered, a.nNumber, a.name) < std::tie(a.bNumbered, b.nNumber, b.name);
    });
    m_files.reserve(entries.size());
    for (const Entry& e : entries) {
        m_files.push_back(JoinPath(folder, e.name));
    }
    Image image;
    // Without bDecodeAll only frame 0 is checked here; a bad later frame shows up when LoadScaled
    // reaches it.
    for (size_t i = 0; i < (bDecodeAll ? m_files.size() : 1); ++i) {
        if (!Decode(i, &image, err)) {
            m_files.clear();
            return false;
        }
        if (i == 0) {
            m_nWidth = image.width;
            m_nHeight = image.height;
        }
    }
    return true;
}

bool CDepthFolder::Decode(size_t i, Image* image, std::string* err) const {
    // The index is not checked here: Open stays within the list and LoadScaled tests it first.
    const std::string& path = m_files[i];
    std::string why;
    if (!ReadPngFile(path, PngLimits{kMaxDepthWidth, kMaxDepthHeight}, image, &why)) {
        *err = path + ", frame " + std::to_string(i) + ": " + why;
        return false;
    }
    if (image->format != EPixelFormat::Gray16) {
        *err = path + ", frame " + std::to_string(i) + ": a " + PixelFormatName(image->format) +
               " image, not 16-bit grey depth";
        return false;
    }
    // The first image sets the size (m_nWidth is 0 until it has been decoded).
    if (m_nWidth != 0 && (image->width != m_nWidth || image->height != m_nHeight)) {
        *err = path + ", frame " + std::to_string(i) + ": " + std::to_string(image->width) + " x " +
               std::to_string(image->height) + " pixels, the first image has " +
               std::to_string(m_nWidth) + " x " + std::to_string(m_nHeight);
        return false;
    }
    return true;
}

void ScaleDepth(const Image& image, double mmPerCount, int outWidth, int outHeight, uint16_t* out) {
    const auto* samples = reinterpret_cast<const uint8_t*>(image.data.data());
    for (int y = 0; y < outHeight; ++y) {
        // Doubling both sides finds the pixel centre in whole numbers. From 2 rows to 4, y = 0 to
        // 3 gives 2/8, 6/8, 10/8 and 14/8, so rows 0, 0, 1, 1. The result stays below
        // image.height.
        const int64_t sy = (int64_t(2 * y + 1) * image.height) / (2 * int64_t(outHeight));
        for (int x = 0; x < outWidth; ++x) {
            const int64_t sx = (int64_t(2 * x + 1) * image.width) / (2 * int64_t(outWidth));
            uint16_t v = 0;
            // Rows are taken as packed without padding, two bytes a sample in the machine's byte
            // order; memcpy avoids an unaligned read.
            std::memcpy(&v, samples + 2 * (size_t(sy) * size_t(image.width) + size_t(sx)), 2);
            const double mm = std::round(double(v) * mmPerCount);
            // With 0.2 mm per count, 5000 becomes 1000, while 1 rounds to 0. Values out of range
            // become 0 instead of wrapping into a false depth, and NaN fails the comparison too.
            out[size_t(y) * size_t(outWidth) + size_t(x)] =
                (mm >= 1.0 && mm <= 65535.0) ? uint16_t(mm) : uint16_t{0};
        }
    }
}

bool CDepthFolder::LoadScaled(size_t i, double mmPerCount, int outWidth, int outHeight,
                              uint16_t* out, std::string* err) const {
    if (i >= m_files.size()) {
        *err = "no such frame";
        return false;
    }
    Image image;
    if (!Decode(i, &image, err)) {
        return false;
    }
    ScaleDepth(image, mmPerCount, outWidth, outHeight, out);
    return true;
}

}  // namespace rec
