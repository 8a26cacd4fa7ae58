#pragma once

#include "base/kov/drandom.h"

#include <cstdint>

// A uniform integer between two bounds given in either order, both included,
// from one word of the generator (drawn also when the bounds are equal).
std::int32_t l3dRandomRange(std::int32_t a, std::int32_t b, dbtl::DRandom& generator);
