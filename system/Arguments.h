// The program's arguments as UTF-8: on Windows read from the wide command line, since a folder
// may be named in characters the process's code page does not have; elsewhere as given.
// Arguments_posix.cpp and Arguments_win32.cpp implement it; CMake picks one.
#pragma once

#include <string>
#include <vector>

std::vector<std::string> Utf8Arguments(int argc, char** argv);
