// Files and folders a writer makes: always new, never an existing file and never through a
// link, so a planted file or link cannot redirect or overwrite anything. NewFile_posix.cpp and
// NewFile_win32.cpp implement it; CMake picks one. Paths are UTF-8 on every system; every
// failure says the system's own words for the call that failed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace rec {

// One file created by this process, open for writing until Close or destruction.
class CNewFile {
public:
    CNewFile() = default;
    ~CNewFile();
    CNewFile(const CNewFile&) = delete;
    CNewFile& operator=(const CNewFile&) = delete;

    // Creates path, which must not exist: any file, folder or link of that name (a dangling
    // link too) makes it fail with the system's "exists" reason.
    bool Create(const std::string& path, std::string* err);
    // Creates a file of a name nobody else uses: stem followed by random letters and ".tmp".
    bool CreateUnique(const std::string& stem, std::string* err);
    // Writes all of bytes, in one system call where the system takes it in one: lines
    // appended so reach the file whole.
    bool Write(const void* bytes, size_t size, std::string* err);
    // Closes the file; false when closing reports a failed write.
    bool Close(std::string* err);

    bool IsOpen() const;
    const std::string& Path() const { return m_strPath; }

private:
    bool Open(const std::string& path, std::string* err, bool* pbExists);

    intptr_t m_hFile = -1;  // file descriptor or HANDLE
    std::string m_strPath;
};

// Gives file from's name to path in one step; a file or link named path is replaced (a link
// itself, never what it points to).
bool ReplaceName(const std::string& from, const std::string& path, std::string* err);

// Removes the name path: a link itself, never what it points to. False when it cannot.
bool RemoveName(const std::string& path, std::string* err);

enum class ENameKind {
    Absent,
    File,    // a regular file
    Folder,  // a real folder, not a link to one
    Other,   // a link, a device, a pipe...
    Unknown  // the system cannot say (err tells why)
};

// What path names, without following a link of that name.
ENameKind KindOfName(const std::string& path, std::string* err);

// Whether the folder path (or the folder a link of that name leads to) holds no entries; false
// with the reason when it cannot be read.
bool FolderIsEmpty(const std::string& path, bool* pbEmpty, std::string* err);

enum class EFolderMade { Made, Taken, Failed };

// Creates the folder path in a parent that exists. Taken (err untouched) when the name exists
// already, whatever it names: a folder claimed so is the caller's alone.
EFolderMade CreateFolder(const std::string& path, std::string* err);

}  // namespace rec
