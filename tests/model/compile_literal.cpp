/*
 * Plain-scan reference for the geometry compilation, plus a generator of random skinned parts for
 * comparing it with the part's own CompileRuntime. CompileRuntimeLiterally builds the bone table
 * itself, then fills one runtime group per material group. For each corner it turns the counting
 * weight-map entries into at most four palette-indexed influences, normalises them, and narrows
 * the indices to 16 bits. RandomSkinnedPart draws everything from one seeded generator, so a seed
 * always reproduces the same part.
 */
#include "compile_literal.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

LiteralOverflows CompileRuntimeLiterally(L3DPartData& part)
{
    LiteralOverflows overflows;
    // Fills boneTable and boneTableCount, which the loops below index; the palette stores table
    // index j + 1, so a stored 0 can never match a bone.
    part._BuildBoneTable();
    const std::uint32_t boneCount = part.boneTableCount;
    // Each bone's map is the same for every corner: looked up once.
    std::vector<dbtl::rcptr<L3D_PARTDATA_MAP>> maps(boneCount);
    for (std::uint32_t j = 0; j < boneCount; ++j)
        maps[j] = part.GetBoneWeightMap(*part.boneTable[j]);
    // Runtime group g mirrors material group g and points back at it.
    part.runtimeGroups.Alloc(part.matGroupCount);
    part.runtimeGroupCount = part.matGroupCount;
    for (std::uint32_t g = 0; g < part.matGroupCount; ++g) {
        const L3D_PARTDATA_MATGROUP& group = part.matGroups[g];
        L3D_PARTDATA_RUNTIMEGROUP& r = part.runtimeGroups[g];
        r.matGroup = &part.matGroups[g];
        r.paletteCount = 0;
        // Sized for the case where every table bone enters this group's palette; paletteCount is
        // the part in use.
        r.palette.Alloc(boneCount);
        r.vertices.Alloc(group.cornerCount);
        r.vertexCount = group.cornerCount;
        r.maxBlend = 0;
        for (std::uint32_t k = 0; k < group.cornerCount; ++k) {
            const L3D_PARTDATA_VERTEXREF& corner = group.corners[k];
            L3D_RENDERER_VERTEX& v = r.vertices[k];
            // Zeroing leaves unused bone bytes and weights at 0, and the normalisation below stops
            // at the first zero byte.
            std::memset(&v, 0, sizeof v);
            v.position = group.positions[corner.position];
            v.normal = group.normals[corner.normal];
            v.color = part.colors[corner.color];
            v.u = part.texcoords[corner.texcoord].u;
            v.v = part.texcoords[corner.texcoord].v;
            std::uint32_t n = 0;
            for (std::uint32_t j = 0; j < boneCount; ++j) {
                const dbtl::rcptr<L3D_PARTDATA_MAP>& map = maps[j];
                if (!map)
                    continue;
                bool haveSlot = false;
                std::uint32_t slot = 0;
                for (std::uint32_t e = 0; e < map->entryCount; ++e) {
                    const L3D_PARTDATA_MAPENTRY& entry = map->entries[e];
                    // Only entries for this group and corner with a weight strictly above 0.001
                    // count; exactly 0.001 is skipped, and 0.0011 counts.
                    if (entry.matGroup != g || entry.corner != k || !(entry.a[0] > 0.001f))
                        continue;
                    // A bone's palette slot is found once per corner, on its first counting entry;
                    // its later entries for that corner reuse the slot.
                    if (!haveSlot) {
                        slot = 0;
                        while (slot < r.paletteCount && r.palette[slot] != j + 1)
                            ++slot;
                        if (slot == r.paletteCount) {
                            // Position 255 and beyond cannot be named: dropped.
                            if (r.paletteCount == 255) {
                                overflows.palette = true;
                                continue;
                            }
                            r.palette[r.paletteCount++] = j + 1;
                        }
                        haveSlot = true;
                    }
                    ++n;
                    // Influences past the fourth keep overwriting the last slot instead of being
                    // dropped: with five bones the fourth is replaced by the fifth.
                    if (n > 4) {
                        n = 4;
                        overflows.blend = true;
                    }
                    v.weights[n - 1] = entry.a[0];
                    // Bone bytes are 1-based palette positions, so 0 marks an empty slot.
                    v.bones[n - 1] = static_cast<std::uint8_t>(slot + 1);
                }
            }
            r.maxBlend = std::max(r.maxBlend, n);
            // Weights are scaled to sum to 1 over the used slots; for example 0.1 and 0.3 become
            // 0.25 and 0.75. A corner with no influence keeps bone byte 0 and weight 1.
            if (v.bones[0] != 0) {
                float sum = 0;
                std::uint32_t used = 0;
                for (; used < 4 && v.bones[used] != 0; ++used)
                    sum += v.weights[used];
                for (std::uint32_t i = 0; i < used; ++i)
                    v.weights[i] /= sum;
            } else {
                v.weights[0] = 1.0f;
            }
        }
        r.primitiveType = group.primitiveType;
        r.primitiveCount = group.primitiveCount;
        // Each index is narrowed to 16 bits and copied as two bytes in host order, so the byte
        // size is twice the index count.
        r.indexSize = 2 * group.indexCount;
        r.indexData.Alloc(r.indexSize);
        for (std::uint32_t i = 0; i < group.indexCount; ++i) {
            const auto index = static_cast<std::uint16_t>(group.indices[i]);
            std::memcpy(r.indexData.Get() + 2 * i, &index, 2);
        }
    }
    return overflows;
}

namespace {

using tools::l3do::Bone;
using tools::l3do::Map;
using tools::l3do::MatGroup;
using tools::l3do::Part;

// Takes bones from remaining, counting down, and adds them to level. A level gets at least one
// bone while any remain, then continues with a chance of about two in three, and each bone
// recurses into its children with a chance of one half until depth 6.
void AddBones(std::vector<Bone>& level, std::uint32_t& remaining, std::mt19937& random, std::uint32_t depth)
{
    while (remaining != 0 && (level.empty() || random() % 3 != 0)) {
        --remaining;
        const std::uint32_t number = remaining;
        Bone bone;
        bone.name = "bone" + std::to_string(number);
        // Most bones own a map; some share their neighbour's, some have none.
        const std::uint32_t choice = random() % 10;
        // Choice 0 gives no map, choice 1 names the map numbered one higher (bone 7 uses map8,
        // shared with bone 8 if it exists), and any other choice names the bone's own map.
        bone.weightMap = choice == 0 ? "" : "map" + std::to_string(choice == 1 ? number + 1 : number);
        if (depth < 6 && random() % 2 == 0)
            AddBones(bone.children, remaining, random, depth + 1);
        level.push_back(bone);
    }
}

} // namespace

Part RandomSkinnedPart(std::uint32_t seed, std::uint32_t groups, std::uint32_t corners, std::uint32_t bones,
                       std::uint32_t influences)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    Part part;
    part.name = "random" + std::to_string(seed);
    part.colors = {0xFF000000u | seed, 0xFFFFFFFF};
    part.texcoords = {{0, 0}, {0.5f, 1}};
    for (std::uint32_t g = 0; g < groups; ++g) {
        MatGroup group;
        group.materialName = "m" + std::to_string(g);
        // Corners are spread as evenly as possible, with the first corners % groups groups taking
        // one extra: 10 corners over 3 groups give 4, 3 and 3.
        const std::uint32_t count = corners / groups + (g < corners % groups ? 1 : 0);
        for (std::uint32_t k = 0; k < count; ++k) {
            group.positions.push_back({unit(random), unit(random), unit(random)});
            // Position k and the single normal; colour and texcoord alternate between their two
            // entries, out of step with each other.
            group.corners.push_back({k, 0, k % 2, (k + 1) % 2});
            group.indices.push_back(k);
        }
        group.normals = {{0, 0, 1}};
        // Whole triangles only, so the primitive count never exceeds what the indices cover.
        group.primitiveCount = count / 3;
        part.matGroups.push_back(group);
    }
    std::uint32_t remaining = bones;
    // A top-level call may stop before placing every bone, so further root bones are added until
    // none remain.
    while (remaining != 0)
        AddBones(part.bones, remaining, random, 1);
    // There are bones + 1 maps, map0 through map<bones>, so every name that AddBones gives
    // resolves, including number + 1 for the highest bone.
    for (std::uint32_t b = 0; b <= bones; ++b) {
        Map map;
        map.name = "map" + std::to_string(b);
        part.weightMaps.push_back(map);
    }
    // Each corner: up to `influences` entries from random maps, some
    // negligible.
    const float weights[] = {0.0f, 0.001f, 0.0011f, 0.5f};
    for (std::uint32_t g = 0; g < groups; ++g) {
        for (std::uint32_t k = 0; k < part.matGroups[g].corners.size(); ++k) {
            // Between 0 and influences entries per corner. One map may be picked twice, which
            // repeats a bone for that corner, and maps that no bone names can receive entries too.
            const std::uint32_t count = random() % (influences + 1);
            for (std::uint32_t i = 0; i < count; ++i) {
                const std::uint32_t pick = random() % 5;
                // Picks 0 and 0.001 never count under the strict > 0.001 test, 0.0011 just counts,
                // and pick 4 draws a uniform weight.
                const float weight = pick < 4 ? weights[pick] : unit(random);
                part.weightMaps[random() % part.weightMaps.size()].entries.push_back({g, k, {weight, 0, 0}, {}});
            }
        }
    }
    // Entries in each map come in random corner order, as a tool may write.
    for (Map& map : part.weightMaps)
        std::shuffle(map.entries.begin(), map.entries.end(), random);
    return part;
}
