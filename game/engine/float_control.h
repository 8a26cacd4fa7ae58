#pragma once

// The floating-point mode the whole game runs in: denormals flushed to zero
// (inputs and results) and rounding to nearest, every other bit of the
// control register kept. Single precision comes from the SSE instructions
// themselves. Set at start-up and again at the start of every frame, so
// that replays and network play compute the same floats.
void gameSetFloatControl();
