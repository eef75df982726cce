// The Linux stand-in for a window handle that another component posts messages to: the
// camera library calls post(context, message) from any of its threads; post never blocks.
// Windows passes the real window handle instead.
#pragma once

extern "C" {
typedef struct ZolvMessagePort {
    void* context;
    void (*post)(void* context, unsigned int message);
} ZolvMessagePort;
}
