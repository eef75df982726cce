// Zero-filled memory blocks for buffers shared with the camera library.
#pragma once

#include <cstddef>

// Null when the memory cannot be had.
void* ZeroAlloc(size_t bytes);
void ZeroFree(void* p) noexcept;
