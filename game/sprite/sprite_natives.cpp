// The sprite natives that every engine with sprites shares.

#include "game/sprite/sprite_script.h"

#include "game/sprite/sprite_manager.h"
#include "game/script/script_vm.h"

namespace {

// Script code gives angles in degrees while SpriteRect::rotation holds radians. spriteCreateRect
// and the rotation setter multiply by this constant, and the getter uses the inverse below, so
// setting 90 reads back as 90 up to float rounding.
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;

// Builds a new script table with one integer slot per pair, in list order. The size getters,
// drawImageText and the pair and box getters all return their results through it.
ScriptObject table(HSQUIRRELVM vm, std::initializer_list<std::pair<const SQChar*, SQInteger>> slots)
{
    const ScriptObject result = ScriptObject::newTable(vm);
    for (const auto& [name, value] : slots)
        result.setInteger(name, value);
    return result;
}

// Marks the rect's corners for recomputation. SpriteRect::rebuild reads this bit, recomputes the
// positions and clears it. It is the Changed hook of the pivot and draw setters.
void geometryChanged(SpriteRect* rect)
{
    rect->flags |= SPRITE_RECT_REBUILD_GEOMETRY;
}

// Same for texture coordinates. This is the Changed hook of the map setters.
void mapChanged(SpriteRect* rect)
{
    rect->flags |= SPRITE_RECT_REBUILD_MAP;
}

// Sets or clears one flag bit, then ORs in `rebuild`. `rebuild` is 0 when the bit does not affect
// the vertices, as for SPRITE_RECT_ENABLED.
void setFlag(SpriteRect* rect, uint32_t bit, bool on, uint32_t rebuild)
{
    if (on)
        rect->flags |= bit;
    else
        rect->flags &= ~bit;
    rect->flags |= rebuild;
}

// Images, fonts and renderers.

void spriteDestroyImage(SpriteImage* image)
{
    if (image)
        image->destroy();
}

// Returns a width/height table, or a null script object when the image handle did not resolve, so
// scripts can test the result for null.
ScriptObject spriteGetImageSize(HSQUIRRELVM vm, SpriteImage* image)
{
    return image ? table(vm, {{u"width", image->width}, {u"height", image->height}}) : ScriptObject(vm);
}

ScriptObject spriteDrawImageText(HSQUIRRELVM vm, SpriteImage* image, SpriteFont* font, const SQChar* text)
{
    // An argument that failed to resolve arrives here as null. The call then returns null without
    // drawing.
    if (!image || !font || !text)
        return ScriptObject(vm);
    // File textures may be compressed: only canvases take text.
    if (!image->canvas || !image->texture) {
        scriptReportError(u"[%ls] Script Error: image is not a canvas(%d)", 2);
        return ScriptObject(vm);
    }
    // Both start at 0 and are passed by reference so drawText can write the text block's size into
    // them.
    int32_t width = 0;
    int32_t height = 0;
    image->drawText(font->font, text, width, height);
    return table(vm, {{u"width", width}, {u"height", height}});
}

void spriteDestroyFont(SpriteFont* font)
{
    if (font)
        font->destroy();
}

void spriteDestroyRenderer(SpriteRenderer* renderer)
{
    if (renderer)
        renderer->destroy();
}

ScriptObject spriteGetRendererSize(HSQUIRRELVM vm, SpriteRenderer* renderer)
{
    return renderer ? table(vm, {{u"width", renderer->width}, {u"height", renderer->height}}) : ScriptObject(vm);
}

// The rect a table slot names, or null when the slot is missing or null; a
// slot holding anything else is reported.
SpriteRect* rectSlot(const ScriptObject& slots, const SQChar* name)
{
    const ScriptObject value = slots.get(name);
    if (value.isNull())
        return nullptr;
    // Only a user pointer carries a handle. Any other type is looked up as handle 0 rather than
    // read as a pointer.
    const auto handle = value.type() == OT_USERPOINTER ? reinterpret_cast<uintptr_t>(value.handle()._unVal.pUserPointer)
                                                       : uintptr_t{0};
    // The lookup is by kind, so a handle naming an image, a font or a renderer does not count as a
    // rect here.
    auto* rect = static_cast<SpriteRect*>(spriteHandleFind(SpriteKind::Rect, handle));
    if (!rect)
        scriptReportError(u"[%ls] Script Error: can't get user pointer");
    return rect;
}

// Reads an integer slot into `field` when it is there.
bool integerSlot(const ScriptObject& slots, const SQChar* name, int32_t& field)
{
    // An absent slot leaves `field` untouched, so a value copied from a base rect or taken from
    // the image size survives. The bool result tells callers whether the slot was given.
    if (!slots.has(name))
        return false;
    field = slots.getInteger(name);
    return true;
}

// Builds the rect's fields in three layers: image-size defaults, then groups copied from base
// rects, then explicit slots, each later layer overriding the earlier ones. Everything is gathered
// in a local record first, so the renderer is touched only once all slots are read.
SpriteRect* spriteCreateRect(SpriteRenderer* renderer, SpriteImage* image, ScriptObject slots)
{
    if (!renderer || !image)
        return nullptr;
    // Zero-initialised, so level, pivot, draw position, rotation and blend default to 0, and the
    // map covers the whole image.
    SpriteRect fields{};
    fields.mapWidth = image->width;
    fields.mapHeight = image->height;
    // These record whether the draw size came from a base or a slot. If it did not, the size falls
    // back to the map size at the end, after all map overrides. Example: mapWidth 32 and no
    // drawWidth gives drawWidth 32.
    bool drawWidthSet = false;
    bool drawHeightSet = false;
    const auto copyDraw = [&](const SpriteRect& from) {
        fields.drawX = from.drawX;
        fields.drawY = from.drawY;
        fields.drawWidth = from.drawWidth;
        fields.drawHeight = from.drawHeight;
        fields.rotation = from.rotation;
        drawWidthSet = true;
        drawHeightSet = true;
    };
    const auto copyMap = [&](const SpriteRect& from) {
        fields.mapX = from.mapX;
        fields.mapY = from.mapY;
        fields.mapWidth = from.mapWidth;
        fields.mapHeight = from.mapHeight;
    };
    // `base` copies every group. The narrower base slots run afterwards and override it group by
    // group. Example: base A with baseMap B takes its map from B and everything else from A.
    if (const SpriteRect* base = rectSlot(slots, u"base")) {
        fields.level = base->level;
        copyMap(*base);
        fields.pivotX = base->pivotX;
        fields.pivotY = base->pivotY;
        copyDraw(*base);
        fields.blend = base->blend;
    }
    if (const SpriteRect* base = rectSlot(slots, u"baseLevel"))
        fields.level = base->level;
    if (const SpriteRect* base = rectSlot(slots, u"baseMap"))
        copyMap(*base);
    if (const SpriteRect* base = rectSlot(slots, u"basePivot")) {
        fields.pivotX = base->pivotX;
        fields.pivotY = base->pivotY;
    }
    if (const SpriteRect* base = rectSlot(slots, u"baseDraw"))
        copyDraw(*base);
    if (const SpriteRect* base = rectSlot(slots, u"baseBlend"))
        fields.blend = base->blend;
    // Explicit integer slots run last and override anything copied from a base.
    integerSlot(slots, u"level", fields.level);
    integerSlot(slots, u"mapX", fields.mapX);
    integerSlot(slots, u"mapY", fields.mapY);
    integerSlot(slots, u"mapWidth", fields.mapWidth);
    integerSlot(slots, u"mapHeight", fields.mapHeight);
    integerSlot(slots, u"pivotX", fields.pivotX);
    integerSlot(slots, u"pivotY", fields.pivotY);
    integerSlot(slots, u"drawX", fields.drawX);
    integerSlot(slots, u"drawY", fields.drawY);
    // `|=` keeps a width already marked as set by a draw copy when the slot is absent.
    drawWidthSet |= integerSlot(slots, u"drawWidth", fields.drawWidth);
    drawHeightSet |= integerSlot(slots, u"drawHeight", fields.drawHeight);
    // Read as a float in degrees and stored in radians.
    if (slots.has(u"drawRotation"))
        fields.rotation = slots.getFloat(u"drawRotation") * kDegreesToRadians;
    // The rect stores blend as unsigned. It therefore goes through a signed temporary that starts
    // at the current value and is cast back only when the slot exists.
    int32_t blend = static_cast<int32_t>(fields.blend);
    if (integerSlot(slots, u"blend", blend))
        fields.blend = static_cast<uint32_t>(blend);
    if (!drawWidthSet)
        fields.drawWidth = fields.mapWidth;
    if (!drawHeightSet)
        fields.drawHeight = fields.mapHeight;

    // The new rect carries createRect's defaults and is not linked yet (level -1).
    SpriteRect* rect = renderer->createRect(image->handle);
    // Negative levels are clamped to 0. A level at or past the renderer's level count is reported
    // by link, which returns without linking.
    renderer->link(rect, fields.level < 0 ? 0 : fields.level);
    // A rect that link refused is still at -1, so it is destroyed and the script gets null.
    // Example: with 16 levels, level 20 gives null and level -3 lands on 0.
    if (rect->level < 0) {
        renderer->destroyRect(rect);
        return nullptr;
    }
    rect->pivotX = fields.pivotX;
    rect->pivotY = fields.pivotY;
    rect->drawX = fields.drawX;
    rect->drawY = fields.drawY;
    rect->drawWidth = fields.drawWidth;
    rect->drawHeight = fields.drawHeight;
    rect->rotation = fields.rotation;
    rect->mapX = fields.mapX;
    rect->mapY = fields.mapY;
    rect->mapWidth = fields.mapWidth;
    rect->mapHeight = fields.mapHeight;
    rect->blend = fields.blend;
    // Requests a rebuild of both corners and texture coordinates from the fields just copied,
    // leaving the enabled bit as createRect set it.
    rect->flags |= SPRITE_RECT_REBUILD_GEOMETRY | SPRITE_RECT_REBUILD_MAP;
    return rect;
}

void spriteDestroyRect(SpriteRect* rect)
{
    // A rect whose owner is null has already been destroyed, so nothing is done.
    if (rect && rect->owner)
        rect->owner->destroyRect(rect);
}

// Rect fields.

SQInteger spriteGetRectLevel(SpriteRect* rect)
{
    // An unresolved rect reads as level 0, which looks the same as a real level 0.
    return rect ? rect->level : 0;
}

void spriteSetRectLevel(SpriteRect* rect, SQInteger level)
{
    // setLevel clamps negatives to 0 and relinks through the renderer. The rect moves to the end
    // of that level's list even when the level is unchanged.
    if (rect)
        rect->setLevel(level);
}

void spriteSetRectEnable(SpriteRect* rect, bool enable)
{
    // The enabled bit affects no vertex data, so no rebuild bit is requested.
    if (rect)
        setFlag(rect, SPRITE_RECT_ENABLED, enable, 0);
}

// Getters and setters of one integer field; setters ask for a rebuild.
template <int32_t SpriteRect::*Field>
SQInteger getField(SpriteRect* rect)
{
    // An unresolved rect reads as 0.
    return rect ? rect->*Field : 0;
}

// Changed is geometryChanged or mapChanged, picked at bind time by the group the field belongs to.
// One instance exists per bound field.
template <int32_t SpriteRect::*Field, void (*Changed)(SpriteRect*)>
void setField(SpriteRect* rect, SQInteger value)
{
    if (!rect)
        return;
    rect->*Field = value;
    Changed(rect);
}

// The caller supplies the slot names, so position pairs come back as x/y and size pairs as
// width/height.
template <int32_t SpriteRect::*X, int32_t SpriteRect::*Y>
ScriptObject getPair(HSQUIRRELVM vm, SpriteRect* rect, const SQChar* xName, const SQChar* yName)
{
    return rect ? table(vm, {{xName, rect->*X}, {yName, rect->*Y}}) : ScriptObject(vm);
}

// Both fields are written before a single hook call, so setting a pair costs one rebuild request.
template <int32_t SpriteRect::*X, int32_t SpriteRect::*Y, void (*Changed)(SpriteRect*)>
void setPair(SpriteRect* rect, SQInteger x, SQInteger y)
{
    if (!rect)
        return;
    rect->*X = x;
    rect->*Y = y;
    Changed(rect);
}

// Returns x, y, width and height in one table. The matching setter writes all four fields, then
// flags one rebuild.
template <int32_t SpriteRect::*X, int32_t SpriteRect::*Y, int32_t SpriteRect::*W, int32_t SpriteRect::*H>
ScriptObject getBox(HSQUIRRELVM vm, SpriteRect* rect)
{
    if (!rect)
        return ScriptObject(vm);
    return table(vm, {{u"x", rect->*X}, {u"y", rect->*Y}, {u"width", rect->*W}, {u"height", rect->*H}});
}

template <int32_t SpriteRect::*X, int32_t SpriteRect::*Y, int32_t SpriteRect::*W, int32_t SpriteRect::*H,
          void (*Changed)(SpriteRect*)>
void setBox(SpriteRect* rect, SQInteger x, SQInteger y, SQInteger width, SQInteger height)
{
    if (!rect)
        return;
    rect->*X = x;
    rect->*Y = y;
    rect->*W = width;
    rect->*H = height;
    Changed(rect);
}

ScriptObject spriteGetRectPivotPos(HSQUIRRELVM vm, SpriteRect* rect)
{
    return getPair<&SpriteRect::pivotX, &SpriteRect::pivotY>(vm, rect, u"x", u"y");
}

ScriptObject spriteGetRectDrawPos(HSQUIRRELVM vm, SpriteRect* rect)
{
    return getPair<&SpriteRect::drawX, &SpriteRect::drawY>(vm, rect, u"x", u"y");
}

ScriptObject spriteGetRectDrawSize(HSQUIRRELVM vm, SpriteRect* rect)
{
    return getPair<&SpriteRect::drawWidth, &SpriteRect::drawHeight>(vm, rect, u"width", u"height");
}

ScriptObject spriteGetRectMapPos(HSQUIRRELVM vm, SpriteRect* rect)
{
    return getPair<&SpriteRect::mapX, &SpriteRect::mapY>(vm, rect, u"x", u"y");
}

ScriptObject spriteGetRectMapSize(HSQUIRRELVM vm, SpriteRect* rect)
{
    return getPair<&SpriteRect::mapWidth, &SpriteRect::mapHeight>(vm, rect, u"width", u"height");
}

// Mirroring the draw side moves the corners, so it asks for a geometry rebuild. The map mirrors
// below change only texture coordinates and ask for a map rebuild.
void spriteSetRectDrawReverseX(SpriteRect* rect, bool on)
{
    if (rect)
        setFlag(rect, SPRITE_RECT_DRAW_REVERSE_X, on, SPRITE_RECT_REBUILD_GEOMETRY);
}

void spriteSetRectDrawReverseY(SpriteRect* rect, bool on)
{
    if (rect)
        setFlag(rect, SPRITE_RECT_DRAW_REVERSE_Y, on, SPRITE_RECT_REBUILD_GEOMETRY);
}

void spriteSetRectMapReverseX(SpriteRect* rect, bool on)
{
    if (rect)
        setFlag(rect, SPRITE_RECT_MAP_REVERSE_X, on, SPRITE_RECT_REBUILD_MAP);
}

void spriteSetRectMapReverseY(SpriteRect* rect, bool on)
{
    if (rect)
        setFlag(rect, SPRITE_RECT_MAP_REVERSE_Y, on, SPRITE_RECT_REBUILD_MAP);
}

// Converts the stored radians back to degrees. Returns 0 for an unresolved rect.
SQFloat spriteGetRectDrawRotation(SpriteRect* rect)
{
    return rect ? rect->rotation * kRadiansToDegrees : 0.0f;
}

void spriteSetRectDrawRotation(SpriteRect* rect, SQFloat degrees)
{
    if (!rect)
        return;
    rect->rotation = degrees * kDegreesToRadians;
    geometryChanged(rect);
}

// setColor and setAlpha write the vertex colours directly, so no rebuild bit is needed.
void spriteSetRectColor(SpriteRect* rect, SQFloat red, SQFloat green, SQFloat blue)
{
    if (rect)
        rect->setColor(red, green, blue);
}

void spriteSetRectAlpha(SpriteRect* rect, SQFloat alpha)
{
    if (rect)
        rect->setAlpha(alpha);
}

SQInteger spriteGetRectBlend(SpriteRect* rect)
{
    return rect ? static_cast<SQInteger>(rect->blend) : 0;
}

// Blend is not part of the vertex data, so changing it requests no rebuild.
void spriteSetRectBlend(SpriteRect* rect, SQInteger blend)
{
    if (rect)
        rect->blend = static_cast<uint32_t>(blend);
}

using R = SpriteRect;
// geometry and map are the Changed hooks passed to setField, setPair and setBox in the binding
// list below.
constexpr auto geometry = &geometryChanged;
constexpr auto map = &mapChanged;

} // namespace

// Each script name maps to one native. Sprite-typed parameters are resolved from handles, and
// sprite results are pushed as handles, through the ScriptArg and ScriptResult specialisations.
void bindSpriteFunctions(ScriptVM& machine)
{
    // Pivot and draw setters take the geometry hook, map setters take the map hook, and getters
    // need none. The bindNative calls chain on the root table.
    machine.getRootTable()
        .bindNative(u"spriteDestroyImage", &spriteDestroyImage)
        .bindNative(u"spriteGetImageSize", &spriteGetImageSize)
        .bindNative(u"spriteDrawImageText", &spriteDrawImageText)
        .bindNative(u"spriteDestroyFont", &spriteDestroyFont)
        .bindNative(u"spriteDestroyRenderer", &spriteDestroyRenderer)
        .bindNative(u"spriteGetRendererSize", &spriteGetRendererSize)
        .bindNative(u"spriteCreateRect", &spriteCreateRect)
        .bindNative(u"spriteDestroyRect", &spriteDestroyRect)
        .bindNative(u"spriteGetRectLevel", &spriteGetRectLevel)
        .bindNative(u"spriteSetRectLevel", &spriteSetRectLevel)
        .bindNative(u"spriteSetRectEnable", &spriteSetRectEnable)
        .bindNative(u"spriteGetRectPivotX", &getField<&R::pivotX>)
        .bindNative(u"spriteGetRectPivotY", &getField<&R::pivotY>)
        .bindNative(u"spriteSetRectPivotX", &setField<&R::pivotX, geometry>)
        .bindNative(u"spriteSetRectPivotY", &setField<&R::pivotY, geometry>)
        .bindNative(u"spriteGetRectPivotPos", &spriteGetRectPivotPos)
        .bindNative(u"spriteSetRectPivotPos", &setPair<&R::pivotX, &R::pivotY, geometry>)
        .bindNative(u"spriteSetRectDrawReverseX", &spriteSetRectDrawReverseX)
        .bindNative(u"spriteSetRectDrawReverseY", &spriteSetRectDrawReverseY)
        .bindNative(u"spriteGetRectDrawX", &getField<&R::drawX>)
        .bindNative(u"spriteGetRectDrawY", &getField<&R::drawY>)
        .bindNative(u"spriteSetRectDrawX", &setField<&R::drawX, geometry>)
        .bindNative(u"spriteSetRectDrawY", &setField<&R::drawY, geometry>)
        .bindNative(u"spriteGetRectDrawPos", &spriteGetRectDrawPos)
        .bindNative(u"spriteSetRectDrawPos", &setPair<&R::drawX, &R::drawY, geometry>)
        .bindNative(u"spriteGetRectDrawWidth", &getField<&R::drawWidth>)
        .bindNative(u"spriteGetRectDrawHeight", &getField<&R::drawHeight>)
        .bindNative(u"spriteSetRectDrawWidth", &setField<&R::drawWidth, geometry>)
        .bindNative(u"spriteSetRectDrawHeight", &setField<&R::drawHeight, geometry>)
        .bindNative(u"spriteGetRectDrawSize", &spriteGetRectDrawSize)
        .bindNative(u"spriteSetRectDrawSize", &setPair<&R::drawWidth, &R::drawHeight, geometry>)
        .bindNative(u"spriteGetRectDrawPosSize", &getBox<&R::drawX, &R::drawY, &R::drawWidth, &R::drawHeight>)
        .bindNative(u"spriteSetRectDrawPosSize",
                    &setBox<&R::drawX, &R::drawY, &R::drawWidth, &R::drawHeight, geometry>)
        .bindNative(u"spriteGetRectDrawRotation", &spriteGetRectDrawRotation)
        .bindNative(u"spriteSetRectDrawRotation", &spriteSetRectDrawRotation)
        .bindNative(u"spriteSetRectMapReverseX", &spriteSetRectMapReverseX)
        .bindNative(u"spriteSetRectMapReverseY", &spriteSetRectMapReverseY)
        .bindNative(u"spriteGetRectMapX", &getField<&R::mapX>)
        .bindNative(u"spriteGetRectMapY", &getField<&R::mapY>)
        .bindNative(u"spriteSetRectMapX", &setField<&R::mapX, map>)
        .bindNative(u"spriteSetRectMapY", &setField<&R::mapY, map>)
        .bindNative(u"spriteGetRectMapPos", &spriteGetRectMapPos)
        .bindNative(u"spriteSetRectMapPos", &setPair<&R::mapX, &R::mapY, map>)
        .bindNative(u"spriteGetRectMapWidth", &getField<&R::mapWidth>)
        .bindNative(u"spriteGetRectMapHeight", &getField<&R::mapHeight>)
        .bindNative(u"spriteSetRectMapWidth", &setField<&R::mapWidth, map>)
        .bindNative(u"spriteSetRectMapHeight", &setField<&R::mapHeight, map>)
        .bindNative(u"spriteGetRectMapSize", &spriteGetRectMapSize)
        .bindNative(u"spriteSetRectMapSize", &setPair<&R::mapWidth, &R::mapHeight, map>)
        .bindNative(u"spriteGetRectMapPosSize", &getBox<&R::mapX, &R::mapY, &R::mapWidth, &R::mapHeight>)
        .bindNative(u"spriteSetRectMapPosSize", &setBox<&R::mapX, &R::mapY, &R::mapWidth, &R::mapHeight, map>)
        .bindNative(u"spriteSetRectColor", &spriteSetRectColor)
        .bindNative(u"spriteSetRectAlpha", &spriteSetRectAlpha)
        .bindNative(u"spriteGetRectBlend", &spriteGetRectBlend)
        .bindNative(u"spriteSetRectBlend", &spriteSetRectBlend);
}
