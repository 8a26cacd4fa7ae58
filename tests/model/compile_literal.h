#pragma once

#include "model/data/l3d_partdata.h"
#include "tools/l3do/l3do_description.h"

#include <cstdint>

// Geometry compilation as a plain scan: for every corner, every bone of the
// table and every entry of that bone's weight map, with a linear palette
// search (only the bones' maps are looked up once). The indexed compilation must give the same bytes; the benchmark
// runs this as its peer. Fills the part's runtime groups and reports the two
// overflows instead of warning.
struct LiteralOverflows {
    bool blend = false;
    bool palette = false;
};
LiteralOverflows CompileRuntimeLiterally(L3DPartData& part);

// A part of `corners` corners over `groups` material groups, skinned by a
// random forest of `bones` bones: most bones own a weight map (some share
// one, some have none), corners get up to `influences` weight entries, some
// at or below the smallest weight that counts, some repeated.
tools::l3do::Part RandomSkinnedPart(std::uint32_t seed, std::uint32_t groups, std::uint32_t corners,
                                    std::uint32_t bones, std::uint32_t influences = 6);
