/*
 * Makes the figures' joint lists. Hand-set proportions for a figure one unit tall, with 5 or 18
 * bones, are scaled to the requested height by SkeletonPreset. FindJoint looks a joint up by name.
 * In both presets each parent index points to an earlier entry, so a parent always comes before
 * its children.
 */
#include "tools/modelgen/skeleton.h"

#include <stdexcept>

namespace tools::modelgen {

namespace {

// Proportions of a figure one unit tall. In the five-bone figure the legs
// belong to the hips' segment.
std::vector<Joint> FivePreset()
{
    // Chest hangs from hips (index 0), while head and both arms hang from chest (index 1).
    return {
        {"hips", -1, {0, 0.52f, 0}, {0, 0.58f, 0}, {0, 0, 0}, {0.30f, 0.16f}, {0.24f, 0.12f}, false},
        {"chest", 0, {0, 0.58f, 0}, {0, 0.58f, 0}, {0, 0.82f, 0}, {0.28f, 0.16f}, {0.34f, 0.18f}, false},
        {"head", 1, {0, 0.82f, 0}, {0, 0.83f, 0}, {0, 1.0f, 0}, {0.12f, 0.13f}, {0.14f, 0.15f}, true},
        {"arm_l", 1, {0.2f, 0.8f, 0}, {0.21f, 0.8f, 0}, {0.23f, 0.46f, 0}, {0.08f, 0.08f}, {0.06f, 0.07f}, true},
        {"arm_r", 1, {-0.2f, 0.8f, 0}, {-0.21f, 0.8f, 0}, {-0.23f, 0.46f, 0}, {0.08f, 0.08f}, {0.06f, 0.07f}, true},
    };
}

std::vector<Joint> EighteenPreset()
{
    // The root sits at the origin with all sizes 0, so it has no segment of its own.
    std::vector<Joint> joints = {
        {"root", -1, {0, 0, 0}, {}, {}, {}, {}, false},
        {"hips", 0, {0, 0.52f, 0}, {0, 0.58f, 0}, {0, 0.48f, 0}, {0.28f, 0.16f}, {0.30f, 0.16f}, false},
        {"spine", 1, {0, 0.58f, 0}, {0, 0.58f, 0}, {0, 0.68f, 0}, {0.26f, 0.15f}, {0.28f, 0.16f}, false},
        {"chest", 2, {0, 0.68f, 0}, {0, 0.68f, 0}, {0, 0.82f, 0}, {0.28f, 0.16f}, {0.34f, 0.18f}, false},
        {"neck", 3, {0, 0.82f, 0}, {0, 0.82f, 0}, {0, 0.86f, 0}, {0.06f, 0.06f}, {0.06f, 0.06f}, true},
        {"head", 4, {0, 0.86f, 0}, {0, 0.86f, 0}, {0, 1.0f, 0}, {0.12f, 0.13f}, {0.14f, 0.15f}, true},
    };
    // Left comes first; side +1 puts the _l limbs on +x. The arm's index is read before its push,
    // so the forearm's parent is `arm` and the hand's is `arm + 1`. Every upper arm hangs from
    // chest, index 3.
    for (const float side : {1.0f, -1.0f}) {
        const std::string s = side > 0 ? "_l" : "_r";
        const int arm = static_cast<int>(joints.size());
        joints.push_back({"arm" + s, 3, {0.2f * side, 0.8f, 0}, {0.21f * side, 0.8f, 0}, {0.22f * side, 0.64f, 0},
                          {0.08f, 0.08f}, {0.07f, 0.07f}, false});
        joints.push_back({"forearm" + s, arm, {0.22f * side, 0.64f, 0}, {0.22f * side, 0.64f, 0},
                          {0.23f * side, 0.5f, 0}, {0.07f, 0.07f}, {0.06f, 0.06f}, false});
        joints.push_back({"hand" + s, arm + 1, {0.23f * side, 0.5f, 0}, {0.23f * side, 0.5f, 0},
                          {0.235f * side, 0.44f, 0}, {0.06f, 0.04f}, {0.05f, 0.04f}, true});
    }
    // Legs hang from hips, index 1. Left arm joints land at 6 to 8, right at 9 to 11, left leg at
    // 12 to 14 and right at 15 to 17, which makes 18 in all.
    for (const float side : {1.0f, -1.0f}) {
        const std::string s = side > 0 ? "_l" : "_r";
        const int thigh = static_cast<int>(joints.size());
        joints.push_back({"thigh" + s, 1, {0.08f * side, 0.48f, 0}, {0.08f * side, 0.48f, 0}, {0.08f * side, 0.26f, 0},
                          {0.12f, 0.12f}, {0.09f, 0.09f}, false});
        joints.push_back({"shin" + s, thigh, {0.08f * side, 0.26f, 0}, {0.08f * side, 0.26f, 0},
                          {0.08f * side, 0.05f, 0}, {0.09f, 0.09f}, {0.07f, 0.07f}, false});
        // The foot's segment reaches forward along +z, the way the figure faces.
        joints.push_back({"foot" + s, thigh + 1, {0.08f * side, 0.05f, 0}, {0.08f * side, 0.05f, 0.02f},
                          {0.08f * side, 0, 0.02f}, {0.08f, 0.16f}, {0.08f, 0.18f}, false});
    }
    return joints;
}

Vec3 Scaled(const Vec3& v, float s) { return {v[0] * s, v[1] * s, v[2] * s}; }

} // namespace

std::vector<Joint> SkeletonPreset(std::uint32_t bones, float height)
{
    std::vector<Joint> joints;
    if (bones == 5)
        joints = FivePreset();
    else if (bones == 18)
        joints = EighteenPreset();
    else
        throw std::invalid_argument("a figure has 5 or 18 bones");
    // Every point and size is multiplied by the height, while parents and skin flags stay as they
    // are. For height 2, the head's tip moves from y 1.0 to y 2.0.
    for (Joint& joint : joints) {
        joint.pivot = Scaled(joint.pivot, height);
        joint.rootEnd = Scaled(joint.rootEnd, height);
        joint.tipEnd = Scaled(joint.tipEnd, height);
        for (float& size : joint.rootSize)
            size *= height;
        for (float& size : joint.tipSize)
            size *= height;
    }
    return joints;
}

int FindJoint(const std::vector<Joint>& joints, const std::string& name)
{
    // A linear search that returns the first joint with that name.
    for (std::size_t i = 0; i < joints.size(); ++i)
        if (joints[i].name == name)
            return static_cast<int>(i);
    return -1;
}

} // namespace tools::modelgen
