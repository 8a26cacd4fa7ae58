#pragma once

#include <array>
#include <cstdint>
#include <vector>

// Triangle meshes built from closed-form shapes. Every vertex carries its
// own position, normal and texture coordinate, so faces meeting at an edge
// keep their own normals (flat shading) and a mesh maps straight onto the
// corners of one material group.
namespace tools::modelgen {

using Vec3 = std::array<float, 3>;

struct MeshVertex {
    Vec3 position{};
    Vec3 normal{0, 1, 0};
    float u = 0;
    float v = 0;
};

struct Mesh {
    std::vector<MeshVertex> vertices;
    // Triangle list; (b - a) x (c - a) of each triangle points along its
    // face normal, which the renderer's left-handed view sees as clockwise
    // from the front.
    std::vector<std::uint32_t> indices;

    void Append(const Mesh& other);
};

// An axis-aligned box from `low` to `high`, one quad per face.
Mesh Box(const Vec3& low, const Vec3& high);
// A box along y from `bottom` to `top` (both centres of the end faces),
// `bottomSize` and `topSize` its x and z extents at each end.
Mesh TaperedBox(const Vec3& bottom, const Vec3& top, const std::array<float, 2>& bottomSize,
                const std::array<float, 2>& topSize);
// A flat grid in the xz plane facing +y, centred on the origin, `cells`
// squares a side; the texture repeats once a cell.
Mesh Grid(float size, std::uint32_t cells);
// A cone standing on the xz plane at the origin, apex at `height`, with its
// base disc.
Mesh Cone(float radius, float height, std::uint32_t segments);
// A disc in the xz plane at height `y`, facing +y or, with `down`, -y.
Mesh Disc(float radius, float y, std::uint32_t segments, bool down);
// The inside of a half sphere over the xz plane (normals point inwards).
Mesh Dome(float radius, std::uint32_t segments, std::uint32_t rings);
// A wall `width` wide and `height` high in the xy plane, standing on y 0,
// moved out to z `offset` and facing back towards the origin, then turned
// `quarterTurns` times a quarter about y.
Mesh Wall(float width, float height, float offset, std::uint32_t quarterTurns);
// A regular octahedron with its tips on the axes.
Mesh Octahedron(float radius);
// A flat cylinder along z: a coin of `radius` and `thickness`.
Mesh Coin(float radius, float thickness, std::uint32_t segments);

// Moves every vertex by `offset`.
void Translate(Mesh& mesh, const Vec3& offset);

} // namespace tools::modelgen
