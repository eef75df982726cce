// Files of a recording: whole-file reads with a size bound, writes that replace a file in one
// step, and the append-only frame list. Paths are UTF-8 on every system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace rec {

// Reads the whole file; false (with the reason) when it cannot be read or is larger than
// maxBytes.
bool ReadWholeFile(const std::string& path, size_t maxBytes, std::vector<uint8_t>* out,
                   std::string* err);

// Writes bytes to path. With bReplace the bytes go to a temporary file beside it first, which
// then takes the name in one step: a reader sees the old file or the new one, never half.
bool WriteWholeFile(const std::string& path, const void* bytes, size_t size, bool bReplace,
                    std::string* err);

// Creates the folder and its parents; true when it exists afterwards.
bool MakeFolders(const std::string& path, std::string* err);

// Creates the folder in a parent that must exist already; true when it exists afterwards. A
// recording's subfolders are made so: a recording folder that vanished is not made again.
bool MakeFolder(const std::string& path, std::string* err);

bool FileExists(const std::string& path);

// Joins a folder and a relative name with the system's separator.
std::string JoinPath(const std::string& folder, std::string_view name);

// A file that only grows: each Append is one write of whole lines.
class CAppendFile {
public:
    CAppendFile() = default;
    ~CAppendFile();
    CAppendFile(const CAppendFile&) = delete;
    CAppendFile& operator=(const CAppendFile&) = delete;

    bool Open(const std::string& path, std::string* err);
    bool Append(std::string_view text, std::string* err);
    void Close();

private:
    std::FILE* m_pFile = nullptr;
};

}  // namespace rec
