#pragma once

#include <cstdint>
#include <span>

namespace ravelin {

// splitmix64 with its own mapping to ranges, so that a seed gives the same
// stream with every compiler and standard library (the std distributions
// differ between implementations).
class TRandom {
public:
    explicit TRandom(std::uint64_t seed) noexcept : state_(seed) {}

    std::uint64_t Next() noexcept;
    // Uniform in [0, bound) by rejection; bound > 0.
    std::uint64_t Below(std::uint64_t bound) noexcept;
    // Uniform in [low, high]; low <= high.
    std::uint32_t Range(std::uint32_t low, std::uint32_t high) noexcept;
    // Fills with bytes that are never 0, so that no run of them forms an
    // MPEG start code (00 00 01).
    void FillNonZero(std::span<std::uint8_t> bytes) noexcept;

private:
    std::uint64_t state_;
};

} // namespace ravelin
