#pragma once

#include <cstdint>

// The attenuation, in hundredths of a decibel for IDirectSoundBuffer::SetVolume,
// of a linear volume factor: (curve + 0.05) x log2(1 / volume) decibels x -10,
// so each halving costs 5 dB more the curve; 0 for a factor of 1 or more,
// -10000 (silence) below 1e-6 and for a factor that is not a number.
std::int32_t DsndVolumeToDb(float volume, float curve);
