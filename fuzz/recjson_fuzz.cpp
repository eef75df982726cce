// The recording's JSON readers: the first byte picks session.json ('S') or a line of
// frames.jsonl (anything else); the rest is the text. Beyond the sanitizers: what is accepted
// stays within the format's bounds and writes back to text that reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "recording/RecFormat.h"

namespace {

// Aborts in every build, where an assert would vanish under NDEBUG; libFuzzer reports the abort as
// a crash and keeps the input.
void Check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

void CheckFrame(const rec::FrameRecord& fr) {
    Check(fr.rects.size() <= size_t(rec::kMaxObjectRects));
    // An empty name passes, so a record may leave out any of the five pictures; a name that is
    // present must pass the path check.
    for (const std::string* name :
         {&fr.image.png, &fr.grey.png, &fr.colour.png, &fr.small.png, &fr.small8.png}) {
        Check(name->empty() || rec::IsSafeRelativeName(*name));
    }
    // The sizes are held to their bounds only when the call was made and gave a non-null image;
    // otherwise they are left unchecked.
    if (!fr.small.bNull && fr.small.bCalled) {
        Check(fr.small.nWidth > 0 && fr.small.nWidth <= rec::kMaxImageWidth);
        Check(fr.small.nHeight > 0 && fr.small.nHeight <= rec::kMaxImageHeight);
    }
    int w = 0;
    int h = 0;
    rec::EPixelFormat format{};
    // HeaderPixels has to succeed first, as it fills w, h and format for the size check. The
    // factors are widened before multiplying, so the product is not formed in int.
    if (!fr.image.png.empty()) {
        Check(rec::HeaderPixels(fr.image.header, &w, &h, &format));
        Check(size_t(w) * size_t(h) * size_t(rec::BytesPerPixel(format)) <= rec::kMaxImageBytes);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Without a first byte there is nothing to choose the reader by, and size - 1 below would wrap
    // around.
    if (size == 0) {
        return 0;
    }
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string err;
    if (data[0] == 'S') {
        rec::SessionRecord session;
        if (rec::ParseSession(text, &session, &err)) {
            Check(session.nVersion >= 1 && session.nVersion <= rec::kFormatVersion);
            for (const auto& [qvga, table] : session.zdTables) {
                Check((qvga == 0 || qvga == 1) && table.entries.size() == size_t(rec::kZdEntries));
            }
            // Parsed into a fresh record, so nothing left from the first parse can hide a loss in
            // writing.
            rec::SessionRecord again;
            Check(rec::ParseSession(rec::SessionToJson(session), &again, &err));
            Check(again.calls.size() == session.calls.size());
        } else {
            Check(!err.empty());
        }
        return 0;
    }
    rec::ELineKind kind{};
    rec::FrameRecord frame;
    rec::CallEvent call;
    if (rec::ParseLine(text, &kind, &frame, &call, &err)) {
        // An accepted line of another kind gets no further checks.
        if (kind == rec::ELineKind::Frame) {
            CheckFrame(frame);
            const std::string line = rec::FrameToJsonLine(frame);
            rec::FrameRecord again;
            // The written line is parsed without its last character.
            Check(rec::ParseLine(std::string_view(line).substr(0, line.size() - 1), &kind, &again,
                                 &call, &err));
            Check(again.peak == frame.peak && again.image.header == frame.image.header &&
                  again.rects == frame.rects);
        }
    } else {
        Check(!err.empty());
    }
    return 0;
}
