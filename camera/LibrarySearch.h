// Where the camera library is looked for on this operating system. Kept apart from the binding
// so the search rules can be checked without resolving anything.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "system/Module.h"

// File name of the camera library on this operating system.
extern const char* const kCameraLibraryName;

// Loads the camera library into module, only ever by absolute path: from firstDir (when
// absolute), then from the places this operating system's search allows that cannot lead into
// the current directory. False when no file could be loaded; module is then unloaded and, when
// pWhy is given, it receives every path tried with the loader's reason, in one line.
bool LoadCameraModule(CModule& module, const std::string& firstDir, std::string* pWhy = nullptr);

// Where the camera library is looked for, for people: a few lines naming the file, the
// folders in their order (this executable's own folder spelled out) and what is never searched.
std::string DescribeCameraLibrarySearch();
// This operating system's part of it: where the library is looked for after the executable's
// own folder, one folder a line.
std::string DescribeSearchAfterOwnFolder();

// Directory of the running executable; empty when it cannot be read.
std::string ExecutableDirectory();

#if !defined(_WIN32)
// Elements of a library search path (LD_LIBRARY_PATH syntax: ':' or ';' between elements),
// empty elements kept; an empty path has no elements.
std::vector<std::string_view> SplitSearchPath(std::string_view searchPath);

// The files tried, in order: the library in firstDir (when absolute); in each search-path
// element that is absolute, free of loader expansions ($) and not the current directory under
// any name; then in the system's library folders.
std::vector<std::string> CameraLibraryCandidates(std::string_view firstDir,
                                                 std::string_view searchPath);
#endif
