/*
 * Builds a humanoid model from a skeleton preset. Each joint with a segment becomes a box in the
 * skin or cloth material group of one body part, and each vertex is weighted to its joint, or half
 * to the parent at a segment's root end. The joints become a bone tree numbered in pre-order, and
 * an optional weapon part hangs from the hand bone through the part group. Collision groups add a
 * body cylinder, spheres on hips, chest and head, and an attack group at the hand and blade. A Rig
 * holding the joints and bone numbers then feeds the motion presets that make the animations.
 */
#include "tools/modelgen/humanoid.h"

#include "tools/modelgen/motion.h"
#include "tools/modelgen/skeleton.h"

#include <algorithm>
#include <stdexcept>

namespace tools::modelgen {

namespace {

// The body is the first part pushed and the weapon the second, matching these part numbers.
constexpr std::uint32_t kBodyPart = 1;
constexpr std::uint32_t kWeaponPart = 2;

// A material group under construction: its mesh and, per vertex, the joint
// that owns it and whether it lies at the joint's end by the parent.
struct Material {
    Mesh mesh;
    std::vector<int> joints;
    std::vector<bool> blended;
};

void AddSegment(Material& material, const Joint& joint, int index)
{
    const Mesh box = TaperedBox(joint.rootEnd, joint.tipEnd, joint.rootSize, joint.tipSize);
    for (const MeshVertex& vertex : box.vertices) {
        material.joints.push_back(index);
        // A vertex is blended only when the joint has a parent and the vertex's y equals the root
        // end's y exactly.
        material.blended.push_back(joint.parent >= 0 && vertex.position[1] == joint.rootEnd[1]);
    }
    material.mesh.Append(box);
}

// Joints of zero width at either end get no box but still get a bone.
bool HasSegment(const Joint& joint) { return joint.rootSize[0] > 0 && joint.tipSize[0] > 0; }

// The bones of the preset as a tree, and each joint's bone number (its
// position in pre-order plus 1).
std::vector<l3do::Bone> BoneTree(const std::vector<Joint>& joints, int parent, std::vector<std::uint32_t>& numbers,
                                 std::uint32_t& next)
{
    std::vector<l3do::Bone> bones;
    // Each call scans every joint for the children of `parent`. Assigning the number before
    // recursing gives pre-order: the first root gets 1 and its first child 2, and a joint never
    // reached keeps 0.
    for (std::size_t i = 0; i < joints.size(); ++i) {
        if (joints[i].parent != parent)
            continue;
        l3do::Bone bone;
        bone.name = joints[i].name;
        bone.weightMap = joints[i].name;
        bone.pivot = joints[i].pivot;
        numbers[i] = next++;
        bone.children = BoneTree(joints, static_cast<int>(i), numbers, next);
        bones.push_back(std::move(bone));
    }
    return bones;
}

Vec3 Midpoint(const Vec3& a, const Vec3& b) { return {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2}; }

// Eyes on the front of the head and the blink that closes them onto their
// middle line.
void AddEyes(Material& skin, const std::vector<Joint>& joints, float height)
{
    const int head = FindJoint(joints, "head");
    // The eye boxes reach from 0.005h behind to 0.008h in front of this depth: half the head tip's
    // second size.
    const float front = joints[static_cast<std::size_t>(head)].tipSize[1] / 2;
    for (const float side : {1.0f, -1.0f}) {
        const Mesh eye = Box({side * 0.035f * height - 0.015f * height, 0.92f * height, front - 0.005f * height},
                             {side * 0.035f * height + 0.015f * height, 0.945f * height, front + 0.008f * height});
        // Eye vertices are weighted wholly to the head.
        for (std::size_t i = 0; i < eye.vertices.size(); ++i) {
            skin.joints.push_back(head);
            skin.blended.push_back(false);
        }
        skin.mesh.Append(eye);
    }
}

l3do::Map BlinkMap(const Material& skin, std::uint32_t group, std::size_t eyesFrom, float height)
{
    l3do::Map map{"blink", {}};
    // 0.9325h is midway between the eye's bottom at 0.92h and top at 0.945h, so the morph moves
    // every eye vertex to that height while keeping x and z.
    const float middle = 0.9325f * height;
    // Starts at eyesFrom, so only eye vertices are moved, and each uses its position in the skin
    // mesh as its corner.
    for (std::size_t i = eyesFrom; i < skin.mesh.vertices.size(); ++i) {
        const MeshVertex& vertex = skin.mesh.vertices[i];
        map.entries.push_back({group, static_cast<std::uint32_t>(i),
                               {vertex.position[0], middle, vertex.position[2]}, vertex.normal});
    }
    return map;
}

void AddWeights(l3do::Part& part, const Material& material, std::uint32_t group, const std::vector<Joint>& joints)
{
    // The corner is the vertex's position in the material mesh, matching the group
    // AddMaterialGroup built from that mesh.
    for (std::size_t i = 0; i < material.joints.size(); ++i) {
        const Joint& joint = joints[static_cast<std::size_t>(material.joints[i])];
        const auto corner = static_cast<std::uint32_t>(i);
        if (material.blended[i]) {
            AddWeight(part, joint.name, group, corner, 0.5f);
            AddWeight(part, joints[static_cast<std::size_t>(joint.parent)].name, group, corner, 0.5f);
        } else {
            AddWeight(part, joint.name, group, corner, 1.0f);
        }
    }
}

l3do::Sphere BoneSphere(std::uint32_t bone, const Vec3& centre, float radius)
{
    return {kBodyPart, bone, centre, radius};
}

} // namespace

Generated BuildHumanoid(const HumanoidOptions& options)
{
    // Written as a negated test so a NaN height is refused too.
    if (!(options.height > 0))
        throw std::invalid_argument("a figure's height must be above 0");
    const std::vector<Joint> joints = SkeletonPreset(options.bones, options.height);
    const float h = options.height;

    Generated out;
    l3do::Model& model = out.model;
    model.name = options.name;
    const std::string skinTexture = options.name + "_skin";
    const std::string clothTexture = options.name + "_cloth";
    // The checks' second colour is half the cloth colour, and the skin gradient runs down to three
    // quarters of it. Example: 200 gives 100 and 150.
    out.textures.emplace_back(clothTexture, Checks(64, 8, options.cloth,
                                                   {static_cast<std::uint8_t>(options.cloth[0] / 2),
                                                    static_cast<std::uint8_t>(options.cloth[1] / 2),
                                                    static_cast<std::uint8_t>(options.cloth[2] / 2)}));
    out.textures.emplace_back(skinTexture, Gradient(64, options.skin,
                                                    {static_cast<std::uint8_t>(options.skin[0] * 3 / 4),
                                                     static_cast<std::uint8_t>(options.skin[1] * 3 / 4),
                                                     static_cast<std::uint8_t>(options.skin[2] * 3 / 4)}));

    Material skin;
    Material cloth;
    for (std::size_t i = 0; i < joints.size(); ++i)
        if (HasSegment(joints[i]))
            AddSegment(joints[i].skin ? skin : cloth, joints[i], static_cast<int>(i));
    // Eyes are appended after every segment, so this marks the first eye vertex.
    const std::size_t eyesFrom = skin.mesh.vertices.size();
    if (options.blink)
        AddEyes(skin, joints, h);

    l3do::Part body;
    body.name = "body";
    const std::uint32_t skinGroup = AddMaterialGroup(body, "skin", skinTexture, skin.mesh);
    const std::uint32_t clothGroup = AddMaterialGroup(body, "cloth", clothTexture, cloth.mesh);
    AddWeights(body, skin, skinGroup, joints);
    AddWeights(body, cloth, clothGroup, joints);
    if (options.blink)
        body.morphMaps.push_back(BlinkMap(skin, skinGroup, eyesFrom, h));
    // Bone numbers start at 1.
    std::vector<std::uint32_t> numbers(joints.size(), 0);
    std::uint32_t next = 1;
    body.bones = BoneTree(joints, -1, numbers, next);
    model.parts.push_back(std::move(body));

    // The 5-bone preset has no hand joint, so its right arm holds the weapon.
    const int handJoint = FindJoint(joints, options.bones == 5 ? "arm_r" : "hand_r");
    const Joint& hand = joints[static_cast<std::size_t>(handJoint)];
    const std::uint32_t handBone = numbers[static_cast<std::size_t>(handJoint)];
    // The body part enters the group with parent part and bone 0.
    l3do::PartGroup group{"body", {{kBodyPart, 0, 0, {0, 0, 0}, {}}}};
    const Vec3 grip = hand.tipEnd;
    // The blade runs 0.6h forward along z from the hand's tip end.
    const Vec3 bladeTip{grip[0], grip[1], grip[2] + 0.6f * h};
    if (options.weapon) {
        const std::string weaponTexture = options.name + "_weapon";
        out.textures.emplace_back(weaponTexture, Gradient(32, {240, 240, 250}, {90, 90, 110}));
        l3do::Part weapon;
        weapon.name = "weapon";
        Mesh blade = Box({grip[0] - 0.012f * h, grip[1] - 0.02f * h, grip[2] - 0.05f * h},
                         {grip[0] + 0.012f * h, grip[1] + 0.02f * h, bladeTip[2]});
        blade.Append(Box({grip[0] - 0.05f * h, grip[1] - 0.03f * h, grip[2] + 0.04f * h},
                         {grip[0] + 0.05f * h, grip[1] + 0.03f * h, grip[2] + 0.06f * h}));
        AddMaterialGroup(weapon, "weapon", weaponTexture, blade);
        model.parts.push_back(std::move(weapon));
        // The weapon follows the body part's hand bone.
        group.entries.push_back({kWeaponPart, kBodyPart, handBone, {0, 0, 0}, {}});
    }
    model.partGroups.push_back(std::move(group));

    // The body cylinder's source: model space, from the feet to the crown.
    const float r = 0.2f * h;
    // Two spheres of radius r on the y axis at r and h - r. Example: h = 1.8 gives r = 0.36 and
    // centres 0.36 and 1.44.
    model.collGroups.push_back({"cylinder", "", 0, 1, {{0, 0, {0, r, 0}, r}, {0, 0, {0, h - r, 0}, r}}});
    l3do::CollGroup bodySpheres{"body", "", 3, 1, {}};
    for (const char* name : {"hips", "chest", "head"}) {
        const auto index = static_cast<std::size_t>(FindJoint(joints, name));
        const Joint& joint = joints[index];
        // 0.6 of the largest end size. Example: a largest size of 0.3 gives a radius of 0.18.
        const float radius = 0.6f * std::max({joint.rootSize[0], joint.tipSize[0], joint.rootSize[1], joint.tipSize[1]});
        bodySpheres.spheres.push_back(BoneSphere(numbers[index], Midpoint(joint.rootEnd, joint.tipEnd), radius));
    }
    model.collGroups.push_back(std::move(bodySpheres));
    l3do::CollGroup attack{"attack", "", 4, 0, {BoneSphere(handBone, grip, 0.08f * h)}};
    if (options.weapon) {
        // The blade spheres sit on the weapon part with bone 0, at its midpoint and its tip.
        attack.spheres.push_back({kWeaponPart, 0, Midpoint(grip, bladeTip), 0.08f * h});
        attack.spheres.push_back({kWeaponPart, 0, bladeTip, 0.08f * h});
    }
    model.collGroups.push_back(std::move(attack));

    Rig rig;
    rig.joints = joints;
    rig.boneNumbers = numbers;
    rig.partName = "body";
    rig.height = h;
    rig.hand = hand.name;
    rig.attackGroup = "attack";
    rig.blinkMap = options.blink ? 1 : 0;
    rig.soundGroup = options.soundGroup;
    rig.hitSounds = options.hitSounds;
    rig.shotSound = options.shotSound;
    rig.hitEffect = options.hitEffect;
    std::vector<AnimRequest> requests = options.anims;
    // With no requests, every preset is made once under its own name.
    if (requests.empty())
        for (const std::string& preset : MotionPresetNames())
            requests.push_back({preset, preset});
    for (const AnimRequest& request : requests)
        model.anims.push_back(MotionPreset(request.preset, request.name, rig));
    return out;
}

} // namespace tools::modelgen
