// Where the camera library is looked for. Kept apart from the binding so the search rules can
// be checked without loading anything.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Elements of a library search path (LD_LIBRARY_PATH syntax: ':' or ';' between elements),
// empty elements kept; an empty path has no elements.
std::vector<std::string_view> SplitSearchPath(std::string_view searchPath);

// True when a relative element of searchPath (empty, ".", or any other relative directory,
// all resolved against the current directory) holds fileName. The loader's search by bare
// name would then find that file, so the binding does not search by bare name at all.
bool SearchPathReachesWorkingDir(std::string_view searchPath, const char* fileName);

// Directory of the running executable, from /proc/self/exe; empty when it cannot be read.
std::string ExecutableDirectory();
