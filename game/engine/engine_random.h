#pragma once

#include <cstdint>

struct KOVRA_RAND;

// What the random natives of every engine draw, from the generator their
// machine was given: replays and network play need the same numbers for the
// same seed.

// The next word as unsigned, times 2^-32, in single precision: [0, 1], the
// words next to 2^32 giving 1.0.
float engineRandomValue(KOVRA_RAND* random);
// A uniform integer in [min(a, b), max(a, b)] from the next word w:
// min + floor(n x w / 2^32) with n = |b - a| + 1, spans taken in 64 bits.
int32_t engineRandomRange(KOVRA_RAND* random, int32_t a, int32_t b);
