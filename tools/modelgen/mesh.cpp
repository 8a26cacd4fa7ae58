/*
 * Builds flat-shaded triangle meshes from closed-form shapes. Each shape pushes its own vertices
 * through Vertex and adds triangles through Triangle, which picks the winding from a facing vector
 * rather than from the order the corners were given. Quad, Hexahedron and Disc are the building
 * blocks; Cone and Coin join pieces with Append. Where a face's side depends on the input
 * (Hexahedron, Coin's rim), the result is checked against an outward direction and the vertices
 * and indices just appended are flipped in place, so those fixups rely on the exact counts the
 * previous step added.
 */
#include "tools/modelgen/mesh.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace tools::modelgen {

namespace {

// One full turn in radians (2π); the shapes step angles as fractions of it.
constexpr float kTurn = 2 * std::numbers::pi_v<float>;

Vec3 Sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

Vec3 Cross(const Vec3& a, const Vec3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

float Dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

Vec3 Normalized(const Vec3& a)
{
    const float length = std::sqrt(Dot(a, a));
    // A zero-length vector yields +y rather than dividing by zero, so a degenerate face still gets
    // a unit normal.
    return length > 0 ? Vec3{a[0] / length, a[1] / length, a[2] / length} : Vec3{0, 1, 0};
}

// Appends a triangle of three existing vertices, wound so that it faces
// along `facing`.
void Triangle(Mesh& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c, const Vec3& facing)
{
    // Example: a = (0,0,0), b = (1,0,0), c = (0,0,1) give a cross product of (0,-1,0); with facing
    // +y the dot is negative, so b and c swap and the triangle is stored as a, c, b. A facing
    // vector that lies in the triangle's plane (dot 0) keeps the given order.
    const Vec3 edgeB = Sub(mesh.vertices[b].position, mesh.vertices[a].position);
    const Vec3 edgeC = Sub(mesh.vertices[c].position, mesh.vertices[a].position);
    if (Dot(Cross(edgeB, edgeC), facing) < 0)
        std::swap(b, c);
    mesh.indices.insert(mesh.indices.end(), {a, b, c});
}

// Returns the new vertex's index, so callers that build triangles rely on the order of these
// pushes.
std::uint32_t Vertex(Mesh& mesh, const Vec3& position, const Vec3& normal, float u, float v)
{
    mesh.vertices.push_back({position, normal, u, v});
    return static_cast<std::uint32_t>(mesh.vertices.size() - 1);
}

// A flat quad of corners a, b, c, d in order around its edge, with the
// texture's corners (0, 0), (1, 0), (1, 1), (0, 1).
void Quad(Mesh& mesh, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d)
{
    // The normal comes from the corner order, as (b - a) x (d - a); for corners going round the
    // edge, both halves then already wind along it. Example from Wall: a = (-h,H,0), b = (h,H,0),
    // d = (-h,0,0) give a normal of -z.
    const Vec3 normal = Normalized(Cross(Sub(b, a), Sub(d, a)));
    const std::uint32_t ia = Vertex(mesh, a, normal, 0, 0);
    const std::uint32_t ib = Vertex(mesh, b, normal, 1, 0);
    const std::uint32_t ic = Vertex(mesh, c, normal, 1, 1);
    const std::uint32_t id = Vertex(mesh, d, normal, 0, 1);
    Triangle(mesh, ia, ib, ic, normal);
    Triangle(mesh, ia, ic, id, normal);
}

// The eight corners of a box whose bottom face is b0..b3 and top face
// t0..t3, both going round the same way, as six outward quads.
void Hexahedron(Mesh& mesh, const std::array<Vec3, 4>& b, const std::array<Vec3, 4>& t)
{
    Quad(mesh, t[0], t[1], t[2], t[3]);
    Quad(mesh, b[3], b[2], b[1], b[0]);
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        Quad(mesh, b[i], b[j], t[j], t[i]);
    }
    // The quads above face outwards when the faces go round clockwise seen
    // from +y; the other way round they face inwards, so turn them over.
    const Vec3 centre{(b[0][0] + t[2][0]) / 2, (b[0][1] + t[2][1]) / 2, (b[0][2] + t[2][2]) / 2};
    // Six quads of four vertices each make the last 24 vertices; the first of them is the top
    // quad's first corner.
    const std::size_t first = mesh.vertices.size() - 24;
    // Only that one vertex is tested. Centre is the midpoint of opposite corners b0 and t2. All
    // six faces are turned over together, on the reasoning that they share one winding sense.
    const Vec3 away = Sub(mesh.vertices[first].position, centre);
    if (Dot(away, mesh.vertices[first].normal) >= 0)
        return;
    for (std::size_t i = first; i < mesh.vertices.size(); ++i)
        for (float& n : mesh.vertices[i].normal)
            n = -n;
    // Six quads of two triangles, three indices each, are the last 36 indices; swapping the second
    // and third index reverses each triangle to match its negated normal.
    for (std::size_t i = mesh.indices.size() - 36; i < mesh.indices.size(); i += 3)
        std::swap(mesh.indices[i + 1], mesh.indices[i + 2]);
}

} // namespace

void Mesh::Append(const Mesh& other)
{
    // Indices of `other` are offset by the vertex count before the copy, e.g. with 10 vertices
    // already present, other's index 0 becomes 10.
    const auto base = static_cast<std::uint32_t>(vertices.size());
    vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
    for (const std::uint32_t index : other.indices)
        indices.push_back(base + index);
}

Mesh Box(const Vec3& low, const Vec3& high)
{
    const float cx = (low[0] + high[0]) / 2;
    const float cz = (low[2] + high[2]) / 2;
    // A box is a tapered box with equal end sizes, centred in x and z and running along y from low
    // to high.
    return TaperedBox({cx, low[1], cz}, {cx, high[1], cz}, {high[0] - low[0], high[2] - low[2]},
                      {high[0] - low[0], high[2] - low[2]});
}

Mesh TaperedBox(const Vec3& bottom, const Vec3& top, const std::array<float, 2>& bottomSize,
                const std::array<float, 2>& topSize)
{
    // Corners go (-x,-z), (-x,+z), (+x,+z), (+x,-z); with positive sizes this order makes
    // Hexahedron's top quad face +y, so no flip is needed.
    auto ring = [](const Vec3& c, const std::array<float, 2>& size) {
        const float x = size[0] / 2;
        const float z = size[1] / 2;
        return std::array<Vec3, 4>{Vec3{c[0] - x, c[1], c[2] - z}, Vec3{c[0] - x, c[1], c[2] + z},
                                   Vec3{c[0] + x, c[1], c[2] + z}, Vec3{c[0] + x, c[1], c[2] - z}};
    };
    Mesh mesh;
    Hexahedron(mesh, ring(bottom, bottomSize), ring(top, topSize));
    return mesh;
}

Mesh Grid(float size, std::uint32_t cells)
{
    Mesh mesh;
    // Vertices are laid out row by row, (cells + 1) squared in all, and u, v are the column and
    // row numbers, so the texture repeats once per cell.
    const float step = size / static_cast<float>(cells);
    const float start = -size / 2;
    const Vec3 up{0, 1, 0};
    for (std::uint32_t z = 0; z <= cells; ++z)
        for (std::uint32_t x = 0; x <= cells; ++x)
            Vertex(mesh, {start + step * static_cast<float>(x), 0, start + step * static_cast<float>(z)}, up,
                   static_cast<float>(x), static_cast<float>(z));
    for (std::uint32_t z = 0; z < cells; ++z) {
        for (std::uint32_t x = 0; x < cells; ++x) {
            // a is the cell's corner in row z and c the same column in the next row; e.g. cells =
            // 2, x = 1, z = 0 gives a = 1, c = 4.
            const std::uint32_t a = z * (cells + 1) + x;
            const std::uint32_t c = a + cells + 1;
            // Two triangles per cell, wound to face +y.
            Triangle(mesh, a, a + 1, c + 1, up);
            Triangle(mesh, a, c + 1, c, up);
        }
    }
    return mesh;
}

Mesh Cone(float radius, float height, std::uint32_t segments)
{
    Mesh mesh;
    const Vec3 apex{0, height, 0};
    for (std::uint32_t i = 0; i < segments; ++i) {
        const float a0 = kTurn * static_cast<float>(i) / static_cast<float>(segments);
        const float a1 = kTurn * static_cast<float>(i + 1) / static_cast<float>(segments);
        const Vec3 p0{radius * std::cos(a0), 0, radius * std::sin(a0)};
        const Vec3 p1{radius * std::cos(a1), 0, radius * std::sin(a1)};
        // The side's plane normal may come out pointing at the axis, so it is flipped when it
        // points against p0's horizontal direction.
        const Vec3 normal = Normalized(Cross(Sub(apex, p0), Sub(p1, p0)));
        const Vec3 outward = Dot(normal, {p0[0], 0, p0[2]}) >= 0 ? normal : Vec3{-normal[0], -normal[1], -normal[2]};
        const float u0 = static_cast<float>(i) / static_cast<float>(segments);
        const float u1 = static_cast<float>(i + 1) / static_cast<float>(segments);
        // Each side gets its own three vertices, so sides do not share normals; u runs 0 to 1
        // round the cone and v from 1 at the base to 0 at the apex.
        const std::uint32_t a = Vertex(mesh, p0, outward, u0, 1);
        const std::uint32_t b = Vertex(mesh, p1, outward, u1, 1);
        const std::uint32_t c = Vertex(mesh, apex, outward, (u0 + u1) / 2, 0);
        Triangle(mesh, a, b, c, outward);
    }
    // The base disc at y 0 faces down; Append shifts its indices past the sides' vertices.
    mesh.Append(Disc(radius, 0, segments, true));
    return mesh;
}

Mesh Disc(float radius, float y, std::uint32_t segments, bool down)
{
    Mesh mesh;
    const Vec3 normal{0, down ? -1.0f : 1.0f, 0};
    // The centre is this mesh's first vertex, so its index is 0 and the rim starts at 1.
    const std::uint32_t centre = Vertex(mesh, {0, y, 0}, normal, 0.5f, 0.5f);
    // segments + 1 rim vertices: the last lies at a full turn, on top of the first, so triangle i
    // always uses rim vertices i and i + 1 and the fan closes. Texture coordinates map the circle
    // into the unit square around (0.5, 0.5).
    for (std::uint32_t i = 0; i <= segments; ++i) {
        const float a = kTurn * static_cast<float>(i) / static_cast<float>(segments);
        Vertex(mesh, {radius * std::cos(a), y, radius * std::sin(a)}, normal, 0.5f + 0.5f * std::cos(a),
               0.5f + 0.5f * std::sin(a));
    }
    for (std::uint32_t i = 0; i < segments; ++i)
        Triangle(mesh, centre, centre + 1 + i, centre + 2 + i, normal);
    return mesh;
}

Mesh Dome(float radius, std::uint32_t segments, std::uint32_t rings)
{
    Mesh mesh;
    for (std::uint32_t r = 0; r <= rings; ++r) {
        // Elevation climbs from 0 at the rim to a quarter turn at the top; row r = rings is all at
        // the pole.
        const float elevation = kTurn / 4 * static_cast<float>(r) / static_cast<float>(rings);
        for (std::uint32_t s = 0; s <= segments; ++s) {
            const float a = kTurn * static_cast<float>(s) / static_cast<float>(segments);
            const Vec3 out{std::cos(elevation) * std::cos(a), std::sin(elevation), std::cos(elevation) * std::sin(a)};
            // Normals are the negated outward direction, pointing at the centre, and v falls from
            // 1 at the rim to 0 at the pole.
            Vertex(mesh, {radius * out[0], radius * out[1], radius * out[2]}, {-out[0], -out[1], -out[2]},
                   static_cast<float>(s) / static_cast<float>(segments), 1 - static_cast<float>(r) / static_cast<float>(rings));
        }
    }
    for (std::uint32_t r = 0; r < rings; ++r) {
        for (std::uint32_t s = 0; s < segments; ++s) {
            const std::uint32_t a = r * (segments + 1) + s;
            const std::uint32_t c = a + segments + 1;
            // Seen from inside: facing the centre.
            const Vec3 inward = mesh.vertices[a].normal;
            Triangle(mesh, a, a + 1, c + 1, inward);
            // In the top band c and c + 1 both lie at the pole, so the second triangle would have
            // no area and only one is made per cell; with rings = 1 the whole dome is a single fan
            // of such triangles.
            if (r + 1 < rings)
                Triangle(mesh, a, c + 1, c, inward);
        }
    }
    return mesh;
}

Mesh Wall(float width, float height, float offset, std::uint32_t quarterTurns)
{
    Mesh mesh;
    const float h = width / 2;
    Quad(mesh, {-h, height, 0}, {h, height, 0}, {h, 0, 0}, {-h, 0, 0});
    for (MeshVertex& vertex : mesh.vertices) {
        // The offset is applied before turning, so the wall swings about the origin, not about its
        // own centre.
        vertex.position[2] += offset;
        // Each quarter turn maps (x, y, z) to (z, y, -x), e.g. (0,0,1) to (1,0,0); it is a
        // rotation, so the winding still matches the normal. Counts wrap at four, so 5 turns act
        // as 1.
        for (std::uint32_t t = 0; t < quarterTurns % 4; ++t) {
            vertex.position = {vertex.position[2], vertex.position[1], -vertex.position[0]};
            vertex.normal = {vertex.normal[2], vertex.normal[1], -vertex.normal[0]};
        }
        // u is scaled by width / height so the texture keeps its proportions, e.g. width 4, height
        // 2 gives u from 0 to 2.
        vertex.u *= width / height;
    }
    return mesh;
}

Mesh Octahedron(float radius)
{
    Mesh mesh;
    for (int face = 0; face < 8; ++face) {
        // The three bits of the face number choose the sign on each axis, giving one face per
        // octant with its normal along (±1, ±1, ±1).
        const float sx = (face & 1) ? -radius : radius;
        const float sy = (face & 2) ? -radius : radius;
        const float sz = (face & 4) ? -radius : radius;
        const Vec3 normal = Normalized({sx, sy, sz});
        const std::uint32_t a = Vertex(mesh, {sx, 0, 0}, normal, 0, 1);
        const std::uint32_t b = Vertex(mesh, {0, sy, 0}, normal, 0.5f, 0);
        const std::uint32_t c = Vertex(mesh, {0, 0, sz}, normal, 1, 1);
        Triangle(mesh, a, b, c, normal);
    }
    return mesh;
}

Mesh Coin(float radius, float thickness, std::uint32_t segments)
{
    Mesh mesh;
    // Front face at +thickness/2 facing +y and back face at -thickness/2 facing -y, before the
    // coin is stood up below.
    Mesh front = Disc(radius, thickness / 2, segments, false);
    Mesh back = Disc(radius, -thickness / 2, segments, true);
    mesh.Append(front);
    mesh.Append(back);
    for (std::uint32_t i = 0; i < segments; ++i) {
        const float a0 = kTurn * static_cast<float>(i) / static_cast<float>(segments);
        const float a1 = kTurn * static_cast<float>(i + 1) / static_cast<float>(segments);
        const float t = thickness / 2;
        Quad(mesh, {radius * std::cos(a0), t, radius * std::sin(a0)}, {radius * std::cos(a1), t, radius * std::sin(a1)},
             {radius * std::cos(a1), -t, radius * std::sin(a1)}, {radius * std::cos(a0), -t, radius * std::sin(a0)});
        // Quad's normal follows its corner order, so the four rim vertices and six indices just
        // added are turned over when that normal points inward at the segment's middle.
        const std::size_t last = mesh.vertices.size() - 4;
        const Vec3 outward{std::cos((a0 + a1) / 2), 0, std::sin((a0 + a1) / 2)};
        if (Dot(mesh.vertices[last].normal, outward) < 0) {
            for (std::size_t k = last; k < mesh.vertices.size(); ++k)
                for (float& n : mesh.vertices[k].normal)
                    n = -n;
            for (std::size_t k = mesh.indices.size() - 6; k < mesh.indices.size(); k += 3)
                std::swap(mesh.indices[k + 1], mesh.indices[k + 2]);
        }
    }
    // Stand the coin up: its faces look along z.
    for (MeshVertex& vertex : mesh.vertices) {
        // Swapping y and z is a mirror, not a rotation: a face at y = +t/2 ends at z = +t/2 facing
        // +z, but every triangle's winding is reversed against its normal, which the index swap
        // below undoes.
        vertex.position = {vertex.position[0], vertex.position[2], vertex.position[1]};
        vertex.normal = {vertex.normal[0], vertex.normal[2], vertex.normal[1]};
    }
    for (std::size_t k = 0; k < mesh.indices.size(); k += 3)
        std::swap(mesh.indices[k + 1], mesh.indices[k + 2]);
    return mesh;
}

void Translate(Mesh& mesh, const Vec3& offset)
{
    for (MeshVertex& vertex : mesh.vertices)
        for (int i = 0; i < 3; ++i)
            vertex.position[i] += offset[i];
}

} // namespace tools::modelgen
