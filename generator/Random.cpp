/*
 * A splitmix64 generator that maps values to ranges itself, so a seed gives the same values
 * everywhere; Below, Range and FillNonZero all draw from Next.
 */
#include "generator/Random.h"

#include <cstddef>

namespace ravelin {

std::uint64_t TRandom::Next() noexcept
{
    // Each call moves the state on by a fixed odd step, then mixes the new state into the output.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

std::uint64_t TRandom::Below(std::uint64_t bound) noexcept
{
    // The lowest 2^64 mod bound values would make small results likelier.
    const std::uint64_t threshold = (0 - bound) % bound;
    // Unsigned wrap makes 0 - bound equal to 2^64 mod bound; for bound 3 that is 1, so only the
    // value 0 is drawn again.
    for (;;) {
        const std::uint64_t value = Next();
        if (value >= threshold)
            return value % bound;
    }
}

std::uint32_t TRandom::Range(std::uint32_t low, std::uint32_t high) noexcept
{
    // This is computed in 64 bits, so [0, 4294967295] asks Below for 2^32 without wrapping.
    return low + static_cast<std::uint32_t>(Below(std::uint64_t{high} - low + 1));
}

void TRandom::FillNonZero(std::span<std::uint8_t> bytes) noexcept
{
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Each draw supplies eight bytes, lowest byte first.
        if (i % 8 == 0)
            bits = Next();
        const auto byte = static_cast<std::uint8_t>(bits >> (8 * (i % 8)));
        bytes[i] = byte != 0 ? byte : 0x5A;
    }
}

} // namespace ravelin
