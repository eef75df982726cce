// The names inside a recording's folder: its two files, its frames' images, and which names a
// recording may use at all.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rec {

inline constexpr char kSessionFile[] = "session.json";
inline constexpr char kFramesFile[] = "frames.jsonl";

// File names of a frame's images: depth/000012.png and so on.
std::string FrameFileName(const char* folder, int64_t frame);

// Whether name may be a file of the recording: relative, without '..', plain characters.
bool IsSafeRelativeName(std::string_view name);

}  // namespace rec
