#include "platform/ZeroAlloc.h"

#include <atomic>
#include <cstdlib>

namespace {
std::atomic<bool> g_bFailAlloc{false};
}

void* ZeroAlloc(size_t bytes) {
    if (g_bFailAlloc.load(std::memory_order_relaxed)) {
        return nullptr;
    }
    return std::calloc(1, bytes);
}

void ZeroFree(void* p) noexcept {
    std::free(p);
}

void SetZeroAllocFailure(bool fail) {
    g_bFailAlloc.store(fail, std::memory_order_relaxed);
}
