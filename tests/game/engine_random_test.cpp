// The random values and ranges every engine's natives draw.
#include "game/engine/engine_random.h"

#include "base/kov/kovrand.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <memory>

namespace {

// Releases each generator with std::free when its Random handle goes out of scope.
struct RandomDeleter {
    void operator()(KOVRA_RAND* random) const { std::free(random); }
};
using Random = std::unique_ptr<KOVRA_RAND, RandomDeleter>;

TEST(EngineRandom, RangesScaleTheNextWordOverTheSpan)
{
    // Both generators share a seed and the test expects the same word sequence from them, so twin
    // shows the word each call on random consumes.
    Random random(kovRandCreate(77));
    Random twin(kovRandCreate(77));
    for (int i = 0; i < 100; ++i) {
        const uint64_t word = kovRandNext(twin.get());
        // The span 9..0 holds 10 values, and (10 * word) >> 32 maps the word onto 0..9; word
        // 0x80000000 gives 5.
        EXPECT_EQ(engineRandomRange(random.get(), 9, 0), static_cast<int32_t>((10 * word) >> 32));
    }
    // The whole i32 span: the word itself, offset by the low end.
    for (int i = 0; i < 100; ++i) {
        const uint32_t word = kovRandNext(twin.get());
        // A span of 2^32 leaves the word unchanged, and adding INT32_MIN flips its top bit: word 0
        // gives INT32_MIN and 0xFFFFFFFF gives INT32_MAX.
        EXPECT_EQ(engineRandomRange(random.get(), std::numeric_limits<int32_t>::max(),
                                    std::numeric_limits<int32_t>::min()),
                  static_cast<int32_t>(word ^ 0x80000000u));
    }
    // A span of one value gives that value whatever the word.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(engineRandomRange(random.get(), -3, -3), -3);
}

TEST(EngineRandom, ValuesAreWordsScaledIntoZeroToOne)
{
    Random random(kovRandCreate(5));
    Random twin(kovRandCreate(5));
    for (int i = 0; i < 1000; ++i) {
        const uint32_t word = kovRandNext(twin.get());
        const float value = engineRandomValue(random.get());
        // Dividing by 2^32 gives a value below 1 in double, but rounding to float turns 0xFFFFFFFF
        // into 1.0f, so the upper bound is checked with LE.
        EXPECT_EQ(value, static_cast<float>(static_cast<double>(word) / 4294967296.0));
        EXPECT_GE(value, 0.0f);
        EXPECT_LE(value, 1.0f);
    }
}

} // namespace
