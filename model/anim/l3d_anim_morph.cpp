/*
 * Builds and plays morph sequences, each entry a shape map and the frames spent moving towards it.
 * l3dAnimBuildMorphGroup turns keyed maps into entries with frame gaps, a leading start-shape
 * entry and, when needed, a wrap entry back past the loop frame. l3dAnimPlayMorph walks the
 * entries: on an entry's start it prepares per-vertex steps, each frame adds them, and on its end
 * it snaps to the exact target.
 */
#include "model/anim/l3d_anim_morph.h"

#include <algorithm>

namespace {

// A frame count from signed arithmetic; what would be negative counts as 0.
std::uint32_t Frames(std::int64_t frames)
{
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(frames, 0, UINT32_MAX));
}

// Writing the exact target also drops any rounding the summed steps left.
void Snap(const L3D_PARTINST_MMAP& map)
{
    for (std::uint32_t i = 0; i < map.entryCount; ++i) {
        const L3D_PARTINST_MMAPENTRY& entry = map.entries[i];
        entry.vertex->position = LVec3{entry.target->a[0], entry.target->a[1], entry.target->a[2]};
        entry.vertex->normal = LVec3{entry.target->b[0], entry.target->b[1], entry.target->b[2]};
    }
}

LVec3 Step(const float target[3], const LVec3& from, float k)
{
    return LVec3{(target[0] - from.x) * k, (target[1] - from.y) * k, (target[2] - from.z) * k};
}

void PrepareSteps(const L3D_ANIMINST_MORPH& morph)
{
    // An entry of 9 frames moves a tenth of the distance per frame; the 64-bit sum keeps
    // UINT32_MAX from wrapping to 0.
    const float k = 1.0f / static_cast<float>(static_cast<std::uint64_t>(morph.frames) + 1);
    for (std::uint32_t i = 0; i < morph.map->entryCount; ++i) {
        L3D_PARTINST_MMAPENTRY& entry = morph.map->entries[i];
        entry.positionStep = Step(entry.target->a, entry.vertex->position, k);
        entry.normalStep = Step(entry.target->b, entry.vertex->normal, k);
    }
}

void Move(const L3D_PARTINST_MMAP& map, std::uint32_t frames)
{
    const float k = static_cast<float>(frames);
    for (std::uint32_t i = 0; i < map.entryCount; ++i) {
        const L3D_PARTINST_MMAPENTRY& entry = map.entries[i];
        LVec3& p = entry.vertex->position;
        LVec3& n = entry.vertex->normal;
        p = LVec3{p.x + entry.positionStep.x * k, p.y + entry.positionStep.y * k, p.z + entry.positionStep.z * k};
        n = LVec3{n.x + entry.normalStep.x * k, n.y + entry.normalStep.y * k, n.z + entry.normalStep.z * k};
    }
}

} // namespace

bool l3dAnimBuildMorphGroup(L3D_ANIMINST_MORPHGROUP& out, const dbtl::rcptr<L3D_ANIMDATA_MORPHGROUP>& group,
                            std::uint32_t endFrame, std::uint32_t loopFrame, const L3DMorphMapLookup& lookup)
{
    auto& morphs = group->morphs;
    const std::uint32_t count = morphs.GetCount();
    if (count == 0)
        return false;
    out.group = group;
    out.morphCount = 0;
    // The extra two are the leading start-shape entry and a possible wrap entry.
    out.morphs.Alloc(static_cast<std::size_t>(count) + 2);

    const auto first = morphs.GetHead();
    const auto last = morphs.GetTail();
    auto afterLoop = last;
    std::uint32_t beforeLoop = 0; // morphs before the first one past the loop frame
    for (auto at = morphs.GetHeadPosition(); at != morphs.GetEndPosition(); at = morphs.GetNextPosition(at)) {
        if (morphs.GetAt(at)->frame > loopFrame) {
            afterLoop = morphs.GetAt(at);
            break;
        }
        ++beforeLoop;
    }
    // Capping at count - 1 makes loopIndex below come out equal to the entry count.
    if (beforeLoop == count)
        beforeLoop = count - 1;

    // Entry 0 takes no frames: the first morph's shape when it is at frame 0, otherwise the rest
    // shape with no map.
    const bool startsShaped = first->frame == 0;
    out.morphs[out.morphCount++] = L3D_ANIMINST_MORPH{startsShaped ? lookup(first->map) : dbtl::rcptr<L3D_PARTINST_MMAP>(), 0};
    std::uint32_t previous = 0;
    for (auto at = morphs.GetHeadPosition(); at != morphs.GetEndPosition(); at = morphs.GetNextPosition(at)) {
        const auto morph = morphs.GetAt(at);
        if (startsShaped && morph == first)
            continue;
        // Gaps exclude the frame the previous shape is reached on: morphs at 10 and 30 give 9 and
        // 19 frames.
        out.morphs[out.morphCount++] =
            L3D_ANIMINST_MORPH{lookup(morph->map), Frames(std::int64_t{morph->frame} - previous - 1)};
        previous = morph->frame;
    }
    // Example: morphs 10 and 30, end 40, loop 0: the wrap runs 10 + 40 - 30 - 0 - 1 = 19 frames
    // back to morph 10's shape.
    if (afterLoop != last) {
        const std::int64_t wrap = std::int64_t{afterLoop->frame} + endFrame - last->frame - loopFrame - 1;
        out.morphs[out.morphCount++] = L3D_ANIMINST_MORPH{lookup(afterLoop->map), Frames(wrap)};
    }
    // The entry after afterLoop's own, which the wrap already reached; without a wrap this equals
    // morphCount, so playback stops on the last shape.
    out.loopIndex = std::min(out.morphCount, (startsShaped ? 0u : 1u) + beforeLoop + 1);
    l3dAnimRewindMorph(out);
    return true;
}

void l3dAnimRewindMorph(L3D_ANIMINST_MORPHGROUP& group)
{
    group.current = 0;
    group.remaining = group.morphs[0].frames;
}

bool l3dAnimPlayMorph(L3D_ANIMINST_MORPHGROUP& group, std::uint32_t frames)
{
    if (group.current == group.morphCount)
        return false;
    std::uint32_t k = frames;
    while (k > 0) {
        // Ending an entry takes a frame of its own, which snaps, advances and prepares steps but
        // moves nothing more.
        if (group.remaining == 0) {
            if (group.morphs[group.current].map)
                Snap(*group.morphs[group.current].map);
            if (++group.current == group.morphCount) {
                group.current = group.loopIndex;
                // current stays at morphCount, so later calls return false.
                if (group.loopIndex == group.morphCount)
                    break;
            }
            const L3D_ANIMINST_MORPH& next = group.morphs[group.current];
            group.remaining = next.frames;
            if (next.map)
                PrepareSteps(next);
            --k;
        } else if (group.remaining >= k) {
            if (group.morphs[group.current].map)
                Move(*group.morphs[group.current].map, k);
            group.remaining -= k;
            k = 0;
        } else {
            // Skipped frames do no Move; the next snap puts the vertices on the target anyway.
            k -= group.remaining;
            group.remaining = 0;
        }
    }
    return true;
}
