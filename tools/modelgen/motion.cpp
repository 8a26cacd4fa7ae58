/*
 * Builds the figures' animations for each motion preset. MotionPreset picks the preset by name and
 * gives an AnimMaker the end and loop frames, then a preset function adds bone tracks, a blink
 * morph track and events before taking the finished l3do::Anim. Each track finds its joint by name
 * and uses the rig's bone number for it, so a bone the rig lacks gets no track. Keys turn about
 * one fixed axis, and hip moves add a vertical offset scaled by the rig's height. Each AnimMaker
 * is passed by value and used once, because Take moves its animation out.
 */
#include "tools/modelgen/motion.h"

#include "tools/modelgen/model_builder.h"

#include <stdexcept>
#include <utility>

namespace tools::modelgen {

namespace {

// Axes in model space: pitch turns about x, yaw about y and roll about z.
const Vec3 kPitch{1, 0, 0};
const Vec3 kYaw{0, 1, 0};
const Vec3 kRoll{0, 0, 1};

struct Angle {
    std::uint32_t frame;
    float degrees;
    // The segment from this key on is cubic even in a linear track.
    bool cubic = false;
};

// Collects one animation for one rig. It keeps a reference to the rig, so the rig must outlive the
// maker.
class AnimMaker {
public:
    AnimMaker(const Rig& rig, const std::string& name, std::uint32_t end, std::uint32_t loop) : rig_(rig)
    {
        anim_.name = name;
        anim_.endFrame = end;
        anim_.loopFrame = loop;
        anim_.partGroup = rig.partGroup;
    }

    // Turns of one bone about one axis; cubic keys ease in and out.
    void Turn(const std::string& bone, const Vec3& axis, const std::vector<Angle>& angles, bool cubic)
    {
        // A bone the rig lacks (a five-bone figure has no thighs or shins) adds no track and stays
        // still.
        const int joint = FindJoint(rig_.joints, bone);
        if (joint < 0)
            return;
        l3do::Track track;
        track.part = rig_.part;
        // boneNumbers runs parallel to joints, so the joint's index gives its 1-based bone number.
        track.bone = rig_.boneNumbers[static_cast<std::size_t>(joint)];
        for (const Angle& angle : angles)
            track.keys.push_back(MakeKey(angle.frame, AxisAngle(axis, angle.degrees), {0, 0, 0}, cubic || angle.cubic));
        anim_.tracks.push_back(std::move(track));
    }

    // Moves and turns of one bone together, heights in figure heights.
    void Move(const std::string& bone, const Vec3& axis, const std::vector<std::pair<Angle, float>>& keys, bool cubic)
    {
        // The drop is in figure heights: -0.42 on a figure 2 tall lowers the bone by 0.84. Only
        // the track-wide cubic flag counts here, not Angle::cubic.
        const int joint = FindJoint(rig_.joints, bone);
        if (joint < 0)
            return;
        l3do::Track track;
        track.part = rig_.part;
        track.bone = rig_.boneNumbers[static_cast<std::size_t>(joint)];
        for (const auto& [angle, drop] : keys)
            track.keys.push_back(
                MakeKey(angle.frame, AxisAngle(axis, angle.degrees), {0, drop * rig_.height, 0}, cubic));
        anim_.tracks.push_back(std::move(track));
    }

    void Blink(std::uint32_t closeAt)
    {
        // A rig with no blink map gets no blink track.
        if (rig_.blinkMap == 0)
            return;
        l3do::Track track;
        track.part = rig_.part;
        track.keys.push_back(MakeKey(0, {0, 0, 0, 1}));
        // The blink map is 0 at frame 0, fully on at closeAt and back to 0 four frames later; with
        // closeAt 40 the eyes close at 40 and open at 44.
        track.morphGroups.push_back({"blink", {{0, 0}, {closeAt, rig_.blinkMap}, {closeAt + 4, 0}}});
        anim_.tracks.push_back(std::move(track));
    }

    void SwitchAttack(std::uint32_t frame, std::uint32_t bits)
    {
        // Kind 4 switches the rig's attack collision group to the given bits; Attack sends 1 at
        // frame 12 and 2 at frame 19.
        l3do::Event event = Base(4, frame);
        event.collGroup = rig_.attackGroup;
        event.switchBits = bits;
        anim_.events.push_back(std::move(event));
    }

    void Sound(std::uint32_t frame, std::uint32_t sound, const std::vector<std::uint32_t>& alternatives)
    {
        // Kind 1 plays a sound from the rig's sound group, placed at the hand bone of the rig's
        // part.
        l3do::Event event = Base(1, frame);
        event.group = rig_.soundGroup;
        event.sound = sound;
        event.alternatives = alternatives;
        event.part = rig_.partName;
        event.bone = rig_.hand;
        anim_.events.push_back(std::move(event));
    }

    void OwnEffect(std::uint32_t frame)
    {
        // Kind 3 starts the rig's hit effect and has it follow the hand bone.
        l3do::Event event = Base(3, frame);
        event.effect = rig_.hitEffect;
        event.followPart = rig_.partName;
        event.followBone = rig_.hand;
        anim_.events.push_back(std::move(event));
    }

    // Moves the animation out, so the maker holds nothing useful afterwards.
    l3do::Anim Take() { return std::move(anim_); }

private:
    // Identity rotation and unit scale, so events that set no transform carry a neutral one.
    static l3do::Event Base(std::uint32_t kind, std::uint32_t frame)
    {
        l3do::Event event;
        event.kind = kind;
        event.frame = frame;
        event.rotation = {0, 0, 0, 1};
        event.scale = {1, 1, 1};
        return event;
    }

    const Rig& rig_;
    l3do::Anim anim_;
};

// A 60-frame eased loop: chest, head and arms sway 3 degrees and back, the hips dip 0.005 heights
// at frame 30, and the eyes blink at 40.
l3do::Anim Idle(AnimMaker maker)
{
    maker.Turn("chest", kPitch, {{0, 0}, {30, 3}, {60, 0}}, true);
    maker.Turn("head", kPitch, {{0, 0}, {30, -3}, {60, 0}}, true);
    maker.Turn("arm_l", kRoll, {{0, 0}, {30, 3}, {60, 0}}, true);
    maker.Turn("arm_r", kRoll, {{0, 0}, {30, -3}, {60, 0}}, true);
    maker.Move("hips", kYaw, {{{0, 0}, 0}, {{30, 0}, -0.005f}, {{60, 0}, 0}}, true);
    maker.Blink(40);
    return maker.Take();
}

l3do::Anim Walk(AnimMaker maker)
{
    // A 40-frame linear loop: each arm swings against the thigh on its side, the shins bend in
    // turn at frames 10 and 30, and the hips rise 0.015 heights at each mid-step while yawing
    // between -4 and 4 degrees.
    maker.Turn("arm_l", kPitch, {{0, 25}, {20, -25}, {40, 25}}, false);
    maker.Turn("arm_r", kPitch, {{0, -25}, {20, 25}, {40, -25}}, false);
    maker.Turn("thigh_l", kPitch, {{0, -25}, {20, 25}, {40, -25}}, false);
    maker.Turn("thigh_r", kPitch, {{0, 25}, {20, -25}, {40, 25}}, false);
    maker.Turn("shin_l", kPitch, {{0, 0}, {10, 30}, {20, 0}, {40, 0}}, false);
    maker.Turn("shin_r", kPitch, {{0, 0}, {20, 0}, {30, 30}, {40, 0}}, false);
    maker.Move("hips", kYaw, {{{0, -4}, 0}, {{10, 0}, 0.015f}, {{20, 4}, 0}, {{30, 0}, 0.015f}, {{40, -4}, 0}}, false);
    return maker.Take();
}

l3do::Anim Attack(AnimMaker maker, const Rig& rig)
{
    // Wind up and recovery eased, the swing itself linear and fast.
    maker.Turn("arm_r", kPitch, {{0, 0, true}, {10, -150}, {18, -30, true}, {36, 0}}, false);
    maker.Turn("chest", kYaw, {{0, 0}, {10, 15}, {18, -20}, {36, 0}}, false);
    maker.Turn("forearm_r", kPitch, {{0, 0}, {10, -30}, {18, 0}, {36, 0}}, false);
    // The hit window: the attack spheres are on from its first frame to its
    // last, with the sound and the effect of the hit inside it.
    maker.SwitchAttack(12, 1);
    // With no hit sounds there is no sound event. With one, it plays with no alternatives; with
    // several, the first is the sound and the whole list goes along as alternatives.
    if (!rig.hitSounds.empty())
        maker.Sound(12, rig.hitSounds.front(),
                    rig.hitSounds.size() > 1 ? rig.hitSounds : std::vector<std::uint32_t>{});
    maker.OwnEffect(14);
    maker.SwitchAttack(19, 2);
    return maker.Take();
}

l3do::Anim Shot(AnimMaker maker, const Rig& rig)
{
    // The arm is held level at -90 degrees from frame 8 to 20; the sound event is added at frame 8
    // whatever shotSound is.
    maker.Turn("arm_r", kPitch, {{0, 0}, {8, -90}, {20, -90}, {30, 0}}, true);
    maker.Turn("chest", kYaw, {{0, 0}, {8, -10}, {20, -10}, {30, 0}}, true);
    maker.Sound(8, rig.shotSound, {});
    return maker.Take();
}

l3do::Anim Damage(AnimMaker maker)
{
    maker.Turn("chest", kPitch, {{0, 0}, {4, 20}, {20, 0}}, false);
    maker.Turn("head", kPitch, {{0, 0}, {4, 15}, {20, 0}}, false);
    maker.Turn("arm_l", kRoll, {{0, 0}, {4, 20}, {20, 0}}, false);
    maker.Turn("arm_r", kRoll, {{0, 0}, {4, -20}, {20, 0}}, false);
    return maker.Take();
}

l3do::Anim Down(AnimMaker maker)
{
    // By frame 30 the hips pitch 85 degrees and drop 0.42 heights, and they hold there to frame
    // 60.
    maker.Move("hips", kPitch, {{{0, 0}, 0}, {{30, 85}, -0.42f}, {{60, 85}, -0.42f}}, true);
    maker.Turn("head", kPitch, {{0, 0}, {30, -20}, {60, -10}}, true);
    return maker.Take();
}

} // namespace

const std::vector<std::string>& MotionPresetNames()
{
    static const std::vector<std::string> names{"idle", "walk", "attack", "shot", "damage", "down"};
    return names;
}

l3do::Anim MotionPreset(const std::string& preset, const std::string& name, const Rig& rig)
{
    // Loops start over at frame 0; the others hold their last frame.
    if (preset == "idle")
        return Idle(AnimMaker(rig, name, 60, 0));
    if (preset == "walk")
        return Walk(AnimMaker(rig, name, 40, 0));
    if (preset == "attack")
        return Attack(AnimMaker(rig, name, 36, 36), rig);
    if (preset == "shot")
        return Shot(AnimMaker(rig, name, 30, 30), rig);
    if (preset == "damage")
        return Damage(AnimMaker(rig, name, 20, 20));
    if (preset == "down")
        return Down(AnimMaker(rig, name, 60, 60));
    // An unknown preset name reaches this throw, after every known name has been tried.
    throw std::invalid_argument("no motion preset \"" + preset + "\"");
}

} // namespace tools::modelgen
