#pragma once

#include "base/dbtl/rcptr.h"

#include <cstdint>

// Geometry shared by the one-dimensional scalers. A line of `old` samples
// becomes `new` samples; output sample k sits at source position p(k), where
// p(0) = 0 and each next position adds the single-precision step old / new.
// The positions are accumulated, never multiplied out, because the rounding
// of the running sum decides which samples and weights every output takes.

// old / new, rounded to single precision. Lengths stay below 2^24, so both
// convert to float exactly.
inline float DimgScaleStep(std::uint32_t oldLength, std::uint32_t newLength)
{
    return static_cast<float>(oldLength) / static_cast<float>(newLength);
}

// What one enlarged sample reads: a + floor((b - a) * fraction / 65536), with
// a = sample `left` and b = sample `right`.
struct DimgLerpTap {
    std::uint32_t left;
    std::uint32_t right;
    std::uint32_t fraction;
};

// Walks the positions of an enlargement (new >= old >= 1), one tap per output
// sample. The running sum can drift past the last sample on long lines
// (1000 samples enlarged to 16003 end at 1000.07); every index is held at the
// last sample, which is also its own right neighbour.
class DimgLerpWalk {
public:
    DimgLerpWalk(std::uint32_t oldLength, std::uint32_t newLength)
        : step_(DimgScaleStep(oldLength, newLength)), last_(oldLength - 1)
    {
    }

    // The tap at the current position; then moves to the next position.
    DimgLerpTap Next()
    {
        const auto whole = static_cast<std::uint32_t>(position_);
        const float fraction = position_ - static_cast<float>(whole);
        const auto f = static_cast<std::uint32_t>(fraction * 65536.0f);
        position_ += step_;
        if (whole >= last_) {
            return {last_, last_, f};
        }
        return {whole, whole + 1, f};
    }

private:
    float step_;
    float position_ = 0.0f;
    std::uint32_t last_;
};

// One channel of an enlarged sample. The product is signed and the shift is
// arithmetic, so the result rounds towards minus infinity and stays between
// a and b.
inline std::uint32_t DimgLerp(std::uint32_t a, std::uint32_t b, std::uint32_t fraction)
{
    const std::int32_t delta = static_cast<std::int32_t>(b) - static_cast<std::int32_t>(a);
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(a) + ((delta * static_cast<std::int32_t>(fraction)) >> 16));
}

// The boxes of a reduction (0 < new < old). Box k runs from p(k) to p(k + 1):
// its first sample First(k) counts with 256 - Weight(k) in 1/256, its last
// sample First(k + 1) with Weight(k + 1), the samples between them whole. The
// final box ends at the end of the line (First(new) = old - 1, Weight(new) =
// 256). A box total S becomes floor(256 S / t), t = floor(256 x step).
class DimgBoxTable {
public:
    // Builds both tables completely; throws std::bad_alloc before anything
    // else happens when memory runs out.
    DimgBoxTable(std::uint32_t oldLength, std::uint32_t newLength);

    std::uint32_t First(std::uint32_t k) const { return first_[k]; }
    std::uint32_t Weight(std::uint32_t k) const { return weight_[k]; }
    std::uint32_t Divisor() const { return divisor_; }

    // floor(256 x total / t), held at 255. Drift can make the final box
    // longer than t allows (104 samples reduced to 75 give 256 there), and an
    // output sample is one byte.
    std::uint32_t Average(std::uint32_t total) const
    {
        const std::uint32_t quotient = DivideByDivisor(total << 8);
        return quotient > 255 ? 255 : quotient;
    }

private:
    // floor(n / t) for any 32-bit n by one multiplication with
    // ceil(2^64 / t); exact for every 32-bit n and divisor above 1.
    std::uint32_t DivideByDivisor(std::uint32_t n) const
    {
        return static_cast<std::uint32_t>((static_cast<unsigned __int128>(reciprocal_) * n) >> 64);
    }

    dbtl::rcptr<std::uint32_t> first_;
    dbtl::rcptr<std::uint32_t> weight_;
    std::uint32_t divisor_;
    std::uint64_t reciprocal_;
};
