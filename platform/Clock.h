// The process clock in milliseconds.
#pragma once

#include <cstdint>

class CClock {
public:
    virtual ~CClock() = default;
    virtual int GetTickCount() const = 0;
};

// Monotonic milliseconds since an arbitrary start, wrapping like a 32-bit tick count.
class CSteadyClock final : public CClock {
public:
    int GetTickCount() const override;
};

// A clock that tests set by hand.
class CManualClock final : public CClock {
public:
    int GetTickCount() const override { return m_nNow; }
    void Set(int ms) { m_nNow = ms; }
    void Advance(int ms) { m_nNow += ms; }

private:
    int m_nNow = 0;
};
