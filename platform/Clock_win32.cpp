#include "platform/Clock.h"
#include "platform/WinTypes.h"

int CSteadyClock::GetTickCount() const {
    // The system tick count wraps modulo 2^32; differences stay right across a wrap.
    return static_cast<int>(::GetTickCount());
}
