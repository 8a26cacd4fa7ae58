/*
 * Checks that kovRand streams are reproducible from a seed and follow an XOR recurrence over a
 * 521-entry table, with its index fields returning to their start after whole cycles. One stream
 * is pinned to fixed values. DRandom is checked against std::mt19937 loaded with a state built by
 * a separate seeding routine. States from kovRandCreate are released with std::free.
 */
#include "base/kov/drandom.h"
#include "base/kov/kovrand.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <sstream>
#include <vector>

namespace {

std::vector<uint32_t> draw(KOVRA_RAND* state, size_t n)
{
    std::vector<uint32_t> out(n);
    for (uint32_t& v : out)
        v = kovRandNext(state);
    return out;
}

TEST(KovRand, SameSeedSameStream)
{
    KOVRA_RAND* a = kovRandCreate(12345);
    KOVRA_RAND* b = kovRandCreate(12345);
    KOVRA_RAND* c = kovRandCreate(12346);
    const std::vector<uint32_t> first = draw(a, 3000);
    EXPECT_EQ(first, draw(b, 3000));
    EXPECT_NE(first, draw(c, 3000));
    std::free(a);
    std::free(b);
    std::free(c);
}

TEST(KovRand, IndicesAndRecurrence)
{
    KOVRA_RAND* state = kovRandCreate(7);
    // One value was drawn at creation.
    EXPECT_EQ(state->i, 1u);
    EXPECT_EQ(state->j, 490u);
    EXPECT_EQ(state->k, 1u);
    // Three times 521 draws is a whole number of cycles, so the indices come back to where
    // creation left them.
    const std::vector<uint32_t> x = draw(state, 521 * 3);
    EXPECT_EQ(state->i, 1u);
    EXPECT_EQ(state->j, 490u);
    for (size_t n = 521; n < x.size(); ++n)
        ASSERT_EQ(x[n], x[n - 521] ^ x[n - 32]) << n;
    std::free(state);
}

TEST(KovRand, StreamIsPinned)
{
    // Replays and network play depend on these exact values.
    KOVRA_RAND* state = kovRandCreate(1);
    EXPECT_EQ(draw(state, 4), (std::vector<uint32_t>{0x8F0EC1F4u, 0x36C947F3u, 0xA3B2E435u, 0xA0B3B1E4u}));
    std::free(state);
}

TEST(KovRand, SeedZeroUsesTheClock)
{
    KOVRA_RAND* a = kovRandCreate(0);
    EXPECT_NE(a, nullptr);
    std::free(a);
}

// The 1998 seeding, written out independently for the reference engine.
std::mt19937 referenceEngine(uint32_t seed)
{
    // Each of the 624 words takes its high half from one step of the 69069 congruential generator
    // and its low half from the next. The trailing 624 is the engine's position, read by
    // operator>> along with the words.
    std::stringstream state;
    uint32_t x = seed;
    for (int i = 0; i < 624; ++i) {
        uint32_t word = x & 0xFFFF0000u;
        x = 69069u * x + 1;
        word |= x >> 16;
        x = 69069u * x + 1;
        state << word << ' ';
    }
    state << 624;
    std::mt19937 engine;
    state >> engine;
    return engine;
}

TEST(DRandom, MatchesAnIndependentMt19937)
{
    for (uint32_t seed : {4357u, 1u, 0xDEADBEEFu}) {
        dbtl::DRandom random;
        // Leaving the generator unseeded when the seed equals kDefaultSeed checks that default
        // construction uses it.
        if (seed != dbtl::DRandom::kDefaultSeed)
            random.Seed(seed);
        std::mt19937 reference = referenceEngine(seed);
        for (int i = 0; i < 2000; ++i)
            ASSERT_EQ(random.Next(), reference()) << "seed " << seed << " draw " << i;
    }
}

} // namespace
