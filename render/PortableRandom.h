// The pseudo-random integers that place the particles. Written here rather than taken from the
// C library so that every platform shows the same fountain. ParticleSystem::init uses it.
#pragma once

#include <cstdint>

// The portable example generator of the C standard, never seeded: the state starts at 1 and
// advances as next = next * 1103515245 + 12345 in unsigned 32-bit arithmetic; each value is
// (next / 65536) mod 32768, so values run from 0 to 32767 inclusive. The first three are 16838,
// 5758 and 10113.
struct PortableRandom {
    static constexpr int kMax = 32767;

    std::uint32_t next = 1;

    int operator()() {
        next = next * 1103515245u + 12345u;
        return static_cast<int>((next / 65536u) % 32768u);
    }
};
