// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include "system/Arguments.h"
#include "system/WideText_win32.h"

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
    int n = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &n);
    if (wide == nullptr) {
        // Falls back to the process's own argv, whose bytes are passed on unconverted.
        return std::vector<std::string>(argv, argv + argc);
    }
    std::vector<std::string> args;
    for (int i = 0; i < n; ++i) {
        args.push_back(Utf8FromWide(wide[i]));
    }
    // The array and its strings are one block, so a single LocalFree releases both.
    LocalFree(wide);
    return args;
}
