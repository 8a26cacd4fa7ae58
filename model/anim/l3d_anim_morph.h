#pragma once

#include "base/dbtl/rcptr.h"
#include "model/data/l3d_animdata.h"
#include "model/data/l3d_partdata.h"
#include "render/renderer/l3d_renderer_vertex.h"

#include <cstdint>
#include <functional>

// One vertex a morph map moves: its target in the part data, the vertex in
// the part instance's private copy and the per-frame steps towards the
// target.
struct L3D_PARTINST_MMAPENTRY {
    const L3D_PARTDATA_MAPENTRY* target;
    L3D_RENDERER_VERTEX* vertex;
    LVec3 positionStep;
    LVec3 normalStep;
};

// A morph map of a part tied to one part instance's vertices.
struct L3D_PARTINST_MMAP {
    dbtl::rcptr<L3D_PARTDATA_MAP> map;
    std::uint32_t entryCount = 0;
    dbtl::rcptr<L3D_PARTINST_MMAPENTRY> entries;
};

// A shape to reach: its map (empty for the rest shape) in frames + 1 steps.
struct L3D_ANIMINST_MORPH {
    dbtl::rcptr<L3D_PARTINST_MMAP> map;
    std::uint32_t frames = 0;
};

// A morph sequence and where its playback stands.
struct L3D_ANIMINST_MORPHGROUP {
    dbtl::rcptr<L3D_ANIMDATA_MORPHGROUP> group;
    std::uint32_t morphCount = 0;
    dbtl::rcptr<L3D_ANIMINST_MORPH> morphs;
    std::uint32_t loopIndex = 0; // a loop index equal to the count ends playback
    std::uint32_t current = 0;
    std::uint32_t remaining = 0;
};

// The part instance's map for a map of the part data.
using L3DMorphMapLookup = std::function<dbtl::rcptr<L3D_PARTINST_MMAP>(const dbtl::rcptr<L3D_PARTDATA_MAP>&)>;

// Builds the runtime sequence of `group` for an animation ending at
// `endFrame` that loops back to `loopFrame`; false for a group without
// morphs (nothing built).
bool l3dAnimBuildMorphGroup(L3D_ANIMINST_MORPHGROUP& out, const dbtl::rcptr<L3D_ANIMDATA_MORPHGROUP>& group,
                            std::uint32_t endFrame, std::uint32_t loopFrame, const L3DMorphMapLookup& lookup);

// Back to the first shape.
void l3dAnimRewindMorph(L3D_ANIMINST_MORPHGROUP& group);

// Plays `frames` frames; false when the group had already finished.
bool l3dAnimPlayMorph(L3D_ANIMINST_MORPHGROUP& group, std::uint32_t frames);
