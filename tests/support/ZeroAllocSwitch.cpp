// Linked as an object ahead of the platform library, these definitions are the ones the program
// uses; the platform's own ZeroAlloc.o is then never pulled from its archive.
#include "tests/support/ZeroAllocSwitch.h"

#include <atomic>
#include <cstdlib>

#include "platform/ZeroAlloc.h"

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
