/*
 * Serves a recording's frames, their times, images and camera settings out of an opened folder.
 * Open must succeed before the rest is called, and frame numbers must lie below Count(). Record
 * and LoadImages both go through ReadRecord, which keeps one decoded record, so asking for the
 * same frame again costs no read. Table and DepthRangeAt look instead at the session's recorded
 * calls to find what was set at the time.
 */
#include "zolvplay/FrameSource.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "camera/CameraEntries.h"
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
        // No pixels were handed over here, so there is nothing to hold against the image.
        if (!small.bCalled || small.bNull) {
            return true;
        }
        // Negative sizes count as 0 before the product. At two bytes a pixel, 160 x 120 gives
        // 19200 samples and needs 38400 bytes.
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
    // char8_t makes the path constructor read the bytes as UTF-8, whatever the system's narrow
    // encoding is.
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
    // A record kept from an earlier folder must not answer for the same number in this one.
    m_nRecord = static_cast<size_t>(-1);
    return m_rec.Open(folder, false, err);
}

bool CFrameSource::ReadRecord(size_t i, std::string* err) const {
    if (i == m_nRecord) {
        return true;
    }
    // Forgotten before the read, so that a failed read is not taken for a hit the next time.
    m_nRecord = static_cast<size_t>(-1);
    if (!m_rec.ReadFrame(i, &m_record, err)) {
        m_record = rec::FrameRecord{};
        return false;
    }
    m_nRecord = i;
    return true;
}

const rec::FrameRecord& CFrameSource::Record(size_t i) const {
    std::string err;
    ReadRecord(i, &err);
    return m_record;
}

double CFrameSource::TimeMs(size_t i) const {
    return m_rec.Index()[i].fTimeMs - m_rec.Index().front().fTimeMs;
}

bool CFrameSource::LoadImages(size_t i, rec::FrameImages* out, std::string* err) const {
    if (!ReadRecord(i, err) || !m_rec.LoadImages(m_record, out, err)) {
        return false;
    }
    const rec::FrameRecord& fr = m_record;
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
        // With no argument to go by, table 0 is preferred and table 1 taken only when 0 is absent.
        nQvga = 1;
    }
    const auto it = tables.find(nQvga);
    if (it == tables.end()) {
        return table;
    }
    table.m_nZdType = it->second.nResult;
    // The shorter length bounds the copy; entries beyond it keep the table's initial values.
    const size_t n = std::min(it->second.entries.size(), table.m_zdTable.size());
    std::copy_n(it->second.entries.begin(), n, table.m_zdTable.begin());
    return table;
}

int CFrameSource::DepthRangeAt(size_t i) const {
    const double at = m_rec.Index()[i].fTimeMs;
    const auto& calls = m_rec.CallIndex();
    // The calls up to frame i's time, in order; the last depth range set among them counts.
    size_t end = 0;
    while (end < calls.size() && calls[end].fTimeMs <= at) {
        ++end;
    }
    const uint32_t setRange = uint32_t(ECameraEntry::ZOLV_SetDepthRange);
    // Newest first: with end = 3 this visits 2, 1, 0, and with end = 0 nothing. A call that cannot
    // be read or has fewer than two arguments is passed over for an earlier one.
    for (size_t k = end; k-- > 0;) {
        rec::CallEvent call;
        std::string err;
        if (calls[k].nEntry == setRange && m_rec.ReadCall(k, &call, &err) &&
            call.answer.args.size() >= 2) {
            return int(std::clamp<int64_t>(call.answer.args[1], 0, 65535));
        }
    }
    return kStartDepthRange;
}
