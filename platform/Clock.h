// The process clock in milliseconds.
#pragma once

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
