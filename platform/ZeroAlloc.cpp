/*
 * Pairs calloc with free, so blocks must return through ZeroFree.
 */
#include "platform/ZeroAlloc.h"

#include <cstdlib>

void* ZeroAlloc(size_t bytes) {
    return std::calloc(1, bytes);
}

void ZeroFree(void* p) noexcept {
    std::free(p);
}
