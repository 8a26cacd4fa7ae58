/*
 * Builds animation tracks in memory for the tests: Track wraps each KeySpec in its own
 * reference-counted key and appends it to a new motion track.
 */
#pragma once

// Tracks made in memory for the animation tests.
#include "model/data/l3d_animdata.h"

#include <vector>

inline constexpr LQuat kQuatIdentity{0.0f, 0.0f, 0.0f, 1.0f};

struct KeySpec {
    std::uint32_t frame;
    std::uint32_t flags;
    LVec3 position;
    LQuat rotation;
    LVec3 scale;
};

inline dbtl::rcptr<L3D_ANIMDATA_MOT> Track(const std::vector<KeySpec>& specs)
{
    dbtl::rcptr<L3D_ANIMDATA_MOT> track;
    track.Create();
    for (const KeySpec& spec : specs) {
        dbtl::rcptr<L3D_ANIMDATA_KEY> key;
        key.Create(L3D_ANIMDATA_KEY{spec.frame, spec.flags, spec.position, spec.rotation, spec.scale});
        // Keys are appended in list order, so the track keeps the specs' order; an empty list
        // gives a track with no keys.
        track->keys.AddTail(key);
    }
    return track;
}
