// The file of the library our code is linked into (the stand-in camera, the recorder), as the
// system names it: UTF-8 on Windows. Empty when the system cannot say.
#pragma once

#include <string>

std::string ThisLibraryFile();
