// Where the running executable lives, and the parts of a path the viewer needs from it.
#pragma once

#include <string>
#include <string_view>

// Full path of the running executable; on Linux the name it was started under when the real
// path cannot be read (possibly relative), empty when neither is known.
std::string ExecutablePath();

// The folder of path (without a trailing separator; "/" for the root), empty when path has
// no folder part.
std::string DirectoryOf(std::string_view path);

// File name without folder and without its last extension (a leading dot is part of the
// name, not an extension).
std::string FileStem(std::string_view path);
