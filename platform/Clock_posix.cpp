#include "platform/Clock.h"

#include <chrono>
#include <cstdint>

int CSteadyClock::GetTickCount() const {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count();
    // Wraps modulo 2^32 like the platform tick count; differences stay right across a wrap.
    return static_cast<int>(static_cast<uint32_t>(ms));
}
