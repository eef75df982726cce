// Files of a recording: whole-file reads with a size bound, and whole-file writes into files
// made new (recording/NewFile.h). Paths are UTF-8 on every system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rec {

// Reads the whole file; false (with the reason) when it cannot be read or is larger than
// maxBytes.
bool ReadWholeFile(const std::string& path, size_t maxBytes, std::vector<uint8_t>* out,
                   std::string* err);

// Writes bytes to path, a file made new: an existing name (a link included) fails it. With
// bReplace the bytes go to a new file of a unique name beside it first, which then takes the
// name in one step, replacing what had it: a reader sees the old file or the new one, never
// half. A file left half written by a failure is removed.
bool WriteWholeFile(const std::string& path, const void* bytes, size_t size, bool bReplace,
                    std::string* err);

// Creates the folder and its parents; true when it exists afterwards.
bool MakeFolders(const std::string& path, std::string* err);

// Creates the folder in a parent that must exist already; true when it exists afterwards as a
// real folder (a link to one fails it: what is written inside goes nowhere else). A
// recording's subfolders are made so: a recording folder that vanished is not made again.
bool MakeFolder(const std::string& path, std::string* err);

bool FileExists(const std::string& path);

// Joins a folder and a relative name with the system's separator.
std::string JoinPath(const std::string& folder, std::string_view name);

}  // namespace rec
