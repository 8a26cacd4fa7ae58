// Framework: the random generator's state made from a seed, and its next output.

#include "base/kov/kovrand.h"

#include "base/kov/kovreport.h"

#include <cstdlib>
#include <ctime>

namespace {

// `k` starts equal to `i` and keeps pace with it, and `j` starts 489 ahead. 489 is -32 modulo 521,
// so each new word is the old word XOR the word 32 before it.
constexpr uint32_t kWords = 521;
constexpr uint32_t kLag = 489;

// The arithmetic wraps modulo 2^32.
uint32_t lcg(uint32_t x)
{
    return x * 214013u + 2531011u;
}

} // namespace

KOVRA_RAND* kovRandCreate(uint32_t seed)
{
    auto* state = kovCheckAlloc(static_cast<KOVRA_RAND*>(std::malloc(sizeof(KOVRA_RAND))));
    uint32_t x = seed ? seed : static_cast<uint32_t>(std::time(nullptr));

    uint32_t v[kWords];
    for (uint32_t n = 0; n <= 16; ++n) {
        const uint32_t x1 = lcg(x);
        const uint32_t x2 = lcg(x1);
        const uint32_t x3 = lcg(x2);
        // Bits 10 to 20 come from the second step and bits 0 to 9 from the third, so each of the
        // first 17 words holds 21 bits.
        v[n] = ((x3 >> 21) & 0x3FFu) | ((x2 >> 10) & 0x1FFC00u);
        x = x3;
    }
    v[16] = ((v[0] >> 9) ^ v[15]) | (v[16] << 23);
    for (uint32_t n = 17; n < kWords; ++n)
        v[n] = ((v[n - 17] << 23) | (v[n - 16] >> 9)) ^ v[n - 1];

    uint32_t p = 0;
    uint32_t q = kLag;
    // State word s takes v[p], and then v is stirred 16 times with q kept 489 ahead of p.
    for (uint32_t s = 0; s < kWords; ++s) {
        state->w[s] = v[p];
        for (int r = 0; r < 16; ++r) {
            v[p] ^= v[q];
            p = (p + 1) % kWords;
            q = (q + 1) % kWords;
        }
    }
    state->i = 0;
    state->j = kLag;
    state->k = 0;
    // The first output is thrown away. It is part of the sequence, so removing it would shift
    // every later value for a seed.
    kovRandNext(state);
    return state;
}

uint32_t kovRandNext(KOVRA_RAND* state)
{
    // The word is read before it is overwritten.
    const uint32_t result = state->w[state->i];
    state->w[state->i] = state->w[state->j] ^ state->w[state->k];
    state->i = (state->i + 1) % kWords;
    state->j = (state->j + 1) % kWords;
    state->k = (state->k + 1) % kWords;
    return result;
}
