// The two arguments a desktop user tries first. The viewer takes no command line otherwise:
// every other argument is ignored and the window opens as always.
#pragma once

#include <cstdio>
#include <optional>

// When argv holds --help or --version, writes the usage or the version (with the processor and
// the form each vector kernel takes on it) to out and returns the exit status (0); otherwise
// returns nothing and writes nothing. The first of the two wins.
std::optional<int> AnswerInformationalArgument(int argc, const char* const* argv, std::FILE* out);
