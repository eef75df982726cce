// Bytes as lower-case hexadecimal text, the way a recording keeps the records the library
// filled (the frame buffer's header, the tracking record).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace rec {

std::string Hex(const uint8_t* bytes, size_t n);

// Exactly n bytes from 2n lower-case hexadecimal digits; false (out partly written) otherwise.
bool FromHex(std::string_view text, uint8_t* out, size_t n);

}  // namespace rec
