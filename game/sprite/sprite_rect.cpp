// A sprite rect's colour, alpha, level and its corners rebuilt from its image.

#include "game/sprite/sprite_objects.h"

#include "game/script/script_object.h"

#include "render/math/l3dmath.h"

#include <cstdint>
#include <utility>

namespace {

// Selects the low 24 bits of a vertex colour: red, green and blue. The top 8 bits are alpha;
// setColor keeps them and setAlpha replaces them.
constexpr uint32_t kColorMask = 0x00FFFFFF;

} // namespace

void SpriteRect::setColor(float red, float green, float blue)
{
    // Red goes in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, the bits kColorMask covers.
    // All four corners get the same colour.
    const uint32_t color = (uint32_t{ScriptObject::colorToByte(red)} << 16)
        | (uint32_t{ScriptObject::colorToByte(green)} << 8) | ScriptObject::colorToByte(blue);
    for (L3D_RENDERER_VERTEX& vertex : vertices)
        vertex.color = (vertex.color & ~kColorMask) | color;
}

void SpriteRect::setAlpha(float alpha)
{
    const uint32_t bits = uint32_t{ScriptObject::colorToByte(alpha)} << 24;
    for (L3D_RENDERER_VERTEX& vertex : vertices)
        vertex.color = (vertex.color & kColorMask) | bits;
}

void SpriteRect::setLevel(int32_t newLevel)
{
    // A destroyed rect has a null owner, so the call does nothing for it.
    if (owner)
        owner->link(this, newLevel < 0 ? 0 : newLevel);
}

// Each half runs only when its bit is set, and both bits are cleared at the end. A call with
// neither bit set therefore changes nothing. `owner` must be non-null whenever the geometry bit is
// set.
void SpriteRect::rebuild(const SpriteImage* image)
{
    if (flags & SPRITE_RECT_REBUILD_GEOMETRY) {
        const SpriteRenderer& renderer = *owner;
        float left;
        float right;
        float pivotPointX;
        // Mirrored on X, drawX counts from the right edge. Example: renderer width 640, pivotX 16,
        // drawX 100, drawWidth 32 gives right 556, left 524, pivot point 540. Unmirrored, the same
        // values give left 84, right 116, pivot point 100.
        if (flags & SPRITE_RECT_DRAW_REVERSE_X) {
            right = static_cast<float>(int64_t{renderer.width} + pivotX - drawX);
            left = right - static_cast<float>(drawWidth);
            pivotPointX = right - static_cast<float>(pivotX);
        } else {
            left = static_cast<float>(int64_t{drawX} - pivotX);
            right = left + static_cast<float>(drawWidth);
            pivotPointX = static_cast<float>(pivotX) + left;
        }
        float top;
        float bottom;
        float pivotPointY;
        if (flags & SPRITE_RECT_DRAW_REVERSE_Y) {
            bottom = static_cast<float>(int64_t{renderer.height} + pivotY - drawY);
            top = bottom - static_cast<float>(drawHeight);
            pivotPointY = bottom - static_cast<float>(pivotY);
        } else {
            top = static_cast<float>(int64_t{drawY} - pivotY);
            bottom = top + static_cast<float>(drawHeight);
            pivotPointY = static_cast<float>(pivotY) + top;
        }
        // Corner order follows the vertices array. Each corner is shifted by half a screen pixel.
        const float xs[4] = {left, left, right, right};
        const float ys[4] = {top, bottom, top, bottom};
        for (int i = 0; i < 4; ++i)
            vertices[i].position = LVec3{xs[i] - renderer.halfPixelX, ys[i] - renderer.halfPixelY, 0.0f};
        if (rotation != 0.0f) {
            LMat turn;
            // The angle is negated before the matrix is built. Each corner is turned about the
            // pivot point, which is shifted by the same half pixel as the corners so the turn
            // stays centred.
            l3dMatRotationZ(turn, -rotation);
            const float px = pivotPointX - renderer.halfPixelX;
            const float py = pivotPointY - renderer.halfPixelY;
            for (L3D_RENDERER_VERTEX& vertex : vertices) {
                const float dx = vertex.position.x - px;
                const float dy = vertex.position.y - py;
                vertex.position.x = dx * turn.m[0][0] + dy * turn.m[1][0] + px;
                vertex.position.y = dx * turn.m[0][1] + dy * turn.m[1][1] + py;
            }
        }
    }
    if (flags & SPRITE_RECT_REBUILD_MAP) {
        // With no image, the map fields are divided by 1, so they are used as texture coordinates
        // directly.
        const float imageWidth = static_cast<float>(image ? image->width : 1);
        const float imageHeight = static_cast<float>(image ? image->height : 1);
        // Example: image width 256, mapX 64, mapWidth 32 gives u from 0.25 to 0.375. Map reverse X
        // swaps the two.
        float uLeft = static_cast<float>(mapX) / imageWidth;
        float uRight = static_cast<float>(int64_t{mapX} + mapWidth) / imageWidth;
        float vTop = static_cast<float>(mapY) / imageHeight;
        float vBottom = static_cast<float>(int64_t{mapY} + mapHeight) / imageHeight;
        if (flags & SPRITE_RECT_MAP_REVERSE_X)
            std::swap(uLeft, uRight);
        if (flags & SPRITE_RECT_MAP_REVERSE_Y)
            std::swap(vTop, vBottom);
        const float us[4] = {uLeft, uLeft, uRight, uRight};
        const float vs[4] = {vTop, vBottom, vTop, vBottom};
        for (int i = 0; i < 4; ++i) {
            vertices[i].u = us[i];
            vertices[i].v = vs[i];
        }
    }
    flags &= ~(SPRITE_RECT_REBUILD_GEOMETRY | SPRITE_RECT_REBUILD_MAP);
}
