/*
 * Builds the view-space vertices of the built-in effect shapes and reports how much of the
 * renderer's depth-sorted queue each takes. Both entry points choose the shape by the same model
 * values. -1 is a quad, -2 two crossed planes of 3 by 2 vertices, -3 three crossed planes of 3 by
 * 3, -4 a camera-facing quad, and any other value a trail from the part's tracker. Each draw
 * reserves its vertices through Use, which stores them and a fixed index table in the record. So
 * the counts l3dEffectShapeSize gives must equal what the matching draw writes.
 */
#include "model/effect/l3d_effect_shapes.h"
#include "model/effect/l3d_effect_math.h"
#include "render/renderer/l3d_renderer.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Vertices per shape: four corners; two planes of 3 columns by 2 rows; three planes of 3 by 3.
constexpr std::uint32_t kQuadVertices = 4;
constexpr std::uint32_t kCrossVertices = 12;
constexpr std::uint32_t kCross3Vertices = 27;

// One plane's four cells as eight triangles, repeated for three planes with vertex numbers shifted
// by 9 per plane; plane 2's first index is 0 + 18.
constexpr std::array<std::uint16_t, 72> MakeCross3Indices()
{
    constexpr std::uint16_t grid[24] = {0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5, 1, 6, 3, 3, 6, 7, 3, 7, 5, 5, 7, 8};
    std::array<std::uint16_t, 72> table{};
    for (std::uint16_t b = 0; b < 3; ++b) {
        for (std::uint16_t i = 0; i < 24; ++i)
            table[b * 24 + i] = static_cast<std::uint16_t>(grid[i] + b * 9);
    }
    return table;
}

// Sample i owns vertices 2i and 2i+1, and segment i joins them to 2i+2 and 2i+3; for i = 1 that
// gives 2,3,4 and 4,3,5. The table holds SAMPLE_COUNT segments, the most TrailSegments returns.
constexpr std::array<std::uint16_t, L3D_EFFECT_SAMPLE_COUNT * 6> MakeTrailIndices()
{
    std::array<std::uint16_t, L3D_EFFECT_SAMPLE_COUNT * 6> table{};
    for (std::uint16_t i = 0; i < L3D_EFFECT_SAMPLE_COUNT; ++i) {
        const std::uint16_t b = static_cast<std::uint16_t>(2 * i);
        const std::uint16_t triangles[6] = {b, static_cast<std::uint16_t>(b + 1), static_cast<std::uint16_t>(b + 2),
                                            static_cast<std::uint16_t>(b + 2), static_cast<std::uint16_t>(b + 1),
                                            static_cast<std::uint16_t>(b + 3)};
        std::copy(triangles, triangles + 6, table.begin() + 6 * i);
    }
    return table;
}


// The unit square's columns and rows with their texture coordinates.
struct UnitSquare {
    float x[3];
    float y[3];
    float u[3];
    float v[3];

    // The pivot is moved to the origin; pivot (0.5, 0.5) gives x {-0.5, 0, 0.5} and y {0.5, 0,
    // -0.5}, the middle entries being centres.
    explicit UnitSquare(const L3D_EFFECT_IMAGE& image)
        : x{-image.pivotX, 0.5f - image.pivotX, 1 - image.pivotX},
          y{image.pivotY, image.pivotY - 0.5f, image.pivotY - 1},
          u{image.texLeft, (image.texLeft + image.texRight) * 0.5f, image.texRight},
          v{image.texTop, (image.texTop + image.texBottom) * 0.5f, image.texBottom}
    {
    }
};

void Put(L3D_RENDERER_VERTEX& vertex, const LVec3& local, const LMat& m, float u, float v, std::uint32_t color)
{
    vertex.position = l3dEffectTransformCoord(local, m);
    vertex.color = color;
    vertex.u = u;
    vertex.v = v;
}

// The record's vertices, taken from the queue, for the shape to fill.
L3D_RENDERER_VERTEX* Use(L3DRenderer& renderer, _L3D_EFFECT_ZSDPART& record, std::uint32_t vertexCount,
                         const std::uint16_t* indices, std::uint32_t indexCount)
{
    // The vertices live in the queue's storage, so exactly vertexCount of them may be written.
    L3D_RENDERER_VERTEX* vertices = renderer.ReserveZSDVertices(vertexCount);
    record.element.vertexCount = vertexCount;
    record.element.vertices = vertices;
    record.element.indices = indices;
    record.element.indexCount = indexCount;
    return vertices;
}

// Corner (x, y, 0) of a quad through rows r, rounded exactly as
// l3dEffectTransformCoord rounds it, from the corner's products by the
// first two rows and the product by the third that every corner shares.
LVec3 QuadCorner(const L3DEffectFloat4& xr, const L3DEffectFloat4& yr, const L3DEffectFloat4& zr,
                 const L3DEffectFloat4& w)
{
    const L3DEffectFloat4 t = xr + yr + zr + w;
    // One reciprocal of w is shared by the three coordinates.
    const float r = 1.0f / t[3];
    return LVec3{t[0] * r, t[1] * r, t[2] * r};
}

// The unit square of the image through m. Everything is read into
// registers before the first vertex is written: the vertices could, for all
// the compiler knows, overlap m or the image, which would have every corner
// read them again.
void DrawQuad(L3DRenderer& renderer, _L3D_EFFECT_ZSDPART& record, const L3D_EFFECT_IMAGE& image,
              const L3DEffectRows& m, std::uint32_t color)
{
    const L3DEffectRows rows = m;
    const float left = -image.pivotX;
    const float right = 1 - image.pivotX;
    const float top = image.pivotY;
    const float bottom = image.pivotY - 1;
    const float texLeft = image.texLeft;
    const float texRight = image.texRight;
    const float texTop = image.texTop;
    const float texBottom = image.texBottom;
    // Each product serves the two corners on that side, e.g. leftX serves corners 0 and 1.
    const L3DEffectFloat4 leftX = left * rows.row[0];
    const L3DEffectFloat4 rightX = right * rows.row[0];
    const L3DEffectFloat4 topY = top * rows.row[1];
    const L3DEffectFloat4 bottomY = bottom * rows.row[1];
    const L3DEffectFloat4 zeroZ = 0.0f * rows.row[2];
    const LVec3 corners[kQuadVertices] = {
        QuadCorner(leftX, topY, zeroZ, rows.row[3]),
        QuadCorner(leftX, bottomY, zeroZ, rows.row[3]),
        QuadCorner(rightX, topY, zeroZ, rows.row[3]),
        QuadCorner(rightX, bottomY, zeroZ, rows.row[3]),
    };
    const float us[kQuadVertices] = {texLeft, texLeft, texRight, texRight};
    const float vs[kQuadVertices] = {texTop, texBottom, texTop, texBottom};
    L3D_RENDERER_VERTEX* out = Use(renderer, record, kQuadVertices, l3dZsdQuadIndices, 6);
    for (std::uint32_t i = 0; i < kQuadVertices; ++i) {
        out[i].position = corners[i];
        out[i].color = color;
        out[i].u = us[i];
        out[i].v = vs[i];
    }
}

void DrawCross(L3DRenderer& renderer, _L3D_EFFECT_ZSDPART& record, const UnitSquare& q, const LMat& m,
               std::uint32_t color)
{
    L3D_RENDERER_VERTEX* out = Use(renderer, record, kCrossVertices, l3dEffectCrossIndices, 24);
    // Vertex 2c+k of the first plane is column c at row 0 or 2, and the second plane moves x into
    // z. E.g. c = 1, k = 1 writes vertex 3 at (x1, y2, 0) and vertex 9 at (0, y2, x1).
    for (std::uint32_t c = 0; c < 3; ++c) {
        for (std::uint32_t k = 0; k < 2; ++k) {
            const std::uint32_t r = k * 2;
            const std::uint32_t i = 2 * c + k;
            Put(out[i], LVec3{q.x[c], q.y[r], 0}, m, q.u[c], q.v[r], color);
            Put(out[6 + i], LVec3{0, q.y[r], q.x[c]}, m, q.u[c], q.v[r], color);
        }
    }
}

void DrawCross3(L3DRenderer& renderer, _L3D_EFFECT_ZSDPART& record, const UnitSquare& q, const LMat& m,
                std::uint32_t color)
{
    L3D_RENDERER_VERTEX* out = Use(renderer, record, kCross3Vertices, l3dEffectCross3Indices.data(), 72);
    // The nine grid points in the index grid's vertex order: the top two rows column by column,
    // then the bottom row. Each point goes into three planes: xy, then zy with x moved to z, then
    // xz with y moved to x.
    constexpr std::uint32_t columns[9] = {0, 0, 1, 1, 2, 2, 0, 1, 2};
    constexpr std::uint32_t rows[9] = {0, 1, 0, 1, 0, 1, 2, 2, 2};
    for (std::uint32_t i = 0; i < 9; ++i) {
        const float h = q.x[columns[i]];
        const float v = q.y[rows[i]];
        const float u = q.u[columns[i]];
        const float t = q.v[rows[i]];
        Put(out[i], LVec3{h, v, 0}, m, u, t, color);
        Put(out[9 + i], LVec3{0, v, h}, m, u, t, color);
        Put(out[18 + i], LVec3{v, 0, h}, m, u, t, color);
    }
}

// The quad turned to face the camera at the part's position, with only the
// effect's scale and the part's own scale and rotation acting on it. Scale
// and rotation move nothing, so the quad's axes are theirs through the
// frame's facing-then-view matrix, and its origin is the part's position in
// view space.
void DrawBillboard(L3DRenderer& renderer, _L3D_EFFECT_ZSDPART& record, const L3D_EFFECT_SHAPE_INPUT& in)
{
    const L3DEffectRows scaled =
        l3dEffectMultiplyRows(l3dEffectRowsOf(in.root.scaleMatrix), l3dEffectScalingRows(in.part.scale));
    const L3DEffectRows turned = l3dEffectMultiplyRows(scaled, l3dEffectRotationRows(in.part.rotation));
    L3DEffectRows m = l3dEffectMultiplyRows(turned, l3dEffectRowsOf(in.facingView));
    const LVec3 position = l3dEffectOrigin(in.part.worldMatrix);
    // Row 3 is replaced rather than multiplied: only the part's world origin passes through the
    // view, so nothing else of its world matrix tilts or stretches the quad.
    m.row[3] = position.x * l3dEffectRow(in.view.m[0]) + position.y * l3dEffectRow(in.view.m[1]) +
               position.z * l3dEffectRow(in.view.m[2]) + l3dEffectRow(in.view.m[3]);
    DrawQuad(renderer, record, in.image, m, in.color);
}

// A trail's segments: one per sample after the first, and one more to the
// live ends when the effect has them.
std::uint32_t TrailSegments(const L3D_EFFECT_WORKPART& part, const L3D_EFFECT_WORKROOT& root)
{
    if (!part.tracker)
        return 0;
    // Only as many samples as the array holds are used.
    const std::uint32_t n = std::min(part.tracker->count, L3D_EFFECT_SAMPLE_COUNT);
    // Three samples with live ends give 3 segments and 8 vertices; without them, 2 segments and 6
    // vertices.
    if (root.trailA && root.trailB)
        return n;
    return n == 0 ? 0 : n - 1;
}

bool DrawTrail(L3DRenderer& renderer, _L3D_EFFECT_ZSDPART& record, const L3D_EFFECT_SHAPE_INPUT& in)
{
    const std::uint32_t segments = TrailSegments(in.part, in.root);
    if (segments == 0)
        return false;
    const L3D_EFFECT_TRACKER* tracker = in.part.tracker;
    const bool live = in.root.trailA && in.root.trailB;
    const std::uint32_t n = std::min(tracker->count, L3D_EFFECT_SAMPLE_COUNT);
    L3D_RENDERER_VERTEX* out = Use(renderer, record, 2 * segments + 2, l3dEffectTrailIndices.data(), 6 * segments);
    const L3D_EFFECT_IMAGE& image = in.image;
    const float width = image.texRight - image.texLeft;
    for (std::uint32_t i = 0; i < n; ++i) {
        const L3D_EFFECT_SAMPLE& sample = tracker->samples[i];
        // u follows the sample's life scaled by invLife across the image: texLeft 0, texRight 0.5,
        // life 10 and invLife 0.05 give u = 0.25.
        const float u = image.texLeft + (static_cast<float>(sample.life) * tracker->invLife) * width;
        // Sample points are transformed by the view alone; a sits on the top edge and b on the
        // bottom.
        Put(out[2 * i], sample.a, in.view, u, image.texTop, in.color);
        Put(out[2 * i + 1], sample.b, in.view, u, image.texBottom, in.color);
    }
    if (live) {
        // The live ends close the trail at texRight, the image's far edge.
        Put(out[2 * n], in.root.trailA->position, in.view, image.texRight, image.texTop, in.color);
        Put(out[2 * n + 1], in.root.trailB->position, in.view, image.texRight, image.texBottom, in.color);
    }
    return true;
}

} // namespace

// Two planes of six vertices numbered column by column; each has two cells of two triangles, the
// second plane's indices shifted by 6.
const std::uint16_t l3dEffectCrossIndices[24] = {0, 1, 2, 2, 1, 3, 2, 3,  4,  4,  3,  5,
                                                 6, 7, 8, 8, 7, 9, 8, 9, 10, 10, 9, 11};
const std::array<std::uint16_t, 72> l3dEffectCross3Indices = MakeCross3Indices();
const std::array<std::uint16_t, L3D_EFFECT_SAMPLE_COUNT * 6> l3dEffectTrailIndices = MakeTrailIndices();

L3D_EFFECT_ELEMENT_SIZE l3dEffectShapeSize(std::int32_t model, const L3D_EFFECT_WORKPART& part,
                                           const L3D_EFFECT_WORKROOT& root)
{
    switch (model) {
    case -1:
    // A billboard is a quad, so it takes the quad's counts.
    case -4:
        return {kQuadVertices, 6};
    case -2:
        return {kCrossVertices, 24};
    case -3:
        return {kCross3Vertices, static_cast<std::uint32_t>(l3dEffectCross3Indices.size())};
    // Any other value is sized as a trail, as the draw's default case draws it.
    default: {
        const std::uint32_t segments = TrailSegments(part, root);
        return segments == 0 ? L3D_EFFECT_ELEMENT_SIZE{0, 0} : L3D_EFFECT_ELEMENT_SIZE{2 * segments + 2, 6 * segments};
    }
    }
}

bool l3dEffectDrawShape(L3DRenderer& renderer, _L3D_EFFECT_ZSDPART& record, std::int32_t model,
                        const L3D_EFFECT_SHAPE_INPUT& input)
{
    switch (model) {
    case -1:
        // The quad takes the part-view matrix as rows, while the crosses transform each vertex
        // through Put.
        DrawQuad(renderer, record, input.image, l3dEffectRowsOf(input.partView), input.color);
        return true;
    case -2:
        DrawCross(renderer, record, UnitSquare(input.image), input.partView, input.color);
        return true;
    case -3:
        DrawCross3(renderer, record, UnitSquare(input.image), input.partView, input.color);
        return true;
    case -4:
        DrawBillboard(renderer, record, input);
        return true;
    default:
        // Only a trail can return false, and it then reserves nothing.
        return DrawTrail(renderer, record, input);
    }
}
