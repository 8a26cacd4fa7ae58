/*
 * Turns meshes into l3do parts and finishes models into file bytes. AddMaterialGroup copies each
 * mesh vertex into its own corner with its own position and normal, while texture coordinates go
 * into a list shared by the whole part; AddWeight, AxisAngle and MakeKey fill in weight maps and
 * animation keys. WriteCompiledModel works on its own copy of the model: it first adds an empty
 * track for every part and bone an animation leaves out, then compiles the runtime groups, and
 * only then writes the bytes.
 */
#include "tools/modelgen/model_builder.h"

#include "tools/l3do/l3do_compile.h"
#include "tools/l3do/l3do_writer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

namespace tools::modelgen {

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

} // namespace

l3do::Part NamedPart(const std::string& name)
{
    l3do::Part part;
    part.name = name;
    return part;
}

std::uint32_t AddMaterialGroup(l3do::Part& part, const std::string& material, const std::string& texture,
                               const Mesh& mesh)
{
    // A part gets one white colour the first time a group is added; every corner made below puts 0
    // in its third field.
    if (part.colors.empty())
        part.colors.push_back(kWhite);
    l3do::MatGroup group;
    group.materialName = material;
    group.textureName = texture;
    group.primitiveType = 4;
    // One primitive per three indices, i.e. the triangle count.
    group.primitiveCount = static_cast<std::uint32_t>(mesh.indices.size() / 3);
    // Meshes turn their triangles counter-clockwise toward the viewer; the
    // renderer, as Direct3D, draws the clockwise ones and culls the others.
    group.indices = mesh.indices;
    // Swapping the second and third index reverses each triangle, e.g. (0,1,2) becomes (0,2,1);
    // the i + 2 bound skips a trailing partial triple.
    for (std::size_t i = 0; i + 2 < group.indices.size(); i += 3)
        std::swap(group.indices[i + 1], group.indices[i + 2]);
    // The bounds start inverted so the first vertex sets both ends.
    Vec3 low{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    Vec3 high{-low[0], -low[1], -low[2]};
    for (const MeshVertex& vertex : mesh.vertices) {
        // The position and normal index restarts at 0 in each group, while the texture coordinate
        // index counts across the whole part: a second group on a part with 8 coordinates points
        // its first corner at position 0 and coordinate 8.
        const auto index = static_cast<std::uint32_t>(group.positions.size());
        group.corners.push_back({index, index, 0, static_cast<std::uint32_t>(part.texcoords.size())});
        group.positions.push_back(vertex.position);
        group.normals.push_back(vertex.normal);
        part.texcoords.push_back({vertex.u, vertex.v});
        for (int i = 0; i < 3; ++i) {
            low[i] = std::min(low[i], vertex.position[i]);
            high[i] = std::max(high[i], vertex.position[i]);
        }
    }
    // With no vertices the pivot keeps its default instead of the inverted bounds.
    if (!mesh.vertices.empty())
        group.pivot = {(low[0] + high[0]) * 0.5f, (low[1] + high[1]) * 0.5f, (low[2] + high[2]) * 0.5f};
    part.matGroups.push_back(std::move(group));
    return static_cast<std::uint32_t>(part.matGroups.size() - 1);
}

void AddWeight(l3do::Part& part, const std::string& name, std::uint32_t group, std::uint32_t corner, float weight)
{
    auto map = std::find_if(part.weightMaps.begin(), part.weightMaps.end(),
                            [&](const l3do::Map& candidate) { return candidate.name == name; });
    if (map == part.weightMaps.end()) {
        part.weightMaps.push_back({name, {}});
        // The new map is reached again through end() after the push, since push_back may move the
        // vector. Calling twice for one corner adds two entries; the weight fills only the first
        // of three values.
        map = part.weightMaps.end() - 1;
    }
    map->entries.push_back({group, corner, {weight, 0, 0}, {0, 0, 0}});
}

l3do::Quat AxisAngle(const Vec3& axis, float degrees)
{
    const float length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    // Half the angle in radians: degrees × π / 360.
    const float half = degrees * std::numbers::pi_v<float> / 360;
    if (length == 0 || degrees == 0)
        return {0, 0, 0, 1};
    // Dividing by the length lets the axis be any size: axis (0,2,0) at 90° gives s = sin 45° / 2,
    // so the result is (0, 0.707, 0, 0.707). A zero axis or angle yields the identity.
    const float s = std::sin(half) / length;
    return {axis[0] * s, axis[1] * s, axis[2] * s, std::cos(half)};
}

l3do::Key MakeKey(std::uint32_t frame, const l3do::Quat& rotation, const Vec3& position, bool cubic)
{
    l3do::Key key;
    key.frame = frame;
    key.flags = cubic ? 2 : 0;
    key.position = position;
    key.rotation = rotation;
    return key;
}

namespace {

// Counts the whole tree: a root with two children counts 3.
std::uint32_t CountBones(const std::vector<l3do::Bone>& bones)
{
    std::uint32_t count = 0;
    for (const l3do::Bone& bone : bones)
        count += 1 + CountBones(bone.children);
    return count;
}

// The engine looks up a track for every part and bone in every animation,
// so those a builder leaves still get an empty one.
void AddStillTracks(l3do::Model& model)
{
    for (l3do::Anim& anim : model.anims) {
        // Part numbers in tracks start at 1, and bone numbers run from 0 through the count, so a
        // part with 3 bones gets tracks for bones 0 to 3.
        for (std::uint32_t part = 1; part <= model.parts.size(); ++part) {
            const std::uint32_t bones = CountBones(model.parts[part - 1].bones);
            for (std::uint32_t bone = 0; bone <= bones; ++bone) {
                const bool present = std::any_of(anim.tracks.begin(), anim.tracks.end(), [&](const l3do::Track& track) {
                    return track.part == part && track.bone == bone;
                });
                // Tracks already present are kept; only missing pairs are appended, with default
                // contents.
                if (!present) {
                    l3do::Track still;
                    still.part = part;
                    still.bone = bone;
                    anim.tracks.push_back(std::move(still));
                }
            }
        }
    }
}

} // namespace

// The model is taken by value, so the added tracks do not reach the caller's model.
std::string WriteCompiledModel(l3do::Model model)
{
    // The still tracks are added before compiling, so the compilation and the writer both see a
    // track for every pair.
    AddStillTracks(model);
    l3do::CompileRuntimeGroups(model, model.name.c_str());
    return l3do::WriteModel(model, l3do::kLatestVersion);
}

} // namespace tools::modelgen
