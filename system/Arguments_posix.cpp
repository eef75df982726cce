/*
 * Copies the arguments as given, without converting them.
 */
#include "system/Arguments.h"

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}
