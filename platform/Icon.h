// Icons are named by resource id until a window shows them: the handle carries the id, as
// MAKEINTRESOURCE does, and the backend loads the image of that id when it is set.
#pragma once

#include <cstdint>

#include "platform/WinTypes.h"

inline HICON IconFromResource(int id) {
    return reinterpret_cast<HICON>(static_cast<uintptr_t>(static_cast<uint16_t>(id)));
}

// The resource id an IconFromResource handle carries; 0 for any other handle.
inline int ResourceIdOfIcon(HICON icon) {
    const auto value = reinterpret_cast<uintptr_t>(icon);
    return value <= 0xFFFF ? static_cast<int>(value) : 0;
}
