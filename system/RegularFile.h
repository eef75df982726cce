// Opening a file that must be a regular file, for reading, without ever waiting on it: a FIFO,
// a device or a folder at the path (or at the end of its links) is refused at once instead of
// holding the caller until some writer comes. A failure says the system's own words for the
// call that failed ("Permission denied", "No such file or directory").
#pragma once

#include <cstdio>
#include <string>

// The file at path (UTF-8) open for binary reading; null with the reason in why.
std::FILE* OpenRegularFile(const std::string& path, std::string* why);
