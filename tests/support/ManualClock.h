// A clock that tests set by hand.
#pragma once

#include "platform/Clock.h"

class CManualClock final : public CClock {
public:
    int GetTickCount() const override { return m_nNow; }
    void Set(int ms) { m_nNow = ms; }
    void Advance(int ms) { m_nNow += ms; }

private:
    int m_nNow = 0;
};
