#pragma once

#include "base/dbtl/rcptr.h"
#include "model/anim/l3d_anim_morph.h"
#include "model/data/l3d_partdata.h"

#include <cstdint>

// A material group's private vertex copy.
struct L3D_VERTEX_SPAN {
    L3D_RENDERER_VERTEX* vertices;
    std::uint32_t count;
};

// One morph map instance per morph map of the part, in order, each entry on
// its corner's vertex in the copy of its material group. Fatal for an entry
// outside the copies.
dbtl::rcptr<L3D_PARTINST_MMAP> l3dCreateMorphMaps(const L3DPartData& part, const L3D_VERTEX_SPAN* groups,
                                                  std::uint32_t groupCount);

// The instance of the part's morph map `map` (compared as pointers); fatal
// when there is none.
dbtl::rcptr<L3D_PARTINST_MMAP> l3dFindMorphMap(const dbtl::rcptr<L3D_PARTINST_MMAP>& maps, std::uint32_t count,
                                               const dbtl::rcptr<L3D_PARTDATA_MAP>& map);
