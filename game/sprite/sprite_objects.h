#pragma once

#include "game/sprite/glyph_font.h"
#include "game/sprite/sprite_handles.h"

#include "base/dbtl/rcptr.h"
#include "base/kov/kovlist.h"
#include "base/kov/kovpool.h"
#include "render/renderer/l3d_renderer_vertex.h"

#include <cstdint>
#include <memory>

class L3DTexture;
class SpriteManager;

// Bits of SpriteRect::flags.
constexpr uint32_t SPRITE_RECT_ENABLED = 0x01;
constexpr uint32_t SPRITE_RECT_DRAW_REVERSE_X = 0x02;
constexpr uint32_t SPRITE_RECT_DRAW_REVERSE_Y = 0x04;
constexpr uint32_t SPRITE_RECT_MAP_REVERSE_X = 0x08;
constexpr uint32_t SPRITE_RECT_MAP_REVERSE_Y = 0x10;
constexpr uint32_t SPRITE_RECT_REBUILD_GEOMETRY = 0x20;
constexpr uint32_t SPRITE_RECT_REBUILD_MAP = 0x40;

// The most levels a renderer may have.
constexpr uint32_t SPRITE_LEVEL_LIMIT = 4096;

// A texture that rects show, from a file or a blank canvas for text.
struct SpriteImage {
    SpriteImage() = default;
    ~SpriteImage();
    SpriteImage(const SpriteImage&) = delete;
    SpriteImage& operator=(const SpriteImage&) = delete;

    KOVRA_LIST_NODE link{};
    SpriteManager* manager = nullptr;
    SpriteHandle handle = 0;
    // May be empty: the image is then 1 x 1 and its rects are untextured.
    dbtl::rcptr<L3DTexture> texture;
    // Logical size, in the units of the rects' map fields.
    int32_t width = 1;
    int32_t height = 1;
    bool canvas = false;

    // Clears the canvas to white with alpha 0 and renders the text into it
    // line by line; the size of the text block in pixels.
    void drawText(GLYPHFONT* font, const char16_t* text, int32_t& textWidth, int32_t& textHeight);
    // Takes the image out of its manager and frees it.
    void destroy();
};

struct SpriteFont {
    SpriteFont() = default;
    // Frees the glyph font.
    ~SpriteFont();
    SpriteFont(const SpriteFont&) = delete;
    SpriteFont& operator=(const SpriteFont&) = delete;

    KOVRA_LIST_NODE link{};
    SpriteManager* manager = nullptr;
    SpriteHandle handle = 0;
    GLYPHFONT* font = nullptr;

    void destroy();
};

class SpriteRenderer;

// A part of an image shown on one level of a renderer. A plain record in
// its renderer's pool.
struct SpriteRect {
    // Null once destroyed.
    SpriteRenderer* owner;
    // The image's handle: an image destroyed before its rects leaves them
    // drawing untextured rather than reading what is gone.
    SpriteHandle image;
    // -1 while not linked.
    int32_t level;
    KOVRA_LIST_NODE link;
    uint32_t flags;
    // Top-left, bottom-left, top-right, bottom-right; their colours hold
    // the rect's colour and alpha.
    L3D_RENDERER_VERTEX vertices[4];
    int32_t pivotX;
    int32_t pivotY;
    int32_t drawX;
    int32_t drawY;
    int32_t drawWidth;
    int32_t drawHeight;
    // Radians; positive turns counter-clockwise on screen.
    float rotation;
    int32_t mapX;
    int32_t mapY;
    int32_t mapWidth;
    int32_t mapHeight;
    uint32_t blend;
    SpriteHandle handle;

    // Each component clamped to 0..1, times 255, rounded half up; the
    // colour replaces the low 24 bits of all four vertex colours, the alpha
    // the top 8.
    void setColor(float red, float green, float blue);
    void setAlpha(float alpha);
    // Moves the rect to level `level` (a negative level is 0), at the tail.
    void setLevel(int32_t level);
    // Rebuilds the corners and the texture coordinates when their bits ask
    // for it.
    void rebuild(const SpriteImage* image);
};

// A virtual 2D screen of its own size with numbered levels, drawn over the
// whole back buffer. Non-empty levels form a chain in level order.
class SpriteRenderer {
public:
    SpriteRenderer(SpriteManager& manager, uint32_t levelCount, int32_t width, int32_t height, float screenWidth,
                   float screenHeight);
    ~SpriteRenderer();
    SpriteRenderer(const SpriteRenderer&) = delete;
    SpriteRenderer& operator=(const SpriteRenderer&) = delete;

    // A new rect of this renderer showing `image`: level 0, opaque white,
    // enabled, both rebuild bits set, every other field 0.
    SpriteRect* createRect(SpriteHandle image);
    // Unlinks the rect, clears its owner and gives its block back.
    void destroyRect(SpriteRect* rect);
    // The rect leaves its old level and joins `level` (below the count) at
    // the tail.
    void link(SpriteRect* rect, int32_t level);
    void unlink(SpriteRect* rect);

    struct Level {
        KOVRA_LIST rects;
        int32_t previous = -1;
        int32_t next = -1;
    };

    // The renderer's node in its manager's list.
    struct Link {
        KOVRA_LIST_NODE node;
        SpriteRenderer* renderer;
    };
    Link managerLink{{}, this};
    SpriteManager* manager;
    SpriteHandle handle = 0;
    int32_t width;
    int32_t height;
    uint32_t levelCount;
    std::unique_ptr<Level[]> levels;
    int32_t firstLevel = -1;
    KOVRA_POOL pool;
    float halfPixelX;
    float halfPixelY;

    // Takes the renderer out of its manager and frees it with its rects.
    void destroy();
};
