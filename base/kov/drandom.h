#pragma once

#include <cstdint>

namespace dbtl {

// The 1998 form of the MT19937 Mersenne Twister. A whole block of 624
// outputs is tempered at regeneration, so Next is one table read.
class DRandom {
public:
    static constexpr uint32_t kStateWords = 624;
    static constexpr uint32_t kDefaultSeed = 4357;

    DRandom() { Seed(kDefaultSeed); }

    // The 1998 reference seeding (two 69069 steps per word), then a regeneration.
    void Seed(uint32_t seed);
    void _Generate();

    uint32_t Next()
    {
        if (index_ >= kStateWords)
            _Generate();
        return output_[index_++];
    }

private:
    uint32_t index_ = kStateWords;
    uint32_t mt_[kStateWords];
    uint32_t output_[kStateWords];
};

} // namespace dbtl
