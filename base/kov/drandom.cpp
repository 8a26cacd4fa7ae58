// Framework: seeding the Mersenne Twister and generating a tempered block of its outputs.

#include "base/kov/drandom.h"

namespace dbtl {

namespace {

constexpr uint32_t kShift = 397;
constexpr uint32_t kUpper = 0x80000000u;
constexpr uint32_t kLower = 0x7FFFFFFFu;
constexpr uint32_t kMatrix = 0x9908B0DFu;

} // namespace

void DRandom::Seed(uint32_t seed)
{
    uint32_t x = seed;
    for (uint32_t& word : mt_) {
        // Each state word takes its high 16 bits from one step of the 69069 generator and its low
        // 16 bits from the high half of the next step.
        word = x & 0xFFFF0000u;
        x = 69069u * x + 1;
        word |= x >> 16;
        x = 69069u * x + 1;
    }
    _Generate();
}

void DRandom::_Generate()
{
    for (uint32_t i = 0; i < kStateWords; ++i) {
        // y joins the top bit of word i with the low 31 bits of the following word. The modulo
        // wraps the last words round to already-updated words at the start.
        const uint32_t y = (mt_[i] & kUpper) | (mt_[(i + 1) % kStateWords] & kLower);
        mt_[i] = mt_[(i + kShift) % kStateWords] ^ (y >> 1) ^ ((y & 1) ? kMatrix : 0);
    }
    // The whole block is tempered here so that Next only reads output_; index_ = 0 restarts the
    // reads.
    for (uint32_t i = 0; i < kStateWords; ++i) {
        uint32_t y = mt_[i];
        y ^= y >> 11;
        y ^= (y << 7) & 0x9D2C5680u;
        y ^= (y << 15) & 0xEFC60000u;
        y ^= y >> 18;
        output_[i] = y;
    }
    index_ = 0;
}

} // namespace dbtl
