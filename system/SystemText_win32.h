// The system's own words for a Windows error code (GetLastError's), in UTF-8, with the code:
// "Access is denied (error 5)". One place, so every line that reports a failed call reads alike.
#pragma once

#include <string>

std::string SystemErrorText(unsigned long code);
