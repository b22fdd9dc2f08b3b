// The bit pattern of a float, for the tests that pin exact single-precision results: two floats
// that print alike can still differ in their last bit.
#pragma once

#include <cstdint>
#include <cstring>

inline std::uint32_t bits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}
