/*
 * Converts bytes to hexadecimal text and back, high half of the byte first; upper-case digits are
 * refused, so each byte has just one spelling.
 */
#include "recording/RecHex.h"

namespace rec {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

}  // namespace

std::string Hex(const uint8_t* bytes, size_t n) {
    std::string out;
    out.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        // 0xa7 gives 'a' (10) from the high four bits, then '7' from the low four.
        out += kHexDigits[bytes[i] >> 4];
        out += kHexDigits[bytes[i] & 15];
    }
    return out;
}

bool FromHex(std::string_view text, uint8_t* out, size_t n) {
    // Checked first, so the loop never reads past the text.
    if (text.size() != n * 2) {
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        const int hi = HexValue(text[2 * i]);
        const int lo = HexValue(text[2 * i + 1]);
        if (hi < 0 || lo < 0) {
            return false;
        }
        out[i] = uint8_t(hi * 16 + lo);
    }
    return true;
}

}  // namespace rec
