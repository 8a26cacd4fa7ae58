#pragma once

#include "tools/modelgen/mesh.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The figures' bone presets: joints in pre-order (a parent before its
// children, children in order), each with the segment of the body it moves.
namespace tools::modelgen {

struct Joint {
    std::string name;
    int parent = -1; // index into the preset, -1 for the top
    Vec3 pivot{};    // the joint the bone turns about, model space
    // The segment: a tapered box from `rootEnd` (beside the pivot, where it
    // blends with the parent) to `tipEnd`; none when both sizes are 0.
    Vec3 rootEnd{};
    Vec3 tipEnd{};
    std::array<float, 2> rootSize{};
    std::array<float, 2> tipSize{};
    bool skin = false; // skin material, else cloth
};

// 5 bones (hips, chest, head, arm_l, arm_r) or 18 (root, hips, spine, chest,
// neck, head, arm, forearm and hand of each side, thigh, shin and foot of
// each side), for a figure `height` tall standing on y 0 and facing +z.
// Throws std::invalid_argument for another count.
std::vector<Joint> SkeletonPreset(std::uint32_t bones, float height);

// Index of the joint of that name; -1 when the preset has none.
int FindJoint(const std::vector<Joint>& joints, const std::string& name);

} // namespace tools::modelgen
