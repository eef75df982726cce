// zolvplay's command line: what to open, which frame, where a snapshot goes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct PlayCommand {
    bool bHelp = false;
    bool bVersion = false;
    size_t nFrame = 0;     // the frame to show, counted from 0 in the recording's order
    std::string snapshot;  // --snapshot OUT.png: write the view there, show no window
    std::string folder;
};

// Reads the arguments after the program's name; false with one line saying what is wrong.
bool ParsePlayCommand(const std::vector<std::string>& args, PlayCommand* out, std::string* err);

// What --help prints.
extern const char kPlayUsage[];
