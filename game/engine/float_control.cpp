/*
 * Sets the SSE control register so that denormal inputs and results are flushed to zero and
 * rounding is to nearest, keeping every other bit.
 */
#include "game/engine/float_control.h"

#include <xmmintrin.h>

namespace {

constexpr unsigned DENORMALS_ARE_ZERO = 0x0040;
constexpr unsigned FLUSH_TO_ZERO = 0x8000;
constexpr unsigned ROUNDING_CONTROL = 0x6000;

} // namespace

void gameSetFloatControl()
{
    const unsigned mode = _mm_getcsr();
    // Clearing both rounding bits selects round-to-nearest, and the exception masks and flags stay
    // as they were.
    _mm_setcsr((mode & ~ROUNDING_CONTROL) | DENORMALS_ARE_ZERO | FLUSH_TO_ZERO);
}
