#pragma once

#include <cstdint>

// The framework's random generator: a 521-word generalised feedback shift
// register, x[n] = x[n-521] XOR x[n-32]. Replays and network play depend on
// its exact output for a seed.
struct KOVRA_RAND {
    uint32_t w[521];
    uint32_t i;
    uint32_t j; // 489 ahead of i, modulo 521
    uint32_t k;
};

// Seed 0 takes the current time. The caller frees the state with free().
KOVRA_RAND* kovRandCreate(uint32_t seed);
uint32_t kovRandNext(KOVRA_RAND* state);
