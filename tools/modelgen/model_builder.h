#pragma once

#include "tools/l3do/l3do_description.h"
#include "tools/modelgen/mesh.h"
#include "tools/modelgen/texture.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Shared steps of the model builders: meshes into material groups, weights,
// keys, and the finished files.
namespace tools::modelgen {

// A model with the textures its material groups name, each under the name
// the model uses (the game adds the extension when it looks one up).
struct Generated {
    l3do::Model model;
    std::vector<std::pair<std::string, Picture>> textures;
};

// An empty part of that name.
l3do::Part NamedPart(const std::string& name);

// Appends the mesh to the part as a material group of white corners, one
// corner per mesh vertex (its own position, normal and coordinate), its
// triangles turned clockwise toward the viewer as the renderer draws them,
// and returns the group's index. The pivot is the centre of the group's box.
std::uint32_t AddMaterialGroup(l3do::Part& part, const std::string& material, const std::string& texture,
                               const Mesh& mesh);

// Adds `weight` of the map `name` (made when missing) to a corner.
void AddWeight(l3do::Part& part, const std::string& name, std::uint32_t group, std::uint32_t corner, float weight);

// A unit quaternion of `degrees` about `axis` (x, y, z, w).
l3do::Quat AxisAngle(const Vec3& axis, float degrees);

// A key: the position is relative to the track's pivot; `cubic` makes the
// segment from this key on a cubic one.
l3do::Key MakeKey(std::uint32_t frame, const l3do::Quat& rotation, const Vec3& position = {0, 0, 0},
                  bool cubic = false);

// The model as a version 13 file with its runtime groups compiled by the
// engine's own compilation; a description the engine's reader refuses ends
// in its fatal error (LExceptGame).
std::string WriteCompiledModel(l3do::Model model);

} // namespace tools::modelgen
