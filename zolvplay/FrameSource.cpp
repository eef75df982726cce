#include "zolvplay/FrameSource.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "recording/RecLayout.h"

namespace {

constexpr int kStartDepthRange = 2000;

// An answer that hands over pixels and has none decoded would leave the frame buffer or the
// small image as the previous frame left it.
bool HasPixels(const rec::FrameRecord& fr, rec::EImageKind kind, const rec::FrameImages& images) {
    const rec::ImageLayout& layout = rec::LayoutOf(kind);
    const rec::Image& image = images.*layout.pDecoded;
    if (layout.pSmall != nullptr) {
        const rec::SmallAnswer& small = fr.*layout.pSmall;
        if (!small.bCalled || small.bNull) {
            return true;
        }
        const size_t samples =
            size_t(std::max(small.nWidth, 0)) * size_t(std::max(small.nHeight, 0));
        return image.width == small.nWidth && image.height == small.nHeight &&
               image.data.size() >= samples * size_t(rec::BytesPerPixel(layout.eSmallFormat));
    }
    return !rec::Describe(fr, kind).bImage || !image.data.empty();
}

}  // namespace

bool CFrameSource::Open(const std::string& folder, std::string* err) {
    std::error_code ec;
    const std::filesystem::path path(
        std::u8string(reinterpret_cast<const char8_t*>(folder.data()), folder.size()));
    if (!std::filesystem::is_directory(path, ec)) {
        *err = folder + ": no such folder";
        return false;
    }
    if (!rec::IsRecordingFolder(folder)) {
        *err = folder + ": not a recording (no session.json or frames.jsonl)";
        return false;
    }
    return m_rec.Open(folder, false, err);
}

double CFrameSource::TimeMs(size_t i) const {
    return m_rec.Frames()[i].fTimeMs - m_rec.Frames().front().fTimeMs;
}

bool CFrameSource::LoadImages(size_t i, rec::FrameImages* out, std::string* err) const {
    if (!m_rec.LoadImages(i, out, err)) {
        return false;
    }
    const rec::FrameRecord& fr = m_rec.Frames()[i];
    for (const rec::EImageKind kind : {rec::EImageKind::Image, rec::EImageKind::Depth}) {
        if (!HasPixels(fr, kind, *out)) {
            *err = m_rec.Folder() + ", frame " + std::to_string(fr.nFrame) + ": its " +
                   rec::LayoutOf(kind).field + " answer has no image";
            return false;
        }
    }
    return true;
}

DepthTable CFrameSource::Table() const {
    DepthTable table;
    const auto& tables = m_rec.Session().zdTables;
    int nQvga = 0;
    const auto& calls = m_rec.Session().calls;
    const auto call = calls.find("ZOLV_LoadZDTable");
    // The call's one integer argument (the table goes by pointer) says which table it loaded.
    if (call != calls.end() && !call->second.args.empty()) {
        nQvga = call->second.args.back() != 0 ? 1 : 0;
    } else if (tables.find(0) == tables.end()) {
        nQvga = 1;
    }
    const auto it = tables.find(nQvga);
    if (it == tables.end()) {
        return table;
    }
    table.m_nZdType = it->second.nResult;
    const size_t n = std::min(it->second.entries.size(), table.m_zdTable.size());
    std::copy_n(it->second.entries.begin(), n, table.m_zdTable.begin());
    return table;
}

int CFrameSource::DepthRangeAt(size_t i) const {
    const double at = m_rec.Frames()[i].fTimeMs;
    int range = kStartDepthRange;
    for (const rec::CallEvent& call : m_rec.Calls()) {
        if (call.fTimeMs > at) {
            break;
        }
        if (call.name == "ZOLV_SetDepthRange" && call.answer.args.size() >= 2) {
            range = int(std::clamp<int64_t>(call.answer.args[1], 0, 65535));
        }
    }
    return range;
}
