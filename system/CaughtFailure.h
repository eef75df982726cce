// The one error policy of the libraries a host loads: nothing thrown crosses an exported entry
// or ends a library's thread. Where it is stopped, it is told in one line, in these words.
#pragma once

// Called inside a catch handler: what was caught, in words ("out of memory" for a failed
// allocation), without allocating, since memory may be what ran out.
const char* CaughtFailure() noexcept;
