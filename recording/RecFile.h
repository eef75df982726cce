// Files of a recording: whole-file reads with a size bound, and whole-file writes into files
// made new (recording/NewFile.h). Paths are UTF-8 on every system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rec {

// Opens a file of a recording or a depth folder for reading: a regular file only, opened
// without waiting (a FIFO, or a link to one, is refused at once). Null with "cannot open PATH:
// " and the system's reason.
std::FILE* OpenForReading(const std::string& path, std::string* err);

// Reads the whole file; false (with the reason) when it cannot be read or is larger than
// maxBytes.
bool ReadWholeFile(const std::string& path, size_t maxBytes, std::vector<uint8_t>* out,
                   std::string* err);

// Reads size bytes at offset of the file into out: a line found earlier, read again. False
// with the reason when the file no longer holds them.
bool ReadFileRange(const std::string& path, uint64_t offset, size_t size, std::string* out,
                   std::string* err);

// A file's lines one at a time, each with its offset, through a buffer of fixed size: a long
// frame list is never read whole.
class CLineReader {
public:
    enum class ELine {
        Line,      // a whole line, without its '\n'
        End,       // no more lines
        CutShort,  // the file ends in a line without its '\n' (in line)
        TooLong,   // a line longer than the reader takes
        Failed,    // the file could not be read (err says why)
    };

    CLineReader() = default;
    ~CLineReader();
    CLineReader(const CLineReader&) = delete;
    CLineReader& operator=(const CLineReader&) = delete;

    bool Open(const std::string& path, size_t maxLineBytes, std::string* err);
    // The next line into line and where it begins into offset.
    ELine Next(std::string* line, uint64_t* offset, std::string* err);
    void Close();

private:
    bool Refill(std::string* err);

    std::FILE* m_pFile = nullptr;
    std::string m_strPath;
    size_t m_nMaxLine = 0;
    std::vector<char> m_buffer;
    size_t m_nPos = 0;       // the next unread byte of m_buffer
    size_t m_nEnd = 0;       // the end of what m_buffer holds
    uint64_t m_nOffset = 0;  // in the file, of m_buffer[m_nPos]
    bool m_bEof = false;
};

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
